// "Spettro" on the page, in Debian's chromium: its harmonics against the native engine, its CSV against the command
// line's bytes, its read-out and lines in the window's words, its following of the fields, its worker and its look at
// the three screen sizes.
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

const { SHOTS, DEFAULTS, ORDER, MAX_ULPS, ulps, probe, openPage, setFields, SCREENS } = require("./support.js");

// Circuits of low, medium and very high Q, over- and underdamped, a negative E, a short period, and the faults of
// the fields, of K and of a circuit with no steady state.
const SPECTRA = [
  { K: 15, texts: DEFAULTS },
  { K: 40, texts: { ...DEFAULTS, f: "53" } },
  { K: 40, texts: { ...DEFAULTS, R: "0.773" } },
  { K: 3, texts: { ...DEFAULTS, R: "2000" } },
  { K: 25, texts: { ...DEFAULTS, E: "-3", L: "1m", C: "1u", f: "5k", N: "5000" } },
  { K: 15, texts: { ...DEFAULTS, N: "30" } },
  { K: 5, texts: { ...DEFAULTS, N: "20" } },
  { K: 1, texts: { ...DEFAULTS, R: "4k7", C: "100n", L: "2.2", f: "1e3", N: "777", NP: "3" } },
  { K: 500, texts: DEFAULTS },
  { K: 501, texts: DEFAULTS },
  { K: 15, texts: { ...DEFAULTS, R: "0" } },
  { K: 15, texts: { ...DEFAULTS, R: "abc" } },
  { K: 15, texts: { ...DEFAULTS, N: "3" } }
];

function spectrumLine({ K, texts }) {
  return "spectrum " + [String(K), ...ORDER.map((k) => texts[k])].join("\t");
}

function fromHex(hex) {
  const d = new DataView(new ArrayBuffer(8));
  d.setBigUint64(0, BigInt("0x" + hex));
  return d.getFloat64(0);
}

// The page's spectrum in the probe's shape, its doubles as numbers.
async function pageSpectra(page, cases) {
  return page.evaluate((cases) => {
    const engine = window.rlcPage.engine();
    return cases.map(({ K, texts }) => {
      const r = engine.computeSpectrum(texts, K, null);
      if (!r.ok) return { ok: false, message: r.message };
      const s = r.spectrum;
      const lines = [];
      for (let k = 0; k < s.f.length; ++k)
        lines.push([s.f[k], s.e[k], s.iserieExact[k], s.simulatedShown ? s.iserieSimulated[k] : null, s.vC[k], s.vL[k]]);
      const d = (x) => (x ? [x.thd, x.fundamentalShare] : null);
      return { ok: true, lines, exact: d(s.exact), simulated: d(s.simulated), exactPeak: s.exactPeak,
        simulatedPeak: s.simulatedPeak, estimate: s.estimate, simulationFault: s.simulationFault };
    });
  }, cases);
}

// How far the page's doubles are from the native ones: the harmonics and their distortions bit for bit (the spectrum
// takes only +, -, ×, ÷ and √, which round alike everywhere); the exact peak, from the C library's exp and cos, within
// MAX_ULPS, and the largest distance and how many differ at all.
function compare(native, got, where) {
  let worst = 0, differing = 0, count = 0;
  const same = (hex, value, what) => {
    if (hex === null) assert.equal(value, null, `${where}: ${what}`);
    else assert.ok(Object.is(fromHex(hex), value), `${where}: ${what} ${value} for ${fromHex(hex)}`);
  };
  const one = (hex, value, what) => {
    if (hex === null) {
      assert.equal(value, null, `${where}: ${what}`);
      return;
    }
    const expected = fromHex(hex);
    count += 1;
    if (Object.is(expected, value)) return;
    assert.ok(Number.isFinite(expected) && Number.isFinite(value), `${where}: ${what} ${value} for ${expected}`);
    const d = ulps(expected, value);
    worst = Math.max(worst, d);
    differing += 1;
  };
  assert.equal(got.lines.length, native.lines.length, where);
  native.lines.forEach((line, k) => line.forEach((hex, j) => same(hex, got.lines[k][j], `harmonic ${k}, column ${j}`)));
  for (const key of ["exact", "simulated"]) {
    if (native[key] === null) assert.equal(got[key], null, `${where}: ${key}`);
    else native[key].forEach((hex, j) => same(hex, got[key][j], `${key} ${j}`));
  }
  for (const key of ["simulatedPeak", "estimate"]) same(native[key], got[key], key);
  one(native.exactPeak, got.exactPeak, "exactPeak");
  assert.equal(got.simulationFault, native.simulationFault, where);
  return { worst, differing, count };
}

