// The page in Debian's chromium, headless, opened from disk as a student opens it, against the native engine and the
// desktop program's own output.
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");
const http = require("node:http");

const {
  SHOTS, DEFAULTS, ORDER, FIELD_IDS, MAX_ULPS,
  ulps, probe, circuitLine, openPage, setFields, runCommand, currentBrowser, SCREENS
} = require("./support.js");

// Circuits that settle, that fault in each way the fields and the stepping can, and that need no simulation.
const CIRCUITS = [
  DEFAULTS,
  { ...DEFAULTS, R: "50", C: "4u7" },
  { ...DEFAULTS, N: "200" },
  { ...DEFAULTS, N: "3" },
  { ...DEFAULTS, N: "20" },
  { ...DEFAULTS, NP: "0" },
  { ...DEFAULTS, N: "2" },
  { ...DEFAULTS, N: "10.5", NP: "11.5" },
  { ...DEFAULTS, R: "5", f: "53" },
  { ...DEFAULTS, E: "-3", L: "1m", C: "1u", f: "5k", N: "5000" },
  { ...DEFAULTS, R: "4k7", C: "100n", L: "2.2", f: "1e3", N: "777", NP: "3" },
  { ...DEFAULTS, C: "1e308", L: "1e-308" },
  { ...DEFAULTS, f: "0" },
  { ...DEFAULTS, R: "abc" },
  { ...DEFAULTS, C: "0,1" },
  { ...DEFAULTS, L: "1M" },
  { ...DEFAULTS, N: "1e10" },
  { ...DEFAULTS, R: "0" },
  { ...DEFAULTS, R: "-25" },
  { ...DEFAULTS, E: "" },
  { ...DEFAULTS, f: "1\u200B59" }
];

test("the results of a table of circuits are the native engine's bit for bit, and their faults its messages", async () => {
  const page = await openPage();
  const expected = probe(CIRCUITS.map(circuitLine));
  const got = await page.evaluate((circuits) => {
    const hex = (v) => {
      const d = new DataView(new ArrayBuffer(8));
      d.setFloat64(0, v);
      return d.getBigUint64(0).toString(16).padStart(16, "0");
    };
    const engine = window.rlcPage.engine();
    return circuits.map((texts) => {
      const r = engine.compute(texts);
      const exact = engine.exactPeak(texts);
      const out = r.ok
        ? { ok: true, dt: hex(r.values.dt), fris: hex(r.values.fris), Qris: hex(r.values.Qris),
            iseriePicco: hex(r.values.iseriePicco), texts: [r.Qris, r.fris, r.iseriePicco] }
        : { ok: false, message: r.message };
      if (exact.ok) out.exactValue = exact.value; else out.exactFault = exact.message;
      return out;
    });
  }, CIRCUITS);
  const fromHex = (h) => Buffer.from(h, "hex").readDoubleBE(0);
  for (let k = 0; k < CIRCUITS.length; ++k) {
    const { exact, exactFault, ...native } = expected[k];
    const { exactValue, exactFault: webExactFault, ...web } = got[k];
    assert.deepEqual(web, native, JSON.stringify(CIRCUITS[k]));
    if (exact !== undefined) {
      const e = fromHex(exact);
      assert.ok(ulps(exactValue, e) <= MAX_ULPS, `exact peak ${exactValue} against ${e}: ${ulps(exactValue, e)} ulps`);
    } else {
      assert.equal(webExactFault, exactFault);
    }
  }
  await page.close();
});

test("numbers are written as the native engine writes them: shortest digits and the three result formats", async () => {
  const page = await openPage();
  const hexes = ["0000000000000000", "8000000000000000", "3fb999999999999a", "40f86a0000000000", "3fc0000000000000",
    "3fd8000000000000", "7fefffffffffffff", "0000000000000001", "4043e4f54b370dd5", "bfd0b41ec7f995ac"];
  let seed = 12345n;
  for (let k = 0; k < 4000; ++k) {
    seed = (seed * 6364136223846793005n + 1442695040888963407n) & 0xffffffffffffffffn;
    const bits = (seed >> 11n) | ((seed & 0x3ffn) << 53n);
    const exponent = (bits >> 52n) & 0x7ffn;
    if (exponent !== 0x7ffn) hexes.push(bits.toString(16).padStart(16, "0"));
  }
  for (let k = 0; k < 2000; ++k) {
    const value = (k * 0.005) - 3 + (k % 7) * 1e-3; // near the halves that the two-digit format rounds
    const b = Buffer.alloc(8);
    b.writeDoubleBE(value);
    hexes.push(b.toString("hex"));
  }
  const expected = probe(hexes.map((h) => "number " + h));
  const got = await page.evaluate((hexes) => {
    const engine = window.rlcPage.engine();
    return hexes.map((h) => {
      const d = new DataView(new ArrayBuffer(8));
      d.setBigUint64(0, BigInt("0x" + h));
      const v = d.getFloat64(0);
      return [engine.shortText(v), engine.formatNumber(v, 0), engine.formatNumber(v, 1), engine.formatNumber(v, 2)];
    });
  }, hexes);
  for (let k = 0; k < hexes.length; ++k) assert.deepEqual(got[k], expected[k], hexes[k]);
  await page.close();
});

