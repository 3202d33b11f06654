// The plot window's tools on the page, against the desktop's program: the traces and the exact solution drawn in
// their colours with the desktop's legend lines, the numbered axes' texts, the vertical zoom, and the figure's size.
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");
const { SHOTS, DEFAULTS, ORDER, openPage, setFields, runCommand } = require("./support.js");

const COLOURS = { iserie: [255, 0, 0], vC: [0, 130, 0], vL: [150, 0, 210], e: [90, 90, 90], exact: [0, 112, 255] };

// The desktop's SVG figure for `option` and `extra` arguments: its size and its legend, a line each.
function desktopFigure(name, option, texts, extra) {
  const svg = path.join(SHOTS, "desktop-tools-" + name + ".svg");
  execFileSync(process.env.RLC_CIRCUIT, ["--grafico", option, "--svg", svg].concat(extra, ORDER.map((k) => k + "=" + texts[k])),
    { env: { ...process.env, QT_QPA_PLATFORM: "offscreen" }, stdio: ["ignore", "ignore", "ignore"] });
  const text = fs.readFileSync(svg, "utf8");
  const box = /viewBox="0 0 (\d+) (\d+)"/.exec(text);
  const desc = /<desc>([^<]*)<\/desc>/.exec(text)[1]
    .replace(/&quot;/g, "\"").replace(/&apos;/g, "'").replace(/&lt;/g, "<").replace(/&gt;/g, ">").replace(/&amp;/g, "&");
  return { width: Number(box[1]), height: Number(box[2]), legend: desc };
}

// The page's toggles of the "Visualizza" group set as `on` says, and the tools' lines waited for.
async function setTools(page, on) {
  await page.evaluate(async (on) => {
    for (const box of document.querySelectorAll("#view-tools input[data-tool]")) {
      const wanted = on.includes(box.dataset.tool);
      if (box.checked !== wanted) box.click();
    }
    await window.rlcPage.tools.update();
  }, on);
}

// How many pixels of each colour the plot shows.
async function colourCounts(page) {
  return page.evaluate((colours) => {
    const c = document.getElementById("plot-canvas");
    const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    const counts = {};
    for (const [name, [r, g, b]] of Object.entries(colours)) {
      let n = 0;
      for (let p = 0; p < d.length; p += 4) if (d[p] === r && d[p + 1] === g && d[p + 2] === b) ++n;
      counts[name] = n;
    }
    return counts;
  }, COLOURS);
}

const VIEWS = [
  { name: "regime-vC-esatto", command: "#Command2", option: "regime", texts: DEFAULTS, tools: ["vC", "exact"],
    extra: ["--tracce", "iserie,vC", "--esatto"], drawn: ["iserie", "vC", "exact"], absent: ["vL", "e"] },
  { name: "transitorio-tutte", command: "#Command3", option: "transitorio", texts: DEFAULTS,
    tools: ["vC", "vL", "e", "exact"], extra: ["--tracce", "iserie,vC,vL,e", "--esatto"],
    drawn: ["iserie", "vC", "vL", "e", "exact"], absent: [] },
  { name: "transitorio-scala-comune", command: "#Command3", option: "transitorio", texts: { ...DEFAULTS, NP: "6" },
    tools: ["vL", "commonScale"], extra: ["--tracce", "iserie,vL", "--scala-comune"], drawn: ["iserie", "vL"],
    absent: ["vC", "e", "exact"] }
];