test("a table of spectra is the native engine's, the harmonics bit for bit and the exact peak within MAX_ULPS, and the faults its messages", async () => {
  const page = await openPage();
  const native = probe(SPECTRA.map(spectrumLine));
  const got = await pageSpectra(page, SPECTRA);
  let worst = 0, differing = 0, count = 0;
  SPECTRA.forEach((c, n) => {
    const where = `K = ${c.K}, ${JSON.stringify(c.texts)}`;
    assert.equal(got[n].ok, native[n].ok, where);
    if (!native[n].ok) {
      assert.equal(got[n].message, native[n].message, where);
      return;
    }
    const r = compare(native[n], got[n], where);
    worst = Math.max(worst, r.worst);
    differing += r.differing;
    count += r.count;
  });
  assert.ok(worst <= MAX_ULPS, `an exact peak ${worst} ulps from the native one`);
  console.log(`# spectrum: ${count} exact peaks, ${differing} not bit for bit, at most ${worst} ulps apart`);
  // The panel's spectrum, computed in its worker, is the page engine's own.
  await setFields(page, { ...DEFAULTS, R: "0.773" });
  await page.$eval("#spectrum-K", (e) => { e.value = "40"; });
  await page.evaluate(() => window.rlcPage.spectrum().compute(false));
  const fromWorker = await page.evaluate(() => {
    const s = window.rlcPage.spectrum().spectrum();
    return [Array.from(s.iserieSimulated), Array.from(s.iserieExact), s.simulatedPeak];
  });
  const onPage = (await pageSpectra(page, [SPECTRA[2]]))[0];
  // A simulation that faults keeps the exact harmonics, says so under the chart and reads "non calcolata".
  const unstable = await page.evaluate((texts) => {
    const engine = window.rlcPage.engine();
    const r = engine.computeSpectrum(texts, 5, null);
    return { note: engine.spectrumTexts(r.spectrum).note, readout: engine.harmonicReadout(r.spectrum, 1).shown };
  }, SPECTRA[6].texts);
  assert.match(unstable.note, /^Simulazione non riuscita: Simulazione instabile con N = 20/);
  assert.match(unstable.readout, /; simulata = non calcolata; /);
  assert.deepEqual(fromWorker, [onPage.lines.map((l) => l[3]), onPage.lines.map((l) => l[2]), onPage.simulatedPeak]);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("the CSV is the command line's bytes for the same circuit and K", async () => {
  const page = await openPage();
  for (const { K, texts } of [SPECTRA[0], SPECTRA[1], SPECTRA[4], SPECTRA[5]]) {
    await setFields(page, texts);
    await page.$eval("#spectrum-K", (e, K) => { e.value = String(K); }, K);
    await page.click("#spectrum-run");
    await page.waitForFunction((K) => {
      const s = window.rlcPage.spectrum();
      return !s.running() && s.spectrum() && s.spectrum().K === K;
    }, {}, K);
    const csv = await page.evaluate(() => window.rlcPage.spectrum().texts().csv);
    const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "spettro-")), "spettro.csv");
    execFileSync(process.env.RLC_CIRCUIT, ["--spettro", "--armoniche", String(K), "--csv", file,
      ...ORDER.map((k) => `${k}=${texts[k]}`)], { stdio: "ignore" });
    assert.equal(csv, fs.readFileSync(file, "utf8"), JSON.stringify(texts));
    fs.rmSync(path.dirname(file), { recursive: true });
  }
  await page.close();
});