test("a fault shows the desktop's message in the page, focuses the field it names and leaves the results", async () => {
  const page = await openPage();
  await runCommand(page, "#Command1");
  const before = await page.$eval("#Label12", (e) => e.textContent);
  const cases = [
    [{ R: "abc" }, "Text2"], [{ f: "0" }, "Text7"], [{ N: "20" }, "Text4"], [{ C: "0,1" }, "Text3"], [{ NP: "1e10" }, "Text8"]
  ];
  for (const [change, field] of cases) {
    const texts = { ...DEFAULTS, ...change };
    const [native] = probe([circuitLine(texts)]);
    await setFields(page, texts);
    await runCommand(page, "#Command1");
    const shown = await page.evaluate(() => ({
      hidden: document.getElementById("fault").hidden,
      text: document.getElementById("fault-text").textContent,
      focused: document.activeElement.id,
      result: document.getElementById("Label12").textContent
    }));
    assert.equal(shown.hidden, false);
    assert.equal(shown.text, native.message);
    assert.equal(shown.focused, field, native.message);
    assert.equal(shown.result, before);
    await page.keyboard.press("Escape");
    assert.equal(await page.$eval("#fault", (e) => e.hidden), true);
  }
  await setFields(page, DEFAULTS);
  // A graph that faults draws its frame and leaves the caption as it was.
  await runCommand(page, "#Command2");
  await setFields(page, { ...DEFAULTS, N: "20" });
  await runCommand(page, "#Command2");
  assert.equal(await page.$eval("#Form2-Label1", (e) => e.textContent), "Forme d'onda a regime");
  assert.equal(await page.$eval("#fault", (e) => e.hidden), false);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// The red pixels of the plot area: in the page's retained image, and in the desktop's figure where its drawing lies.
function redPixelsOfRgba(data, width, height, left, top, w, h) {
  const set = new Set();
  for (let y = 0; y < h; ++y)
    for (let x = 0; x < w; ++x) {
      const p = ((y + top) * width + (x + left)) * 4;
      if (data[p] === 255 && data[p + 1] === 0 && data[p + 2] === 0) set.add(x + "," + y);
    }
  return set;
}

function nearSome(set, key) {
  const [x, y] = key.split(",").map(Number);
  for (let dy = -1; dy <= 1; ++dy)
    for (let dx = -1; dx <= 1; ++dx) if (set.has(x + dx + "," + (y + dy))) return true;
  return false;
}

test("the steady-state plot at the defaults has the desktop's red pixels, every one within a pixel of the desktop's and back", async () => {
  const png = path.join(SHOTS, "desktop-regime.png");
  execFileSync(process.env.RLC_CIRCUIT, ["--grafico", "regime", "--png", png], { env: { ...process.env, QT_QPA_PLATFORM: "offscreen" } });
  const page = await openPage();
  await runCommand(page, "#Command2");
  const result = await page.evaluate(async (dataUrl) => {
    const image = new Image();
    image.src = dataUrl;
    await image.decode();
    const c = document.createElement("canvas");
    c.width = image.width;
    c.height = image.height;
    const g = c.getContext("2d");
    g.drawImage(image, 0, 0);
    const desktop = g.getImageData(0, 0, c.width, c.height);
    const mine = window.rlcPage.drawing.image;
    return { desktop: Array.from(desktop.data), width: c.width, height: c.height, mine: Array.from(mine.data),
      w: mine.width, h: mine.height };
  }, "data:image/png;base64," + fs.readFileSync(png).toString("base64"));
  // The drawing sits in the figure where its pale yellow ground begins.
  let left = result.width, top = result.height;
  for (let y = 0; y < result.height; ++y)
    for (let x = 0; x < result.width; ++x) {
      const p = (y * result.width + x) * 4;
      if (result.desktop[p] === 255 && result.desktop[p + 1] === 255 && result.desktop[p + 2] === 192) {
        left = Math.min(left, x);
        top = Math.min(top, y);
      }
    }
  const desktop = redPixelsOfRgba(result.desktop, result.width, result.height, left, top, result.w, result.h);
  const mine = redPixelsOfRgba(result.mine, result.w, result.h, 0, 0, result.w, result.h);
  let same = 0;
  for (const key of mine) if (desktop.has(key)) ++same;
  const farFromDesktop = [...mine].filter((key) => !nearSome(desktop, key));
  const farFromPage = [...desktop].filter((key) => !nearSome(mine, key));
  console.log(`red pixels: page ${mine.size}, desktop ${desktop.size}, the same ${same}`);
  assert.ok(desktop.size > 1000);
  assert.deepEqual(farFromDesktop, []);
  assert.deepEqual(farFromPage, []);
  await page.close();
});

test("the read-out under the pointer says what the desktop's says", async () => {
  const page = await openPage();
  await runCommand(page, "#Command2");
  await page.$eval("#plot-canvas", (e) => e.scrollIntoView());
  const box = await (await page.$("#plot-canvas")).boundingBox();
  // Pixel (0, 292) is the left end of the zero axis; (976, 0) the top right corner; (488, 584) the bottom middle.
  const points = [[0, 292, "t= 0.00usec ; iserie(t) = 0.00A"], [976, 0, "t= 62893.08usec ; iserie(t) = 0.33A"],
    [488, 584, "t= 31446.54usec ; iserie(t) = -0.33A"], [100, 200, "t= 6443.96usec ; iserie(t) = 0.10A"]];
  for (const [x, y, text] of points) {
    await page.mouse.move(box.x + x, box.y + y);
    assert.equal(await page.$eval("#tooltip", (e) => e.textContent), text);
    assert.equal(await page.$eval("#tooltip", (e) => e.hidden), false);
  }
  // The keyboard cursor starts on the zero axis at the left edge and reads the same.
  await page.focus("#Form2-Picture1");
  await page.keyboard.press("Home");
  assert.equal(await page.$eval("#tooltip", (e) => e.textContent), "t= 0.00usec ; iserie(t) = 0.00A");
  assert.equal(await page.$eval("#plot-readout", (e) => e.textContent), "t = 0.00 microsecondi; iserie(t) = 0 milliampere");
  await page.close();
});

test("the read-out converts each period of a transient graph with that period's own peak", async () => {
  const page = await openPage();
  await runCommand(page, "#Command3");
  await page.$eval("#plot-canvas", (e) => e.scrollIntoView());
  const box = await (await page.$("#plot-canvas")).boundingBox();
  const peaks = await page.evaluate(() => window.rlcPage.drawn().slotPeaks);
  assert.equal(peaks.length, 10);
  // The top row of the first and of the last period: the same height stands for each period's own peak.
  const topOf = async (x) => {
    await page.mouse.move(box.x + x, box.y);
    return Number(/iserie\(t\) = (-?[0-9.]+)A/.exec(await page.$eval("#tooltip", (e) => e.textContent))[1]);
  };
  const first = await topOf(48), last = await topOf(928);
  assert.ok(Math.abs(peaks[9] / peaks[0] - 1) > 0.1, `peaks ${peaks[0]} and ${peaks[9]}`);
  assert.ok(Math.abs(last - first * peaks[9] / peaks[0]) <= 0.02, `read ${first} A and ${last} A`);
  await page.close();
});

test("the samples' CSV has the desktop's bytes, for the steady state and for the transient", async () => {
  const page = await openPage();
  for (const texts of [DEFAULTS, { ...DEFAULTS, R: "50", C: "4u7", N: "200" }]) {
    const args = ["--calcola", "--csv", "-"].concat(ORDER.map((k) => k + "=" + texts[k]));
    // With --csv - standard output carries the CSV alone; the results go to standard error.
    const desktop = execFileSync(process.env.RLC_CIRCUIT, args,
      { env: { ...process.env, QT_QPA_PLATFORM: "offscreen" }, stdio: ["ignore", "pipe", "ignore"] }).toString("utf8");
    await setFields(page, texts);
    await runCommand(page, "#Command2");
    const csv = await page.evaluate(() => window.rlcPage.samplesCsv().then((r) => r.csv));
    assert.equal(csv, desktop);
  }
  const texts = { ...DEFAULTS, N: "300", NP: "4" };
  const [native] = probe(["transient-csv " + ORDER.map((k) => texts[k]).join("\t")]);
  await setFields(page, texts);
  await runCommand(page, "#Command3");
  assert.equal(await page.evaluate(() => window.rlcPage.samplesCsv().then((r) => r.csv)), native);
  assert.equal(await page.$eval("#Form2-Label1", (e) => e.textContent), "Forme d'onda con transitorio iniziale");
  await page.close();
});

test("the resonance curve from the workers is the native sweep's, simulated peaks bit for bit and the rest within MAX_ULPS, with its marks, and Annulla stops it", async () => {
  const page = await openPage();
  await page.evaluate(() => {
    document.getElementById("sweep-from").value = "15.9";
    document.getElementById("sweep-to").value = "1591";
    document.getElementById("sweep-points").value = "200";
  });
  const [native] = probe(["sweep 15.9 1591 200"]);
  const curve = await page.evaluate(() => window.rlcPage.runSweep(3).then((c) => ({
    points: c.points.map((p) => [p.f, p.simulated, p.exact, p.firstHarmonic]), analysis: c.analysis,
    summary: document.getElementById("sweep-summary").textContent })));
  const fromHex = (h) => Buffer.from(h, "hex").readDoubleBE(0);
  assert.equal(curve.points.length, native.length);
  curve.points.forEach((p, k) => {
    assert.equal(p[0], fromHex(native[k][0]));
    assert.equal(p[1], native[k][1] === null ? null : fromHex(native[k][1]));
    const e = fromHex(native[k][2]), h = fromHex(native[k][3]);
    assert.ok(ulps(p[2], e) <= MAX_ULPS, `exact at point ${k}: ${ulps(p[2], e)} ulps`);
    assert.ok(ulps(p[3], h) <= MAX_ULPS, `first harmonic at point ${k}: ${ulps(p[3], h)} ulps`);
  });
  assert.ok(curve.analysis.measuredQ > 3.5 && curve.analysis.measuredQ < 4.5);
  assert.equal(curve.analysis.subResonances[0].harmonic, 3);
  assert.match(curve.summary, /Q misurato = fris \/ \(f2 − f1\) = /);
  // A long sweep, cancelled: no curve replaces the one shown.
  await page.evaluate(() => { document.getElementById("sweep-points").value = "5000"; });
  const run = page.evaluate(() => window.rlcPage.runSweep(2));
  await page.waitForFunction(() => !document.getElementById("sweep-progress").hidden);
  await page.click("#sweep-cancel");
  assert.equal(await run, null);
  assert.equal(await page.$eval("#sweep-progress", (e) => e.hidden), true);
  assert.equal(await page.evaluate(() => window.rlcPage.curve().points.length), 200);
  await page.close();
});

test("the address holds the fields, follows them, and computes on load with &calcola", async () => {
  const page = await openPage("#E=10&R=50&C=4u7&L=0.1&f=159&N=1000&NP=10&calcola");
  const [native] = probe([circuitLine({ ...DEFAULTS, R: "50", C: "4u7" })]);
  assert.deepEqual(await page.evaluate(() => ["Label5", "Label9", "Label12"].map((id) => document.getElementById(id).textContent)),
    native.texts);
  await page.focus("#Text8");
  await page.keyboard.press("End");
  await page.keyboard.type("0");
  assert.equal(await page.evaluate(() => location.hash), "#E=10&R=50&C=4u7&L=0.1&f=159&N=1000&NP=100");
  await page.close();
});

test("the sliders write their fields and the automatic update recomputes after a quiet time", async () => {
  const page = await openPage();
  // Beside each slider the windows' text, SI prefix and symbol; a screen reader gets the field's notation.
  assert.deepEqual(await page.evaluate(() => ["E", "R", "C", "L", "f"].map((k) =>
    [document.getElementById("slider-" + k + "-value").textContent,
     document.getElementById("slider-" + k).getAttribute("aria-valuetext")])),
  [["10 V", "10 V"], ["25 Ω", "25 ohm"], ["10 µF", "10u F"], ["100 mH", "100m H"], ["159 Hz", "159 Hz"]]);
  await page.click("#auto-update");
  await page.focus("#slider-R");
  for (let k = 0; k < 50; ++k) await page.keyboard.press("ArrowRight");
  const field = await page.$eval("#Text2", (e) => e.value);
  assert.notEqual(field, "25");
  await page.waitForFunction(() => document.getElementById("Label12").textContent !== "", { timeout: 30000 });
  const [native] = probe([circuitLine({ ...DEFAULTS, R: field })]);
  assert.equal(await page.$eval("#Label12", (e) => e.textContent), native.texts[2]);
  assert.match(await page.$eval("#slider-R", (e) => e.getAttribute("aria-valuetext")), / ohm$/);
  await page.close();
});

test("the page passes the accessibility audit with no serious finding", async () => {
  const page = await openPage();
  await runCommand(page, "#Command1");
  await runCommand(page, "#Command2");
  await page.evaluate(() => window.rlcPage.runSweep(2));
  await page.addScriptTag({ content: fs.readFileSync(require.resolve("axe-core"), "utf8") });
  const results = await page.evaluate(() => window.axe.run(document));
  const serious = results.violations.filter((v) => v.impact === "serious" || v.impact === "critical");
  assert.deepEqual(serious.map((v) => v.id + ": " + v.nodes.map((n) => n.target.join(" ")).join(", ")), []);
  await page.close();
});

test("at 1366 × 768 the page shows everything without scrolling sideways", async () => {
  const page = await openPage();
  await runCommand(page, "#Command1");
  await runCommand(page, "#Command2");
  await page.evaluate(() => window.rlcPage.runSweep(2));
  const widths = await page.evaluate(() => [document.documentElement.scrollWidth, window.innerWidth]);
  assert.ok(widths[0] <= widths[1], `the page is ${widths[0]} pixels wide in a window of ${widths[1]}`);
  if (SHOTS) {
    await page.screenshot({ path: path.join(SHOTS, "page-1366x768.png") });
    await page.screenshot({ path: path.join(SHOTS, "page-full.png"), fullPage: true });
  }
  await page.close();
});

test("the figure's legend is the desktop's line for line, for a steady state and for an unstable transient", async () => {
  const page = await openPage();
  for (const [command, option, texts] of [["#Command2", "regime", DEFAULTS], ["#Command3", "transitorio", { ...DEFAULTS, N: "3", NP: "14" }]]) {
    const svg = path.join(SHOTS, "desktop-" + option + ".svg");
    execFileSync(process.env.RLC_CIRCUIT, ["--grafico", option, "--svg", svg].concat(ORDER.map((k) => k + "=" + texts[k])),
      { env: { ...process.env, QT_QPA_PLATFORM: "offscreen" }, stdio: ["ignore", "ignore", "ignore"] });
    const desc = /<desc>([^<]*)<\/desc>/.exec(fs.readFileSync(svg, "utf8"))[1]
      .replace(/&quot;/g, "\"").replace(/&apos;/g, "'").replace(/&lt;/g, "<").replace(/&gt;/g, ">").replace(/&amp;/g, "&");
    await setFields(page, texts);
    await runCommand(page, command);
    assert.equal((await page.evaluate(() => window.rlcPage.figureLegend())).join("\n"), desc);
  }
  await page.close();
});

test("the page's fields are the desktop's table: each box's id, name and the text beside it", async () => {
  const page = await openPage();
  const rows = await page.evaluate(() => window.rlcPage.engine().fields().map((f) => {
    const box = document.getElementById(f.objectName);
    const labels = (box.getAttribute("aria-labelledby") || "").split(" ").map((id) => document.getElementById(id).textContent);
    return [f.name, box.name, labels[0], labels[1], f.sideLabel];
  }));
  assert.equal(rows.length, 7);
  for (const [name, boxName, label, beside, sideLabel] of rows) {
    assert.equal(boxName, name);
    assert.equal(label, name);
    assert.equal(beside, sideLabel);
  }
  assert.deepEqual(Object.fromEntries(await page.evaluate(() =>
    window.rlcPage.engine().fields().map((f) => [f.name, f.objectName]))), FIELD_IDS);
  await page.close();
});

test("a pair of the address that does not decode is told in the page and skipped, and the rest loads", async () => {
  for (const [hash, bad, R] of [["#R=%&calcola", "R=%", "25"], ["#R=%E0%A4%A&calcola", "R=%E0%A4%A", "25"],
    ["#%zz=1&R=50&calcola", "%zz=1", "50"]]) {
    const page = await openPage(hash);
    const shown = await page.evaluate(() => ({
      status: document.getElementById("address-status").textContent,
      hidden: document.getElementById("address-status").hidden,
      R: document.getElementById("Text2").value,
      result: document.getElementById("Label12").textContent,
      slider: document.getElementById("slider-R-value").textContent
    }));
    assert.equal(shown.hidden, false, hash);
    assert.ok(shown.status.includes("\"" + bad + "\""), shown.status);
    assert.equal(shown.R, R);
    const [native] = probe([circuitLine({ ...DEFAULTS, R })]);
    assert.equal(shown.result, native.texts[2], hash);
    assert.equal(shown.slider, R + " Ω");
    assert.deepEqual(page.errors, []);
    await page.close();
  }
  const page = await openPage("#R=50");
  assert.equal(await page.$eval("#address-status", (e) => e.hidden), true);
  await page.close();
});

test("the curve's \"punti\" is read as the window reads it: the fields' numbers rounded as N is, then checked", async () => {
  const page = await openPage();
  const cases = ["4294967298", "2147483648", "1e300", "2.5", "3.5", "1k", "1e3", "abc", "1", "-5", "60"];
  const expected = probe(cases.map((c) => "points " + c));
  for (let k = 0; k < cases.length; ++k) {
    const got = await page.evaluate((text) => {
      const r = window.rlcPage.engine().sweepFrequencies("15.9", "1591", text, 159.2);
      return r.ok ? { ok: true, count: r.frequencies.length } : { ok: false, message: r.message };
    }, cases[k]);
    assert.deepEqual(got, expected[k], cases[k]);
  }
  assert.equal(expected[3].count, 2); // 2.5 rounds to even, as N does
  assert.equal(expected[6].count, 1000);
  await page.close();
});

test("the sliders step as the desktop's: 800 positions on R, and E from twice a negative value to zero", async () => {
  const page = await openPage();
  assert.equal(await page.$eval("#slider-R", (e) => e.max), "800");
  await page.focus("#slider-R");
  await page.keyboard.press("ArrowRight");
  assert.equal(await page.$eval("#Text2", (e) => e.value), "25.3");
  await setFields(page, { E: "-3" });
  const e = await page.evaluate(() => {
    const s = document.getElementById("slider-E");
    const at = (position) => {
      s.value = String(position);
      s.dispatchEvent(new Event("input", { bubbles: true }));
      return document.getElementById("Text1").value;
    };
    return { max: s.max, low: at(0), high: at(Number(s.max)), shown: document.getElementById("slider-E-value").textContent };
  });
  assert.deepEqual(e, { max: "200", low: "-6", high: "0", shown: "0 V" });
  await page.close();
});

test("on a phone, a tablet and a laptop the page never scrolls sideways, its controls are touch-sized, the chart's texts keep their size and the audit finds nothing serious", async () => {
  for (const screen of SCREENS) {
    const page = await openPage("", screen);
    await runCommand(page, "#Command1");
    await runCommand(page, "#Command2");
    await page.evaluate(() => window.rlcPage.runSweep(2));
    const found = await page.evaluate(() => {
      const controls = [...document.querySelectorAll("input, button, [tabindex]")].filter((e) => e.offsetParent !== null);
      const small = controls.map((e) => [e.id || e.tagName, e.getBoundingClientRect()])
        .filter(([, r]) => r.width < 44 || r.height < 44).map(([id, r]) => `${id} ${Math.round(r.width)}×${Math.round(r.height)}`);
      const chart = document.getElementById("sweep-canvas");
      return { scrollWidth: document.documentElement.scrollWidth, innerWidth: window.innerWidth, small,
        chartScale: chart.getBoundingClientRect().width / chart.width,
        outside: controls.filter((e) => { const r = e.getBoundingClientRect(); return r.left < 0 || r.right > window.innerWidth; })
          .map((e) => e.id) };
    });
    assert.ok(found.scrollWidth <= found.innerWidth, `${screen.name}: ${found.scrollWidth} pixels wide in ${found.innerWidth}`);
    assert.deepEqual(found.outside, [], screen.name);
    if (screen.hasTouch) assert.deepEqual(found.small, [], screen.name);
    // The chart is drawn at the size it is shown: its 12-pixel texts are 12 CSS pixels.
    assert.ok(found.chartScale >= 0.999, `${screen.name}: the chart is shown at ${found.chartScale} of its size`);
    // No serious finding of the accessibility audit at any size.
    await page.addScriptTag({ content: fs.readFileSync(require.resolve("axe-core"), "utf8") });
    const results = await page.evaluate(() => window.axe.run(document));
    const serious = results.violations.filter((v) => v.impact === "serious" || v.impact === "critical");
    assert.deepEqual(serious.map((v) => v.id + ": " + v.nodes.map((n) => n.target.join(" ")).join(", ")), [], screen.name);
    if (SHOTS) await page.screenshot({ path: path.join(SHOTS, `page-${screen.name}.png`), fullPage: true });
    await page.close();
  }
});

test("a command brings its result into view and leaves the focus where it was", async () => {
  const page = await openPage("", SCREENS[0]);
  await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
  await page.focus("#Command2");
  await page.evaluate(() => { document.getElementById("Command2").click(); return window.rlcPage.settled(); });
  const shown = await page.evaluate(() => {
    const r = document.getElementById("Form2").getBoundingClientRect();
    return { inView: r.top < window.innerHeight && r.bottom > 0, focused: document.activeElement.id };
  });
  assert.deepEqual(shown, { inView: true, focused: "Command2" });
  await page.close();
});

test("printed, the page gives the figure alone as vectors with its caption and parameters", async () => {
  const page = await openPage();
  await runCommand(page, "#Command2");
  await page.emulateMediaType("print");
  await page.waitForFunction(() => document.querySelector("#print-figure svg") !== null);
  const printed = await page.evaluate(() => ({
    figure: getComputedStyle(document.getElementById("print-figure")).display,
    others: ["Form1", "Form2", "Resonance", "Controls"].map((id) => getComputedStyle(document.getElementById(id)).display),
    text: [...document.querySelectorAll("#print-figure svg text")].map((t) => t.textContent).join("\n"),
    lines: document.querySelectorAll("#print-figure svg polyline").length
  }));
  assert.equal(printed.figure, "block");
  assert.deepEqual(printed.others, ["none", "none", "none", "none"]);
  // The axes' numbers beside the drawing, then the legend under it.
  assert.match(printed.text, /^0\n15\.7 ms\n[^]*\nForme d'onda a regime\nE = 10 V;  R = 25 ohm;/);
  assert.ok(printed.lines > 20);
  const pdf = await page.pdf({ format: "A4" });
  assert.ok(pdf.length > 1000);
  await page.close();
});

test("served over HTTP the page installs its files and works with the server gone", async () => {
  const root = process.env.RLC_WEB_DIR;
  const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".svg": "image/svg+xml",
    ".webmanifest": "application/manifest+json" };
  const sockets = new Set();
  const server = http.createServer((request, response) => {
    const file = path.join(root, decodeURIComponent(new URL(request.url, "http://x").pathname).replace(/\/$/, "/index.html"));
    if (!file.startsWith(root) || !fs.existsSync(file)) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
    response.end(fs.readFileSync(file));
  });
  server.on("connection", (socket) => { sockets.add(socket); socket.on("close", () => sockets.delete(socket)); });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const address = "http://127.0.0.1:" + server.address().port + "/index.html";
  const page = await currentBrowser().newPage();
  await page.goto(address);
  await page.waitForFunction(() => window.rlcPage !== undefined);
  await page.evaluate(() => window.rlcPage.ready.then(() => true));
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  const version = /const VERSION = "([0-9a-f]+)"/.exec(fs.readFileSync(path.join(root, "service-worker.js"), "utf8"))[1];
  assert.deepEqual(await page.evaluate(() => caches.keys()), ["rlc-" + version]);
  await new Promise((resolve) => { server.close(resolve); for (const socket of sockets) socket.destroy(); });
  await page.reload();
  await page.waitForFunction(() => window.rlcPage !== undefined);
  await page.evaluate(() => window.rlcPage.ready.then(() => true));
  await runCommand(page, "#Command1");
  const [native] = probe([circuitLine(DEFAULTS)]);
  assert.deepEqual(await page.evaluate(() => ["Label5", "Label9", "Label12"].map((id) => document.getElementById(id).textContent)),
    native.texts);
  await page.close();
});

test("a tap sets cursor A, a long press cursor B, the keys do the same, and the panel gives their times and differences", async () => {
  const page = await openPage("", SCREENS[1]);
  await runCommand(page, "#Command2");
  await page.$eval("#plot-canvas", (e) => e.scrollIntoView());
  const box = await (await page.$("#plot-canvas")).boundingBox();
  const panel = () => page.$eval("#cursor-panel", (e) => (e.hidden ? "" : e.textContent));
  await page.touchscreen.tap(box.x + box.width / 4, box.y + box.height / 2);
  await page.waitForFunction(() => window.rlcPage.cursors().A !== null);
  assert.match(await panel(), /^A: t = [0-9.]+ ms; iserie = -?[0-9.]+ m?A$/);
  // Held: cursor B, once the press has lasted long enough.
  await page.touchscreen.touchStart(box.x + box.width / 2, box.y + box.height / 2);
  await page.waitForFunction(() => window.rlcPage.cursors().B !== null);
  await page.touchscreen.touchEnd();
  const lines = (await panel()).split("\n");
  assert.equal(lines.length, 3);
  assert.match(lines[1], /^B: t = [0-9.]+ ms; iserie = -?[0-9.]+ m?A$/);
  assert.match(lines[2], /^Δt = [0-9.]+ ms; 1\/Δt = [0-9.]+ Hz; Δiserie = -?[0-9.]+ m?A$/);
  const { A, B } = await page.evaluate(() => window.rlcPage.cursors());
  assert.ok(B.x > A.x && Math.abs(B.x - 50) < 0.2 && Math.abs(A.x - 25) < 0.2, `${A.x} ${B.x}`);
  // The keys: Delete takes them away, Enter sets A at the keyboard cursor, as a tap there does.
  await page.focus("#Form2-Picture1");
  await page.keyboard.press("Delete");
  assert.equal(await panel(), "");
  await page.keyboard.press("Home");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => window.rlcPage.cursors().A !== null);
  const byKey = await panel();
  await page.keyboard.press("Delete");
  await page.touchscreen.tap(box.x + 0.2, box.y + box.height / 2);
  await page.waitForFunction(() => window.rlcPage.cursors().A !== null);
  assert.equal(await panel(), byKey);
  // A new graph starts without cursors.
  await runCommand(page, "#Command2");
  assert.equal(await panel(), "");
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("the plot zooms its time by wheel, keys and pinch, pans by a drag only while zoomed, and reads out through the view", async () => {
  const page = await openPage("", SCREENS[1]);
  await runCommand(page, "#Command2");
  await page.$eval("#plot-canvas", (e) => e.scrollIntoView());
  const box = await (await page.$("#plot-canvas")).boundingBox();
  const scale = box.width / 977; // the canvas is shown narrower than its drawing on the tablet
  const redPixels = () => page.$eval("#plot-canvas", (c) => {
    const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    let n = 0;
    for (let p = 0; p < d.length; p += 4) if (d[p] === 255 && d[p + 1] === 0 && d[p + 2] === 0) ++n;
    return n;
  });
  const whole = await redPixels();
  // Not zoomed, a drag is the page's: the view stays whole.
  const client = await page.target().createCDPSession();
  const touch = async (type, points) => client.send("Input.dispatchTouchEvent",
    { type, touchPoints: points.map(([x, y], id) => ({ x: box.x + x * scale, y: box.y + y * scale, id })) });
  await touch("touchStart", [[400, 100]]);
  await touch("touchMove", [[300, 100]]);
  await touch("touchEnd", []);
  assert.equal(await page.evaluate(() => window.rlcPage.view()), null);
  // The keys zoom about the middle, the view drawn again from the samples.
  await page.focus("#Form2-Picture1");
  await page.evaluate(() => window.rlcPage.setView({ left: 40, right: 60 }));
  assert.deepEqual(await page.evaluate(() => window.rlcPage.view()), { left: 40, right: 60, bottom: 0, top: 100 });
  assert.notEqual(await redPixels(), whole);
  assert.equal(await page.evaluate(() => window.rlcPage.readoutAt(0, 292)), "t= 25157.23usec ; iserie(t) = 0.00A");
  // A drag pans by the distance moved.
  await touch("touchStart", [[500, 100]]);
  await touch("touchMove", [[400, 100]]);
  await touch("touchMove", [[256, 100]]);
  await touch("touchEnd", []);
  await page.waitForFunction(() => window.rlcPage.view() && window.rlcPage.view().left > 44);
  const panned = await page.evaluate(() => window.rlcPage.view());
  assert.ok(Math.abs(panned.left - 45) < 0.1 && Math.abs(panned.right - panned.left - 20) < 1e-9, JSON.stringify(panned));
  // Two fingers spreading to twice their distance halve the time shown.
  await touch("touchStart", [[388, 200], [588, 200]]);
  await touch("touchMove", [[288, 200], [688, 200]]);
  await touch("touchEnd", []);
  await page.waitForFunction(() => window.rlcPage.view() && window.rlcPage.view().right - window.rlcPage.view().left < 10.5);
  const pinched = await page.evaluate(() => window.rlcPage.view());
  assert.ok(Math.abs(pinched.right - pinched.left - 10) < 0.05, JSON.stringify(pinched));
  // The wheel zooms out about the pointer; 0 gives back the whole view and its pixels.
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.wheel({ deltaY: 100 });
  await page.waitForFunction(() => window.rlcPage.view() && window.rlcPage.view().right - window.rlcPage.view().left > 12);
  await page.keyboard.press("0");
  assert.equal(await page.evaluate(() => window.rlcPage.view()), null);
  assert.equal(await redPixels(), whole);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("a point of the curve picked by keys or a tap is read out, and \"Usa questa frequenza\" writes its f into the field", async () => {
  const page = await openPage("", SCREENS[1]);
  await page.evaluate(() => {
    document.getElementById("sweep-from").value = "15.9";
    document.getElementById("sweep-to").value = "1591";
    document.getElementById("sweep-points").value = "60";
    return window.rlcPage.runSweep(2);
  });
  assert.equal(await page.$eval("#sweep-use", (e) => e.disabled), true);
  await page.focus("#sweep-canvas");
  await page.keyboard.press("Home");
  assert.match(await page.$eval("#sweep-readout", (e) => e.textContent),
    /^f = 15\.9 Hz; simulata = [0-9.]+ mA; esatta = [0-9.]+ mA; prima armonica = [0-9.]+ mA$/);
  await page.click("#sweep-use");
  assert.equal(await page.$eval("#Text7", (e) => e.value), "15.9");
  assert.ok((await page.evaluate(() => location.hash)).includes("f=15.9"));
  // A tap in the middle of the chart picks a point there; its f, written back, reads as the same number.
  await page.$eval("#sweep-canvas", (e) => e.scrollIntoView());
  const box = await (await page.$("#sweep-canvas")).boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  await page.waitForFunction(() => !document.getElementById("sweep-readout").textContent.startsWith("f = 15.9 Hz"));
  await page.click("#sweep-use");
  const same = await page.evaluate(() => {
    const text = document.getElementById("Text7").value;
    const chosen = window.rlcPage.curve().points.find((p) => window.rlcPage.engine().parseNumber(text, "f").value === p.f);
    return { text, found: chosen !== undefined };
  });
  assert.ok(same.found, same.text);
  assert.ok(same.text.replace(/e.*$/, "").replace(/[^0-9]/g, "").replace(/^0+/, "").length <= 17, same.text);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// What the last finished command left: the results, the drawing's pixels, the caption, the slot peaks and the CSV.
async function pageState(page, withCsv = true) {
  return page.evaluate(async (withCsv) => {
    const image = window.rlcPage.drawing.image.data;
    let hash = 0;
    for (let k = 0; k < image.length; ++k) hash = (hash * 31 + image[k]) >>> 0;
    const drawn = window.rlcPage.drawn();
    const csv = withCsv ? await window.rlcPage.samplesCsv() : { ok: false, message: "" };
    return {
      results: ["Label5", "Label9", "Label12"].map((id) => document.getElementById(id).textContent),
      caption: document.getElementById("Form2-Label1").textContent,
      pixels: hash,
      peaks: drawn ? drawn.slotPeaks.slice() : null,
      csv: csv.ok ? csv.csv : csv.message
    };
  }, withCsv);
}

test("a long command shows its progress after 0.3 s, leaves the page answering, and Annulla stops it changing nothing", async () => {
  const page = await openPage();
  await runCommand(page, "#Command1");
  await runCommand(page, "#Command2");
  const before = await pageState(page);
  for (const command of ["Command1", "Command2", "Command3"]) {
    // Long enough for each: the transient graph runs NP periods, not 100 × NP.
    await setFields(page, { ...DEFAULTS, N: "2e6", NP: command === "Command3" ? "1000" : "10" });
    // The box waits: a command that ends sooner shows none.
    assert.equal(await page.evaluate((id) => {
      document.getElementById(id).click();
      return document.getElementById("run-progress").hidden;
    }, command), true);
    await page.waitForFunction(() => !document.getElementById("run-progress").hidden, { timeout: 10000 });
    assert.match(await page.$eval("#run-progress-text", (e) => e.textContent), /^Simulazione in corso\.\.\. \d+ %$/);
    assert.equal(await page.evaluate(() => window.rlcPage.running()), true);
    // The page's own thread is free while the worker computes: a timer set now runs before the command ends.
    const freeWhileRunning = await page.evaluate(
      () => new Promise((resolve) => setTimeout(() => resolve(window.rlcPage.running()), 0)));
    assert.equal(freeWhileRunning, true, `the page's timers wait for ${command}`);
    if (command === "Command3") {
      // Let the first period be drawn, then stop: the periods drawn stay, in the drawing and in the read-out.
      // The steady-state graph drawn before has slots too: wait for the transient's own.
      await page.waitForFunction(() => window.rlcPage.drawn() && window.rlcPage.drawn().description.transient &&
        window.rlcPage.drawn().slotPeaks.length > 0, { timeout: 20000 });
    }
    const stopped = await page.evaluate(async () => {
      document.getElementById("run-cancel").click();
      await Promise.resolve();
      await Promise.resolve();
      return { running: window.rlcPage.running(), hidden: document.getElementById("run-progress").hidden };
    });
    assert.deepEqual(stopped, { running: false, hidden: true });
    await setFields(page, DEFAULTS);
    if (command !== "Command3") assert.deepEqual(await pageState(page), before, command);
  }
  // The periods of two million samples drawn before Annulla make a CSV too long to read back here.
  const after = await pageState(page, false);
  assert.deepEqual(after.results, before.results);
  assert.equal(after.caption, "Forme d'onda con transitorio iniziale");
  assert.ok(after.peaks.length > 0 && after.peaks.length < 1000);
  // A command after Annulla runs in a fresh worker and gives the same results.
  await setFields(page, { ...DEFAULTS, R: "50" });
  await runCommand(page, "#Command1");
  const [native] = probe([circuitLine({ ...DEFAULTS, R: "50" })]);
  assert.deepEqual((await pageState(page, false)).results, native.texts);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("a transient graph draws its periods as they are computed, and one cancelled keeps them and their CSV", async () => {
  const page = await openPage();
  await setFields(page, { ...DEFAULTS, N: "200000", NP: "60" });
  await page.click("#Command3");
  await page.waitForFunction(() => window.rlcPage.drawn() && window.rlcPage.drawn().slotPeaks.length > 0, { timeout: 20000 });
  assert.equal(await page.evaluate(() => window.rlcPage.running()), true, "a slot shown before the graph has finished");
  await page.evaluate(() => window.rlcPage.settled());
  assert.equal(await page.evaluate(() => window.rlcPage.drawn().slotPeaks.length), 60);
  // Stopped right after its first slot has reached the page: the CSV is that of the periods drawn.
  await setFields(page, { ...DEFAULTS, N: "20000", NP: "100000" });
  const drawnAtStop = await page.evaluate(() => new Promise((resolve) => {
    document.getElementById("Command3").click();
    const poll = () => {
      const drawn = window.rlcPage.drawn();
      if (drawn && drawn.description.parameters.NP === 100000 && drawn.slotPeaks.length > 0) {
        document.getElementById("run-cancel").click();
        resolve(drawn.slotPeaks.length);
      } else {
        setTimeout(poll, 0);
      }
    };
    poll();
  }));
  const after = await pageState(page);
  assert.equal(after.peaks.length, drawnAtStop);
  assert.equal(after.caption, "Forme d'onda con transitorio iniziale");
  const [native] = probe(["transient-csv " + ORDER.map((k) => ({ ...DEFAULTS, N: "20000", NP: String(drawnAtStop) })[k]).join("\t")]);
  assert.equal(after.csv, native);
  assert.deepEqual(page.errors, []);
  await page.close();
});