test("each trace and the exact solution are drawn in their colours, with the desktop's legend and figure size", async () => {
  const page = await openPage();
  for (const view of VIEWS) {
    const desktop = desktopFigure(view.name, view.option, view.texts, view.extra);
    await setFields(page, view.texts);
    await runCommand(page, view.command);
    await setTools(page, view.tools);
    const counts = await colourCounts(page);
    for (const name of view.drawn) assert.ok(counts[name] > 100, `${view.name}: ${name} drawn (${counts[name]} pixels)`);
    for (const name of view.absent) assert.equal(counts[name], 0, `${view.name}: ${name} not drawn`);
    assert.equal((await page.evaluate(() => window.rlcPage.figureLegend())).join("\n"), desktop.legend, view.name);
    const size = await page.evaluate(async () => {
      const image = new Image();
      image.src = window.rlcPage.figurePng();
      await image.decode();
      const svg = /viewBox="0 0 (\d+) (\d+)"/.exec(window.rlcPage.figureSvg());
      return { png: [image.width, image.height], svg: [Number(svg[1]), Number(svg[2])] };
    });
    assert.deepEqual(size.png, [desktop.width, desktop.height], view.name);
    assert.deepEqual(size.svg, [desktop.width, desktop.height], view.name);
  }
  // Every toggle off again: the retained drawing as it was, red and its frame alone.
  await setTools(page, []);
  const counts = await colourCounts(page);
  assert.deepEqual([counts.vC, counts.vL, counts.e, counts.exact], [0, 0, 0, 0]);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("the figure at the defaults is the desktop's 1057 × 687 with its legend, and the description tells the traces", async () => {
  const desktop = desktopFigure("regime", "regime", DEFAULTS, []);
  assert.deepEqual([desktop.width, desktop.height], [1057, 687]);
  const page = await openPage();
  await runCommand(page, "#Command2");
  const layout = await page.evaluate(() => {
    const l = window.rlcPage.tools.figureLayout([]);
    return { width: l.width, height: l.height, legend: l.legend, marks: l.marks.map((m) => m.text) };
  });
  assert.deepEqual([layout.width, layout.height], [1057, 687]);
  assert.equal(layout.legend, desktop.legend);
  assert.deepEqual(layout.marks, ["0", "15.7 ms", "31.4 ms", "47.2 ms", "62.9 ms", "261 mA", "0", "-261 mA"]);
  await setTools(page, ["vC", "e"]);
  const description = await page.$eval("#plot-description", (e) => e.textContent);
  assert.ok(description.includes("Sono disegnate anche le tracce vC (linea verde), e(t) (linea grigia), ognuna sul " +
    "proprio picco sulle stesse 40 unità; la legenda in alto a destra dice quanto valgono. "), description);
  await setTools(page, ["exact"]);
  assert.ok((await page.$eval("#plot-description", (e) => e.textContent))
    .includes("Il tratteggio blu è la soluzione esatta del circuito, sulla stessa scala. "));
  await page.close();
});

test("numbered axes write the desktop's round steps, on the plot and beside the figure", async () => {
  const page = await openPage();
  await runCommand(page, "#Command2");
  await setTools(page, ["numbered"]);
  const numbers = await page.evaluate(() => {
    const r = window.rlcPage.tools.result;
    return { time: r.numbers.filter((n) => !n.vertical).map((n) => n.text),
      current: r.numbers.filter((n) => n.vertical).map((n) => n.text),
      legend: window.rlcPage.figureLegend(),
      marks: window.rlcPage.tools.figureLayout([]).marks.map((m) => m.text),
      ticks: window.rlcPage.tools.figureLayout([]).outerTicks.length };
  });
  assert.deepEqual(numbers.time, ["0 ms", "20 ms", "40 ms", "60 ms"]);
  assert.deepEqual(numbers.current, ["-300 mA", "-200 mA", "-100 mA", "0 mA", "100 mA", "200 mA", "300 mA"]);
  // The figure numbers the same steps beside the drawing, each with its tick outside the frame, and tells the steps.
  assert.deepEqual(numbers.marks, numbers.time.concat(numbers.current));
  assert.equal(numbers.ticks, numbers.marks.length);
  assert.ok(numbers.legend[2].endsWith("un numero dell'asse dei tempi ogni 20 ms."), numbers.legend[2]);
  assert.ok(numbers.legend[3].endsWith("un numero dell'asse verticale ogni 100 mA."), numbers.legend[3]);
  await page.close();
});

test("Shift+wheel zooms the height: the read-out then converts through the zoomed view", async () => {
  const page = await openPage();
  await runCommand(page, "#Command2");
  const box = await (await page.$("#plot-canvas")).boundingBox();
  const at = [200, 100]; // a pixel of the drawing, above the zero axis
  const before = await page.evaluate((at) => window.rlcPage.readoutAt(at[0], at[1]), at);
  // A wheel turned up with Shift held, over the drawing's middle row.
  await page.evaluate((x, y) => {
    document.getElementById("plot-canvas").dispatchEvent(new WheelEvent("wheel", {
      deltaY: -120, shiftKey: true, clientX: x, clientY: y, bubbles: true, cancelable: true }));
  }, box.x + at[0] * box.width / 977, box.y + 292 * box.height / 585);
  await page.waitForFunction(() => window.rlcPage.view() !== null && window.rlcPage.tools.result !== null);
  await page.evaluate(() => window.rlcPage.tools.update());
  const view = await page.evaluate(() => window.rlcPage.view());
  assert.deepEqual([view.left, view.right], [0, 100], "the time stays whole");
  assert.ok(Math.abs((view.top - view.bottom) - 100 / 1.25) < 1e-9, JSON.stringify(view));
  const after = await page.evaluate((at) => window.rlcPage.readoutAt(at[0], at[1]), at);
  const time = (text) => text.split(";")[0];
  const current = (text) => Number(/iserie\(t\) = (-?[\d.]+)A/.exec(text)[1]);
  assert.equal(time(after), time(before));
  assert.notEqual(current(after), current(before));
  // Zoomed, the current axis is numbered at round steps of the height shown: finer ones than the whole view's.
  const steps = await page.evaluate(() => window.rlcPage.tools.result.currentStep);
  assert.ok(steps > 0 && steps <= 0.1, String(steps));
  // 0 on the plot gives back the whole view, as on the desktop.
  await page.focus("#Form2-Picture1");
  await page.keyboard.press("0");
  await page.waitForFunction(() => window.rlcPage.view() === null);
  assert.equal(await page.evaluate((at) => window.rlcPage.readoutAt(at[0], at[1]), at), before);
  await page.close();
});

test("the tools at the three sizes: the group's controls reachable, texts of 12 pixels, no sideways scroll", async () => {
  for (const [width, height] of [[390, 844], [820, 1180], [1366, 768]]) {
    const page = await openPage("", { width, height });
    await runCommand(page, "#Command3");
    await setTools(page, ["vC", "vL", "e", "exact", "numbered"]);
    const layout = await page.evaluate(() => ({
      scroll: document.documentElement.scrollWidth - document.documentElement.clientWidth,
      texts: [...document.querySelectorAll("#view-layer .axis-number, #view-layer .view-legend")]
        .map((e) => parseFloat(getComputedStyle(e).fontSize)),
      boxes: [...document.querySelectorAll("#view-tools input")].map((b) => {
        const r = b.getBoundingClientRect();
        return [r.width, r.height, r.right];
      })
    }));
    assert.ok(layout.scroll <= 0, `${width}: ${layout.scroll} pixels sideways`);
    // The numbers and the legend over the plot read at 12 CSS pixels however narrow the plot is shown.
    assert.ok(layout.texts.length > 10, `${width}: the numbers and the legend shown`);
    for (const size of layout.texts) assert.ok(size >= 12, `${width}: a text of ${size} pixels`);
    for (const [w, h, right] of layout.boxes) {
      assert.ok(right <= width, `${width}: a toggle past the edge`);
      if (width < 1100) assert.ok(w >= 44 && h >= 44, `${width}: a toggle ${w} × ${h}`);
    }
    if (SHOTS) await (await page.$("#Form2")).screenshot({ path: path.join(SHOTS, `plot-tools-${width}x${height}.png`) });
    assert.deepEqual(page.errors, []);
    await page.close();
  }
});

test("with a trace on, the cursors' panel and the figure's legend give its values too, in the desktop's words", async () => {
  const page = await openPage();
  await runCommand(page, "#Command2");
  await setTools(page, ["vC"]);
  await page.evaluate(() => window.rlcPage.placeCursor("A", 300));
  await page.evaluate(() => window.rlcPage.placeCursor("B", 400));
  const shown = await page.evaluate(() => ({
    panel: document.getElementById("cursor-panel").textContent.split("\n"),
    legend: window.rlcPage.figureLegend()
  }));
  assert.match(shown.panel[0], /^A: t = [-\d.]+ ms; iserie = [-\d.]+ m?A; vC = [-\d.]+ m?V$/);
  assert.match(shown.panel[2], /^Δt = [-\d.]+ ms; 1\/Δt = [-\d.]+ Hz; Δiserie = .*; ΔvC = /);
  const tail = shown.legend.slice(-4);
  assert.match(tail[0], /^vC: 40 unità = [\d.]+ V \(linea verde\)\.$/);
  assert.equal(tail[1], "Cursore " + shown.panel[0] + ".");
  assert.equal(tail[3], "Fra i cursori, da A a B: " + shown.panel[2] + ".");
  await page.close();
});

test("two fingers one above the other zoom the height, as Shift+wheel does", async () => {
  const page = await openPage("", { width: 820, height: 1180, isMobile: true, hasTouch: true, deviceScaleFactor: 1 });
  await runCommand(page, "#Command2");
  await page.$eval("#plot-canvas", (e) => e.scrollIntoView());
  const box = await (await page.$("#plot-canvas")).boundingBox();
  const scale = box.width / 977;
  const client = await page.target().createCDPSession();
  const touch = async (type, points) => client.send("Input.dispatchTouchEvent",
    { type, touchPoints: points.map(([x, y], id) => ({ x: box.x + x * scale, y: box.y + y * scale, id })) });
  // Spread from 100 to 200 pixels apart about the middle row: half the height shown, the time left whole.
  await touch("touchStart", [[400, 242], [400, 342]]);
  await touch("touchMove", [[400, 192], [400, 392]]);
  await touch("touchEnd", []);
  await page.waitForFunction(() => window.rlcPage.view() !== null);
  const view = await page.evaluate(() => window.rlcPage.view());
  assert.deepEqual([view.left, view.right], [0, 100], JSON.stringify(view));
  assert.ok(Math.abs(view.top - view.bottom - 50) < 1, JSON.stringify(view));
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("with a study's title and notes, the figure is headed by them as the desktop's, to the pixel of its height", async () => {
  const title = "Prova del circuito";
  const notes = "Note della prova: il picco a regime con i valori iniziali, misurato in laboratorio il lunedì mattina.";
  const study = path.join(SHOTS, "desktop-tools-heading.rlcstudio");
  const env = { ...process.env, QT_QPA_PLATFORM: "offscreen" };
  execFileSync(process.env.RLC_CIRCUIT, ["--salva-studio", study, "--titolo", title, "--note", notes], { env, stdio: "ignore" });
  const svg = path.join(SHOTS, "desktop-tools-heading.svg");
  execFileSync(process.env.RLC_CIRCUIT, [study, "--grafico", "regime", "--svg", svg], { env, stdio: "ignore" });
  const desktop = fs.readFileSync(svg, "utf8");
  const box = /viewBox="0 0 (\d+) (\d+)"/.exec(desktop);
  const page = await openPage();
  await page.click("#study-title-notes");
  await page.$eval("#study-title", (e, v) => { e.value = v; }, title);
  await page.$eval("#study-notes-text", (e, v) => { e.value = v; }, notes);
  await page.$eval("#study-notes-form", (f) => f.requestSubmit());
  await runCommand(page, "#Command2");
  const figure = await page.evaluate(async () => {
    const image = new Image();
    image.src = window.rlcPage.figurePng();
    await image.decode();
    const svg = window.rlcPage.figureSvg();
    return { png: [image.width, image.height], box: /viewBox="0 0 (\d+) (\d+)"/.exec(svg).slice(1).map(Number),
      title: /<title>([^<]*)<\/title>/.exec(svg)[1], desc: /<desc>([^<]*)<\/desc>/.exec(svg)[1] };
  });
  assert.deepEqual(figure.box, [Number(box[1]), Number(box[2])]);
  assert.deepEqual(figure.png, figure.box);
  assert.equal(figure.title, title);
  assert.ok(figure.desc.startsWith(notes + "\n" + "Forme d'onda a regime"), figure.desc);
  assert.deepEqual(page.errors, []);
  await page.close();
});