test("the read-out, by keyboard and under the pointer, and the lines under the chart are the window's", async () => {
  const page = await openPage();
  await page.click("#spectrum-run");
  await page.waitForFunction(() => window.rlcPage.spectrum().spectrum() !== null);
  const lines = await page.evaluate(() => ["spectrum-distortion", "spectrum-estimate", "spectrum-parameters"]
    .map((id) => document.getElementById(id).textContent));
  assert.deepEqual(lines, [
    "THD iserie = 3.35 %;  fondamentale = 99.94 % del valore efficace;  THD iserie simulata = 3.28 %;  fondamentale simulata = 99.95 % del valore efficace",
    "Stima 2E/(πR) = 254.6 mA contro il picco esatto 254.6 mA (+0.0 %); simulato 261 mA.",
    "Lo spettro è calcolato per: E = 10 V;  R = 25 ohm;  C = 1e-05 F;  L = 0.1 H;  f = 159 Hz;  N = 1000 campioni per periodo;  NP = 10 periodi visualizzati."
  ]);
  assert.equal(await page.$eval("#spectrum-description", (e) => e.textContent),
    "Spettro delle armoniche da 1 a 15: barre per e(t), iserie esatta e simulata, vC e vL. Le armoniche più ampie di " +
    "iserie sono k = 1 (159 hertz, 254.6 milliampere), k = 3 (477 hertz, 7.933 milliampere), k = 5 (795 hertz, " +
    "2.652 milliampere). La distorsione armonica totale di iserie è del 3.35 per cento; la fondamentale porta il " +
    "99.94 per cento del valore efficace.");
  assert.equal(await page.$eval("#spectrum-canvas", (e) => e.getAttribute("aria-label")),
    "Spettro: ampiezze delle armoniche a regime");
  // The keys of the window: the first arrow starts on the fundamental, Shift moves a tenth of the harmonics.
  const readout = () => page.evaluate(() => [window.rlcPage.spectrum().selected(),
    document.getElementById("spectrum-readout").textContent, document.getElementById("spectrum-spoken").textContent]);
  const rows = [
    ["ArrowRight", 1, "k = 1; f = 159 Hz; e = 6.366 V; iserie esatta = 254.6 mA; simulata = 261 mA; vC = 25.49 V; vL = 25.44 V",
      "k = 1; f = 159 hertz; e = 6.366 volt; iserie esatta = 254.6 milliampere; simulata = 261 milliampere; vC = 25.49 volt; vL = 25.44 volt"],
    ["ArrowRight", 2, "k = 2; f = 318 Hz; e = 0 V; iserie esatta = 0 A; simulata = 0.00006946 pA; vC = 0 V; vL = 0 V", null],
    ["ArrowRight", 3, "k = 3; f = 477 Hz; e = 2.122 V; iserie esatta = 7.933 mA; simulata = 7.942 mA; vC = 264.7 mV; vL = 2.377 V",
      "k = 3; f = 477 hertz; e = 2.122 volt; iserie esatta = 7.933 milliampere; simulata = 7.942 milliampere; vC = 264.7 millivolt; vL = 2.377 volt"],
    ["End", 15, "k = 15; f = 2.385 kHz; e = 424.4 mV; iserie esatta = 284.4 µA; simulata = 293 µA; vC = 1.898 mV; vL = 426.3 mV",
      "k = 15; f = 2.385 kilohertz; e = 424.4 millivolt; iserie esatta = 284.4 microampere; simulata = 293 microampere; vC = 1.898 millivolt; vL = 426.3 millivolt"],
    ["ArrowRight", 15, null, null],
    ["Home", 0, "k = 0; f = 0 Hz; e = 5 V; iserie esatta = 0 A; simulata = -0.00009568 pA; vC = 5 V; vL = 0 V", null],
    ["Shift+ArrowRight", 1, null, null]
  ];
  await page.focus("#spectrum-canvas");
  for (const [key, k, shown, spoken] of rows) {
    if (key.startsWith("Shift+")) {
      await page.keyboard.down("Shift");
      await page.keyboard.press(key.slice(6));
      await page.keyboard.up("Shift");
    } else {
      await page.keyboard.press(key);
    }
    const [selected, text, words] = await readout();
    assert.equal(selected, k, key);
    if (shown) assert.equal(text, shown, key);
    if (spoken) assert.equal(words, spoken, key);
  }
  // Under the pointer: the column of harmonic 3 of the 16 across the 666-pixel panel, from 78 pixels in.
  const box = await (await page.$("#spectrum-canvas")).boundingBox();
  const scale = box.width / (await page.$eval("#spectrum-canvas", (e) => e.width));
  const columnWidth = (await page.$eval("#spectrum-canvas", (e) => e.width) - 78 - 16) / 16;
  await page.mouse.move(box.x + (78 + 3.5 * columnWidth) * scale, box.y + 100 * scale);
  assert.equal((await readout())[0], 3);
  assert.equal(await page.$eval("#tooltip", (e) => e.hidden ? "" : e.textContent), rows[2][2]);
  await page.mouse.move(box.x + 10, box.y + 100);
  assert.equal((await readout())[0], 3, "left of the panels the read-out stays");
  // The dB axis draws the same spectrum again, without computing it.
  await page.select("#spectrum-axis", "dB");
  assert.equal(await page.evaluate(() => window.rlcPage.spectrum().running()), false);
  if (SHOTS) await (await page.$("#Spectrum")).screenshot({ path: path.join(SHOTS, "spectrum-db.png") });
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("the panel follows the fields as the window does: a stale note, the automatic update, K kept or refused", async () => {
  const page = await openPage();
  await page.click("#spectrum-run");
  await page.waitForFunction(() => window.rlcPage.spectrum().spectrum() !== null);
  const stale = () => page.$eval("#spectrum-stale", (e) => (e.hidden ? "" : e.textContent));
  assert.equal(await stale(), "");
  await setFields(page, { R: "50" });
  assert.equal(await stale(), "I campi della finestra principale sono cambiati: lo spettro resta quello dei parametri " +
    "elencati qui sopra finché non si preme \"Calcola\".");
  await setFields(page, { R: "25" });
  assert.equal(await stale(), "");
  // With the automatic update on, a change computes the spectrum again with the results.
  await page.click("#auto-update");
  await setFields(page, { R: "50" });
  await page.waitForFunction(() => window.rlcPage.spectrum().spectrum().texts.R === "50", { timeout: 20000 });
  await page.evaluate(() => window.rlcPage.settled());
  assert.equal(await stale(), "");
  assert.match(await page.$eval("#spectrum-parameters", (e) => e.textContent), /R = 50 ohm/);
  await page.click("#auto-update");
  // K above N / 2 is the engine's fault, and the spectrum shown stays.
  await page.$eval("#spectrum-K", (e) => { e.value = "501"; });
  await page.click("#spectrum-run");
  await page.waitForFunction(() => !document.getElementById("fault").hidden);
  assert.equal(await page.$eval("#fault-text", (e) => e.textContent),
    "Argomento non valido nel numero di armoniche: K = 501 deve andare da 1 a N / 2 = 500 (N = 1000).");
  await page.click("#fault-ok");
  assert.equal(await page.evaluate(() => window.rlcPage.spectrum().spectrum().K), 15);
  // A K that is no whole number goes back to the one shown, as the window's spin box puts it back.
  await page.$eval("#spectrum-K", (e) => { e.value = "2.5"; });
  await page.click("#spectrum-run");
  await page.waitForFunction(() => !window.rlcPage.spectrum().running());
  assert.equal(await page.$eval("#spectrum-K", (e) => e.value), "15");
  // Changing K computes again.
  await page.$eval("#spectrum-K", (e) => { e.value = "7"; e.dispatchEvent(new Event("change")); });
  await page.waitForFunction(() => window.rlcPage.spectrum().spectrum().K === 7);
  // Ctrl+K computes the fields' spectrum and focuses its chart.
  await page.focus("#Text1");
  await setFields(page, { R: "25" });
  await page.keyboard.down("Control");
  await page.keyboard.press("k");
  await page.keyboard.up("Control");
  await page.waitForFunction(() => document.activeElement.id === "spectrum-canvas");
  assert.equal(await page.evaluate(() => window.rlcPage.spectrum().spectrum().texts.R), "25");
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("a long spectrum runs in its worker with its progress and Annulla, and leaves the one shown", async () => {
  const page = await openPage();
  await page.click("#spectrum-run");
  await page.waitForFunction(() => window.rlcPage.spectrum().spectrum() !== null);
  const before = await page.evaluate(() => window.rlcPage.spectrum().texts().csv);
  await setFields(page, { N: "2e6", R: "2" });
  await page.click("#spectrum-run");
  await page.waitForFunction(() => !document.getElementById("spectrum-progress").hidden, { timeout: 10000 });
  assert.match(await page.$eval("#spectrum-progress-text", (e) => e.textContent), /^Simulazione in corso\.\.\. \d+ %$/);
  const free = await page.evaluate(() => new Promise((resolve) => setTimeout(() => resolve(window.rlcPage.spectrum().running()), 0)));
  assert.equal(free, true, "the page's timers wait for the spectrum");
  await page.click("#spectrum-cancel");
  const after = await page.evaluate(() => ({ running: window.rlcPage.spectrum().running(),
    hidden: document.getElementById("spectrum-progress").hidden, csv: window.rlcPage.spectrum().texts().csv,
    focused: document.activeElement.id }));
  assert.deepEqual(after, { running: false, hidden: true, csv: before, focused: "spectrum-run" });
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("the figure is the chart with the window's legend under it, as PNG and SVG", async () => {
  const page = await openPage();
  await page.click("#spectrum-run");
  await page.waitForFunction(() => window.rlcPage.spectrum().spectrum() !== null);
  const figure = await page.evaluate(async () => {
    const panel = window.rlcPage.spectrum();
    const img = new Image();
    img.src = panel.figurePng();
    await img.decode();
    return { width: img.width, height: img.height, svg: panel.figureSvg(), legend: panel.texts().legend };
  });
  assert.equal(figure.width, 784);
  assert.ok(figure.height > 520 + 24 + 4 * 14, `${figure.height} pixels high`);
  assert.match(figure.svg, /<title>Spettro<\/title>/);
  for (const line of figure.legend) assert.ok(figure.svg.includes(line), line);
  assert.equal(figure.legend[1], "E = 10 V;  R = 25 ohm;  C = 1e-05 F;  L = 0.1 H;  f = 159 Hz;  N = 1000 campioni per periodo;  NP = 10 periodi visualizzati");
  // The SVG is well formed, and draws the bars and the axes' labels.
  const parsed = await page.evaluate((svg) => {
    const doc = new DOMParser().parseFromString(svg, "image/svg+xml");
    return { error: doc.querySelector("parsererror") !== null, rects: doc.querySelectorAll("rect").length,
      texts: [...doc.querySelectorAll("text")].map((t) => t.textContent) };
  }, figure.svg);
  assert.equal(parsed.error, false);
  assert.ok(parsed.rects > 40, `${parsed.rects} rectangles`);
  for (const label of ["300 mA", "30 V", "armonica k (frequenza k·f, f = 159 Hz)", "tensioni: e(t) (grigio), vC (verde), vL (viola)"])
    assert.ok(parsed.texts.includes(label), label);
  if (SHOTS) fs.writeFileSync(path.join(SHOTS, "spectrum-figure.svg"), figure.svg);
  await page.close();
});

test("on a phone, a tablet and a laptop the panel fits the screen, its controls are touch-sized, a tap reads a harmonic out and the audit finds nothing serious", async () => {
  for (const screen of SCREENS) {
    const page = await openPage("", screen);
    await page.click("#spectrum-run");
    await page.waitForFunction(() => window.rlcPage.spectrum().spectrum() !== null);
    const found = await page.evaluate(() => {
      const panel = document.getElementById("Spectrum");
      const controls = [...panel.querySelectorAll("input, button, select, [tabindex]")].filter((e) => e.offsetParent !== null);
      const small = controls.map((e) => [e.id, e.getBoundingClientRect()])
        .filter(([, r]) => r.width < 44 || r.height < 44).map(([id, r]) => `${id} ${Math.round(r.width)}×${Math.round(r.height)}`);
      const chart = document.getElementById("spectrum-canvas");
      return { scrollWidth: document.documentElement.scrollWidth, innerWidth: window.innerWidth, small,
        chartScale: chart.getBoundingClientRect().width / chart.width,
        outside: controls.filter((e) => { const r = e.getBoundingClientRect(); return r.left < 0 || r.right > window.innerWidth; })
          .map((e) => e.id) };
    });
    assert.ok(found.scrollWidth <= found.innerWidth, `${screen.name}: ${found.scrollWidth} pixels wide in ${found.innerWidth}`);
    assert.deepEqual(found.outside, [], screen.name);
    if (screen.hasTouch) assert.deepEqual(found.small, [], screen.name);
    assert.ok(found.chartScale >= 0.999, `${screen.name}: the chart is shown at ${found.chartScale} of its size`);
    if (screen.hasTouch) {
      // A tap on the fundamental's column reads it out.
      const chart = await page.$("#spectrum-canvas");
      await chart.scrollIntoView();
      const box = await chart.boundingBox();
      const width = await page.$eval("#spectrum-canvas", (e) => e.width);
      const x = await page.evaluate((x) => {
        const s = window.rlcPage.spectrum();
        for (let px = 0; px < x; ++px) if (s.harmonicUnder(px) === 1) return px + 1;
        return null;
      }, width);
      await page.touchscreen.tap(box.x + x, box.y + 100);
      assert.equal(await page.evaluate(() => window.rlcPage.spectrum().selected()), 1, screen.name);
    }
    await page.addScriptTag({ content: fs.readFileSync(require.resolve("axe-core"), "utf8") });
    const results = await page.evaluate(() => window.axe.run(document.getElementById("Spectrum")));
    const serious = results.violations.filter((v) => v.impact === "serious" || v.impact === "critical");
    assert.deepEqual(serious.map((v) => v.id + ": " + v.nodes.map((n) => n.target.join(" ")).join(", ")), [], screen.name);
    if (SHOTS) await (await page.$("#Spectrum")).screenshot({ path: path.join(SHOTS, `spectrum-${screen.name}.png`) });
    assert.deepEqual(page.errors, [], screen.name);
    await page.close();
  }
});

