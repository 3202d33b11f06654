// The study on the page against the command line's studies: the bytes the page saves, the desktop's files it opens,
// the files it refuses, and the study in the address.
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const { execFileSync, spawnSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const zlib = require("node:zlib");

const { PAGE, SHOTS, DEFAULTS, ORDER, FIELD_IDS, openPage, setFields, runCommand, SCREENS } = require("./support.js");

const CAPTION = "Circuito RLC serie";
const TMP = fs.mkdtempSync(path.join(os.tmpdir(), "rlc-study-"));

// Notes of 10,000 characters: Italian words, accents, a character outside the basic plane, line breaks.
function longNotes() {
  let text = "";
  for (let k = 0; text.length < 10000; ++k) text += `Misura ${k}: però è così — 🎓\n`;
  return text.slice(0, 10000);
}

// What a study holds that the page shows, and the name the page offers its file under.
const STUDIES = [
  { name: "none set", fields: {}, title: "", notes: "", from: "", to: "", points: "", file: "studio.rlcstudio" },
  { name: "every key set", fields: { E: "12", R: "4k7", C: "100n", L: "2.2", f: "1e3", N: "777", NP: "3" },
    title: "Lezione 3", notes: "Una nota.", from: "10", to: "1k", points: "50", file: "Lezione 3.rlcstudio" },
  { name: "quotes", fields: { R: "50" }, title: "Il \"fattore\" 'Q' \\ e le sue {graffe}",
    notes: "«citazione» \"doppie\" e 'singole'", from: "", to: "", points: "", file: "Il _fattore_ 'Q' _ e le sue {graffe}.rlcstudio" },
  { name: "newlines", fields: { f: "53" }, title: "Due righe", notes: "prima riga\nseconda riga\n\tterza, rientrata\n",
    from: "20", to: "", points: "", file: "Due righe.rlcstudio" },
  { name: "RTL text", fields: {}, title: "דוגמה למעגל", notes: "مرحبا بالعالم: R = 25 ohm، f = 159 Hz",
    from: "", to: "", points: "300", file: "דוגמה למעגל.rlcstudio" },
  { name: "10,000-character notes", fields: { C: "4u7" }, title: "", notes: longNotes(), from: "", to: "", points: "",
    file: "studio.rlcstudio" }
];

// The study's bytes as the command line writes them for the same content.
function desktopBytes(study) {
  const file = path.join(TMP, "desktop.rlcstudio");
  const args = ["--salva-studio", file];
  if (study.title) args.push("--titolo", study.title);
  if (study.notes) args.push("--note", study.notes);
  if (study.from) args.push("--da", study.from);
  if (study.to) args.push("--a", study.to);
  if (study.points) args.push("--punti", study.points);
  for (const [k, v] of Object.entries(study.fields)) args.push(`${k}=${v}`);
  execFileSync(process.env.RLC_CIRCUIT, args);
  return fs.readFileSync(file);
}

// The page's downloads land in a folder of their own; a download is waited for until its file is whole.
async function downloadsOf(page) {
  const folder = fs.mkdtempSync(path.join(TMP, "downloads-"));
  const session = await page.createCDPSession();
  await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: folder, eventsEnabled: true });
  const done = [];
  session.on("Browser.downloadProgress", (e) => { if (e.state === "completed") done.push(e.guid); });
  return {
    folder,
    async next(click) {
      const before = done.length;
      await click();
      while (done.length === before) await new Promise((resolve) => session.once("Browser.downloadProgress", resolve));
      const files = fs.readdirSync(folder).filter((f) => !f.endsWith(".crdownload"));
      const newest = files.map((f) => [f, fs.statSync(path.join(folder, f)).mtimeMs]).sort((a, b) => b[1] - a[1])[0][0];
      const bytes = fs.readFileSync(path.join(folder, newest));
      fs.rmSync(path.join(folder, newest));
      return { name: newest, bytes };
    }
  };
}

// Types what a study holds into the page: its fields, the curve's boxes, and the title and notes through their dialog.
async function typeStudy(page, study) {
  await setFields(page, study.fields);
  await page.evaluate((s) => {
    for (const [id, v] of [["sweep-from", s.from], ["sweep-to", s.to], ["sweep-points", s.points || "200"]]) {
      const box = document.getElementById(id);
      box.value = v;
      box.dispatchEvent(new Event("input", { bubbles: true }));
    }
  }, study);
  await page.click("#study-title-notes");
  await page.evaluate((s) => {
    document.getElementById("study-title").value = s.title;
    document.getElementById("study-notes-text").value = s.notes;
  }, study);
  await page.click("#study-notes-ok");
}

// What the page shows of a study: its fields, title and notes, the curve's boxes, the window's title.
function shownStudy(page) {
  return page.evaluate((ids) => {
    const study = window.rlcPage.study().capture();
    const fields = {};
    for (const [k, id] of Object.entries(ids)) fields[k] = document.getElementById(id).value;
    return { fields, title: study.title, notes: study.notes, from: document.getElementById("sweep-from").value,
      to: document.getElementById("sweep-to").value, points: document.getElementById("sweep-points").value,
      heading: document.getElementById("Form1-title").textContent, documentTitle: document.title };
  }, FIELD_IDS);
}

async function openFile(page, file) {
  const opens = await page.evaluate(() => window.rlcPage.study().opens());
  const input = await page.$("#study-file");
  await input.uploadFile(file);
  await page.waitForFunction((n) => window.rlcPage.study().opens() > n, {}, opens);
}

test("the page saves every study of the table with the bytes the command line writes for it, under the study's title", async () => {
  const page = await openPage();
  const downloads = await downloadsOf(page);
  for (const study of STUDIES) {
    await page.goto(PAGE);
    await page.evaluate(() => window.rlcPage.ready.then(() => true));
    await typeStudy(page, study);
    const saved = await downloads.next(() => page.click("#study-save"));
    assert.equal(saved.name, study.file, study.name);
    assert.ok(saved.bytes.equals(desktopBytes(study)), study.name + ":\n" + saved.bytes.toString("utf8").slice(0, 600));
    // Saved, the study is named by its file, unchanged.
    assert.equal(await page.$eval("#Form1-title", (e) => e.textContent),
      CAPTION + " — " + study.file.replace(/\.rlcstudio$/, ""), study.name);
  }
  await page.close();
});

// A study with every key, in the words of a newer minor version: keys this version does not know, at the top.
const FULL = {
  formato: "rlcstudio", versione: "1.4", titolo: "Misure in laboratorio", note: "Gruppo B\r\nbanco 4",
  campi: { E: "5", R: "33", C: "4u7", L: "0.1", f: "230", N: "1000", NP: "10" },
  risonanza: { da: "50", a: "2k", punti: "120" },
  vista: { tracce: ["vC", "e"], soluzione_esatta: true, scala_comune: true, assi_numerati: true, vista_oscilloscopio: true },
  misure: { tipo: "risonanza", colonne: ["f [Hz]", "VR [V]", "dVR [V]"],
    righe: [["100", "0,125", "0,01"], ["200", "0,5", "0,01"], ["232", "0,9", "0,02"]], escluse: [1], r_misura: "10",
    lettura: "picco", sonda: 10 },
  adattamento: { liberi: ["R", "L"], risultato: ["R = 3.3093E+01 ± 4.2E-01 ohm", "L = 1.0000E-01 ± 1.0E-03 H"] },
  oscilloscopio: { canali: 2, "nota futura": "ת" }, zz_ultimo: [1, 2, 3]
};

test("the desktop's files open on the page to the same fields, title, notes and range, computing nothing, and save again byte for byte", async () => {
  const cases = STUDIES.map((study) => ({ name: study.name, study, bytes: desktopBytes(study) }));
  // The command line reads the full study and writes it in this version's bytes, its unknown keys kept.
  const full = path.join(TMP, "full.json");
  fs.writeFileSync(full, JSON.stringify(FULL));
  execFileSync(process.env.RLC_CIRCUIT, ["--studio", full, "--salva-studio", path.join(TMP, "desktop.rlcstudio")]);
  const fullBytes = fs.readFileSync(path.join(TMP, "desktop.rlcstudio"));
  assert.match(fullBytes.toString("utf8"), /"oscilloscopio"/);
  cases.push({ name: "every key, and a newer minor version's", bytes: fullBytes,
    study: { fields: FULL.campi, title: FULL.titolo, notes: FULL.note, from: "50", to: "2k", points: "120" } });

  const page = await openPage();
  const downloads = await downloadsOf(page);
  for (const c of cases) {
    await page.goto(PAGE);
    await page.evaluate(() => window.rlcPage.ready.then(() => true));
    const file = path.join(TMP, "lezione 7.rlcstudio");
    fs.writeFileSync(file, c.bytes);
    await openFile(page, file);
    const shown = await shownStudy(page);
    assert.deepEqual(shown, {
      fields: { ...DEFAULTS, ...c.study.fields }, title: c.study.title, notes: c.study.notes,
      from: c.study.from, to: c.study.to, points: c.study.points || "200",
      heading: CAPTION + " — lezione 7", documentTitle: CAPTION + " — lezione 7"
    }, c.name);
    // Nothing was computed.
    assert.equal(await page.$eval("#Label12", (e) => e.textContent), "", c.name);
    assert.equal(await page.evaluate(() => window.rlcPage.running()), false);
    const saved = await downloads.next(() => page.click("#study-save"));
    assert.ok(saved.bytes.equals(c.bytes), c.name + ":\n" + saved.bytes.toString("utf8").slice(0, 600));
  }
  await page.close();
});

// The plot's toggles on the page, each with the study's key of its view.
const TOGGLES = [["vC", "traceVC"], ["vL", "traceVL"], ["e", "traceE"], ["exact", "exactSolution"],
  ["commonScale", "commonScale"], ["numbered", "numberedAxes"]];
// A desktop's study of `view` (the file's words: tracce, soluzione_esatta, ...), written by the command line.
function desktopViewBytes(vista) {
  const json = path.join(TMP, "view.json");
  fs.writeFileSync(json, JSON.stringify({ ...FULL, vista }));
  const file = path.join(TMP, "view-desktop.rlcstudio");
  execFileSync(process.env.RLC_CIRCUIT, ["--studio", json, "--salva-studio", file]);
  return fs.readFileSync(file);
}
function shownToggles(page) {
  return page.evaluate((names) => names.map((n) => document.querySelector(`#view-tools input[data-tool="${n}"]`).checked),
    TOGGLES.map((t) => t[0]));
}

test("a study's view opens on the page's Visualizza toggles; changed there and saved, it is the desktop's file for the new view", async () => {
  const views = [
    { name: "none", vista: {}, shown: [false, false, false, false, false, false] },
    { name: "every one, and the oscilloscope",
      vista: { tracce: ["vC", "vL", "e"], soluzione_esatta: true, scala_comune: true, assi_numerati: true, vista_oscilloscopio: true },
      shown: [true, true, true, true, true, true] },
    { name: "some", vista: { tracce: ["vL"], assi_numerati: true }, shown: [false, true, false, false, false, true] }
  ];
  const page = await openPage();
  const downloads = await downloadsOf(page);
  for (const v of views) {
    await page.goto(PAGE);
    await page.evaluate(() => window.rlcPage.ready.then(() => true));
    const bytes = desktopViewBytes(v.vista);
    const file = path.join(TMP, "vista.rlcstudio");
    fs.writeFileSync(file, bytes);
    await openFile(page, file);
    assert.deepEqual(await shownToggles(page), v.shown, v.name);
    const options = await page.evaluate(() => window.rlcPage.tools.options);
    assert.deepEqual([options.traces.vC, options.traces.vL, options.traces.e, options.exact, options.commonScale,
      options.numbered], v.shown, v.name);
    assert.equal(await page.$eval("#Label12", (e) => e.textContent), "", v.name);
    // Each toggle turned over: the title gains its " *", and the file saved is the desktop's for the turned view.
    await page.evaluate(() => {
      for (const box of document.querySelectorAll("#view-tools input[data-tool]")) box.click();
    });
    await page.waitForFunction(() => document.title.endsWith(" *"));
    const saved = await downloads.next(() => page.click("#study-save"));
    const turned = v.shown.map((on) => !on);
    const vista = { tracce: ["vC", "vL", "e"].filter((t, k) => turned[k]), soluzione_esatta: turned[3],
      scala_comune: turned[4], assi_numerati: turned[5], vista_oscilloscopio: !!v.vista.vista_oscilloscopio };
    const expected = desktopViewBytes(vista);
    assert.ok(saved.bytes.equals(expected), v.name + ":\n" + saved.bytes.toString("utf8").slice(0, 900));
    // The desktop side opens the page's file and writes it back byte for byte.
    const fromPage = path.join(TMP, "vista-pagina.rlcstudio");
    fs.writeFileSync(fromPage, saved.bytes);
    const again = path.join(TMP, "vista-di-nuovo.rlcstudio");
    execFileSync(process.env.RLC_CIRCUIT, ["--studio", fromPage, "--salva-studio", again]);
    assert.ok(fs.readFileSync(again).equals(saved.bytes), v.name);
  }
  await page.close();
});

// The Misure panel as a person sees it: the choices, the free values, the head, the rows with their "usa" boxes and
// the result's text.
function shownPanel(page) {
  return page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    return {
      kind: $("meas-kind").value, quantity: $("meas-quantity").value, resistor: $("meas-resistor").value,
      probe: $("meas-probe").value, reading: $("meas-reading").value,
      free: ["E", "R", "L", "C"].map((p) => $("meas-free-" + p).checked),
      head: Array.from($("meas-table").tHead.rows[0].cells).slice(1).map((c) => c.textContent),
      rows: Array.from($("meas-table").tBodies[0].rows, (r) => Array.from(r.cells).slice(1).map((c) => c.textContent)),
      used: Array.from($("meas-table").tBodies[0].rows, (r) => r.cells[0].firstChild.checked),
      results: $("meas-results").textContent
    };
  });
}
function desktopStudyBytes(study, name) {
  const json = path.join(TMP, name + ".json");
  fs.writeFileSync(json, JSON.stringify(study));
  const file = path.join(TMP, name + ".rlcstudio");
  execFileSync(process.env.RLC_CIRCUIT, ["--studio", json, "--salva-studio", file]);
  return fs.readFileSync(file);
}

test("a desktop's study with measurements and a fit opens on the Misure panel, computing nothing; changed there and saved, the command line reads it back", async () => {
  const cases = [
    { name: "a resonance in VR, a row left out", study: FULL,
      shown: { kind: "f", quantity: "VR", resistor: "10", probe: "10", reading: "0", free: [false, true, true, false],
        head: ["f [Hz]", "VR [V]", "dVR [V]"], rows: FULL.misure.righe, used: [true, false, true],
        results: FULL.adattamento.risultato.join("\n") } },
    { name: "a waveform in I, read RMS, no fit",
      study: { ...FULL, misure: { tipo: "forma d'onda", colonne: ["t [s]", "I [A]", "dI [A]"],
        righe: [["0", "0,01"], ["1e-4", "0,02"]], escluse: [], r_misura: "1", lettura: "efficace", sonda: 1 },
      adattamento: undefined },
      shown: { kind: "t", quantity: "I", resistor: "1", probe: "1", reading: "2", free: [false, true, false, false],
        head: ["t [s]", "I [A]", "dI [A]"], rows: [["0", "0,01", ""], ["1e-4", "0,02", ""]], used: [true, true],
        results: "" } }
  ];
  const page = await openPage();
  const downloads = await downloadsOf(page);
  for (const c of cases) {
    await page.goto(PAGE);
    await page.evaluate(() => window.rlcPage.ready.then(() => true));
    const bytes = desktopStudyBytes(c.study, "misure");
    const file = path.join(TMP, "misure.rlcstudio");
    fs.writeFileSync(file, bytes);
    await openFile(page, file);
    assert.deepEqual(await shownPanel(page), c.shown, c.name);
    assert.equal(await page.$eval("#Label12", (e) => e.textContent), "", c.name);
    assert.equal(await page.evaluate(() => window.rlcPage.running()), false, c.name);
    const unchanged = await downloads.next(() => page.click("#study-save"));
    assert.ok(unchanged.bytes.equals(bytes), c.name + ":\n" + unchanged.bytes.toString("utf8").slice(0, 900));

    // The first row's "usa" box turned over and E made free: the file is the desktop's for that panel.
    await page.click("#meas-table tbody tr:first-child input");
    await page.click("#meas-free-E");
    await page.waitForFunction(() => document.title.endsWith(" *"));
    const saved = await downloads.next(() => page.click("#study-save"));
    const excluded = c.shown.used.map((on, i) => (i === 0 ? on : !on)).flatMap((out, i) => (out ? [i] : []));
    const liberi = ["E", "R", "L", "C"].filter((p, k) => (k === 0 ? !c.shown.free[k] : c.shown.free[k]));
    const changed = { ...c.study, misure: { ...c.study.misure, escluse: excluded },
      adattamento: { liberi, risultato: c.study.adattamento ? c.study.adattamento.risultato : [] } };
    assert.ok(saved.bytes.equals(desktopStudyBytes(changed, "misure-cambiate")), c.name + ":\n" + saved.bytes.toString("utf8").slice(0, 900));
    const fromPage = path.join(TMP, "misure-pagina.rlcstudio");
    fs.writeFileSync(fromPage, saved.bytes);
    const again = path.join(TMP, "misure-di-nuovo.rlcstudio");
    execFileSync(process.env.RLC_CIRCUIT, ["--studio", fromPage, "--salva-studio", again]);
    assert.ok(fs.readFileSync(again).equals(saved.bytes), c.name);
  }
  await page.close();
});

test("the page's file opened by the command line gives the results the page computes for it", async () => {
  const page = await openPage();
  const downloads = await downloadsOf(page);
  for (const study of [STUDIES[1], { ...STUDIES[0], fields: { R: "5", f: "53", C: "0,1" } }]) {
    await page.goto(PAGE);
    await page.evaluate(() => window.rlcPage.ready.then(() => true));
    await typeStudy(page, study);
    const saved = await downloads.next(() => page.click("#study-save"));
    const file = path.join(TMP, "from-page.rlcstudio");
    fs.writeFileSync(file, saved.bytes);
    const run = spawnSync(process.env.RLC_CIRCUIT, ["--studio", file, "--calcola"], { encoding: "utf8" });
    await runCommand(page, "#Command1");
    const fault = await page.evaluate(() => document.getElementById("fault").hidden ? null
      : document.getElementById("fault-text").textContent);
    if (fault === null) {
      assert.equal(run.status, 0, run.stderr);
      const texts = await page.evaluate(() => ["Label12", "Label9", "Label5"].map((id) => document.getElementById(id).textContent));
      assert.equal(run.stdout, `iserie di picco = ${texts[0]} A\nfris = ${texts[1]} Hz\nQris = ${texts[2]}\n`);
    } else {
      assert.notEqual(run.status, 0);
      assert.ok(run.stderr.includes(fault), run.stderr + " / " + fault);
    }
  }
  await page.close();
});

// Files the reader refuses: the command line's reason for each is the one the page gives.
const REFUSED = [
  { name: "damaged", bytes: Buffer.from('{\n  "formato": "rlcstudio",\n  "versione": "1.0",\n  "titolo": "tagl') },
  { name: "newer major version", bytes: Buffer.from('{"formato": "rlcstudio", "versione": "2.0", "titolo": "x"}') },
  { name: "not JSON", bytes: Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13]) },
  { name: "a field that is not text", bytes: Buffer.from('{"formato": "rlcstudio", "versione": "1.0", "campi": {"R": 25}}') },
  { name: "another program's JSON", bytes: Buffer.from('{"name": "circuit", "version": 1}') },
  { name: "empty", bytes: Buffer.alloc(0) },
  { name: "above 10 MB", bytes: Buffer.concat([Buffer.from('{"formato": "rlcstudio", "versione": "1.0", "note": "'),
    Buffer.alloc(10 * 1024 * 1024, 0x61), Buffer.from('"}')]) }
];

test("a refused file tells the reader's reason in the page's fault and changes nothing", async () => {
  const page = await openPage();
  // The title and notes written are not in a file: opening another asks first, and the test lets it go on.
  const questions = [];
  page.on("dialog", (dialog) => { questions.push(dialog.message()); dialog.accept(); });
  const before = { ...STUDIES[1] };
  await typeStudy(page, before);
  const shownBefore = await shownStudy(page);
  for (const c of REFUSED) {
    const file = path.join(TMP, "rifiutato.rlcstudio");
    fs.writeFileSync(file, c.bytes);
    const run = spawnSync(process.env.RLC_CIRCUIT, ["--studio", file, "--calcola"], { encoding: "utf8" });
    assert.equal(run.status, 2, c.name);
    const reason = /non si può leggere: (.*)\.\n/.exec(run.stderr)[1];
    await openFile(page, file);
    await page.waitForFunction(() => !document.getElementById("fault").hidden);
    assert.equal(await page.$eval("#fault-text", (e) => e.textContent),
      `Non si può aprire lo studio rifiutato.rlcstudio: ${reason}.`, c.name);
    assert.deepEqual(await shownStudy(page), shownBefore, c.name);
    await page.click("#fault-ok");
  }
  assert.equal(questions.length, REFUSED.length);
  assert.equal(questions[0], "Il titolo e le note scritti non sono stati salvati in uno studio. Aprire rifiutato.rlcstudio " +
    "perdendo le modifiche?");
  await page.close();
});

test("opening another study over unsaved changes asks first, and a no keeps the study as it is", async () => {
  const page = await openPage();
  const answers = [false, true];
  const questions = [];
  page.on("dialog", (dialog) => { questions.push(dialog.message()); if (answers.shift()) dialog.accept(); else dialog.dismiss(); });
  const file = path.join(TMP, "lezione.rlcstudio");
  fs.writeFileSync(file, desktopBytes(STUDIES[1]));
  await openFile(page, file);
  assert.deepEqual(questions, []);
  await setFields(page, { R: "47" });
  const other = path.join(TMP, "altra.rlcstudio");
  fs.writeFileSync(other, desktopBytes(STUDIES[3]));
  await openFile(page, other);
  assert.deepEqual(questions, ["Lo studio lezione è stato modificato. Aprire altra.rlcstudio perdendo le modifiche?"]);
  assert.equal((await shownStudy(page)).fields.R, "47");
  assert.equal(await page.evaluate(() => window.rlcPage.study().name()), "lezione");
  await openFile(page, other);
  assert.equal(questions.length, 2);
  assert.equal((await shownStudy(page)).title, "Due righe");
  assert.equal(await page.evaluate(() => window.rlcPage.study().name()), "altra");
  await page.close();
});

test("a study dropped on the page opens as one chosen with Apri studio, the title follows its changes, and Ctrl+S and Ctrl+O save and open", async () => {
  const page = await openPage();
  const bytes = desktopBytes(STUDIES[1]).toString("utf8");
  await page.evaluate((text) => {
    const data = new DataTransfer();
    data.items.add(new File([text], "trascinato.rlcstudio", { type: "" }));
    document.querySelector("main").dispatchEvent(new DragEvent("dragover", { dataTransfer: data, bubbles: true, cancelable: true }));
    document.querySelector("main").dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }));
  }, bytes);
  await page.waitForFunction(() => window.rlcPage.study().name() === "trascinato");
  assert.equal((await shownStudy(page)).fields.R, "4k7");
  assert.equal(await page.$eval("#Form1-title", (e) => e.textContent), CAPTION + " — trascinato");
  await setFields(page, { R: "47" });
  await page.waitForFunction((t) => document.title === t, {}, CAPTION + " — trascinato *");
  // Undone by hand, the study is its file again.
  await setFields(page, { R: "4k7" });
  await page.waitForFunction((t) => document.title === t, {}, CAPTION + " — trascinato");
  await page.evaluate(() => { const b = document.getElementById("sweep-points"); b.value = "51"; b.dispatchEvent(new Event("input")); });
  await page.waitForFunction((t) => document.title === t, {}, CAPTION + " — trascinato *");
  // Ctrl+S saves it, as in the main window, under its title; saved, it is named by that file.
  const downloads = await downloadsOf(page);
  const saved = await downloads.next(async () => {
    await page.focus("#Text2");
    await page.keyboard.down("Control");
    await page.keyboard.press("s");
    await page.keyboard.up("Control");
  });
  assert.equal(saved.name, "Lezione 3.rlcstudio");
  assert.equal(JSON.parse(saved.bytes.toString("utf8")).risonanza.punti, "51");
  await page.waitForFunction((t) => document.title === t, {}, CAPTION + " — Lezione 3");
  // Ctrl+O opens the file chooser "Apri studio..." opens: its file input, one file at a time. (The input's click is
  // watched rather than the browser's chooser, which a loaded machine's headless browser may not raise in time.)
  await page.evaluate(() => {
    const input = document.getElementById("study-file");
    window.studyFileClicks = 0;
    input.click = () => { window.studyFileClicks += 1; };
  });
  await page.keyboard.down("Control");
  await page.keyboard.press("o");
  await page.keyboard.up("Control");
  await page.waitForFunction(() => window.studyFileClicks === 1);
  assert.equal(await page.$eval("#study-file", (e) => e.multiple), false);
  await page.close();
});

test("with the automatic update on, opening a study computes as a change of the fields would", async () => {
  const page = await openPage();
  await page.click("#auto-update");
  const file = path.join(TMP, "automatico.rlcstudio");
  fs.writeFileSync(file, desktopBytes(STUDIES[1]));
  await openFile(page, file);
  await page.waitForFunction(() => document.getElementById("Label12").textContent !== "");
  const native = spawnSync(process.env.RLC_CIRCUIT, ["--studio", file, "--calcola"], { encoding: "utf8" }).stdout;
  assert.ok(native.startsWith("iserie di picco = " + await page.$eval("#Label12", (e) => e.textContent) + " A\n"));
  await page.close();
});

// Incompressible notes from a seeded generator, so that the link grows with them.
function randomNotes(n) {
  let seed = 12345, text = "";
  const letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 èàù";
  while (text.length < n) {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    text += letters[Math.floor(seed / 65536) % letters.length];
  }
  return text;
}

test("a study travels in the address as #studio= up to 8,000 characters, beyond which the file is offered", async () => {
  const page = await openPage();
  await typeStudy(page, { ...STUDIES[4], fields: { R: "33" } });
  await page.click("#study-link");
  await page.waitForFunction(() => !document.getElementById("study-link-line").hidden);
  const link = await page.$eval("#study-link-address", (e) => e.value);
  assert.ok(link.startsWith(PAGE + "#studio="), link);
  // The code is the file's bytes, deflated, in base64url.
  const code = link.slice(link.indexOf("#studio=") + 8);
  assert.match(code, /^[A-Za-z0-9_-]+$/);
  const bytes = zlib.inflateRawSync(Buffer.from(code, "base64url"));
  assert.ok(bytes.equals(desktopBytes({ ...STUDIES[4], fields: { R: "33" } })));

  const other = await openPage(link.slice(PAGE.length));
  assert.deepEqual(await shownStudy(other), { ...(await shownStudy(page)),
    heading: CAPTION + " — דוגמה למעגל", documentTitle: CAPTION + " — דוגמה למעגל" });
  assert.equal(await other.evaluate(() => location.hash.startsWith("#studio=")), true);
  assert.equal(await other.$eval("#address-status", (e) => e.hidden), true);
  // The fields given beside it are read over the study's.
  const over = await openPage(link.slice(PAGE.length) + "&R=47&calcola");
  assert.equal((await shownStudy(over)).fields.R, "47");
  await over.evaluate(() => window.rlcPage.settled());
  assert.notEqual(await over.$eval("#Label12", (e) => e.textContent), "");
  await over.close();
  await other.close();

  // The longest notes whose link fits, found by halving: one more character and the file is offered instead.
  const fits = async (n) => page.evaluate((notes) => {
    const s = window.rlcPage.study();
    document.getElementById("study-title-notes").click();
    document.getElementById("study-notes-text").value = notes;
    document.getElementById("study-notes-ok").click();
    return s.link().then((r) => ({ fits: r.fits, length: r.length, link: r.link }));
  }, randomNotes(n));
  let low = 0, high = 12000;
  assert.equal((await fits(low)).fits, true);
  assert.equal((await fits(high)).fits, false);
  while (high - low > 1) {
    const middle = (low + high) >> 1;
    if ((await fits(middle)).fits) low = middle; else high = middle;
  }
  const longest = await fits(low);
  assert.ok(longest.length <= 8000 && longest.length > 7990, String(longest.length));
  assert.ok((await fits(high)).length > 8000);
  await page.click("#study-link");
  await page.waitForFunction(() => !document.getElementById("study-link-long").hidden);
  assert.match(await page.$eval("#study-link-long-text", (e) => e.textContent),
    /^Lo studio non sta in un collegamento \(\d+ caratteri, al massimo 8000\): salvalo come file e passa il file\.$/);
  assert.equal(await page.$eval("#study-link-line", (e) => e.hidden), true);
  const downloads = await downloadsOf(page);
  const saved = await downloads.next(() => page.click("#study-link-save"));
  assert.equal(saved.name, "דוגמה למעגל.rlcstudio");
  assert.equal(JSON.parse(saved.bytes.toString("utf8")).note, randomNotes(high));

  const longestPage = await openPage(longest.link.slice(PAGE.length));
  assert.equal((await shownStudy(longestPage)).notes, randomNotes(low));
  await longestPage.close();
  await page.close();
});

// Links that do not open: not base64url, not deflate, and a deflated file the reader refuses.
const BAD_LINKS = [
  { name: "not base64url", code: "abc$%21", reason: "il testo dopo «#studio=» non è base64url" },
  { name: "not deflate", code: "AAAAAAAA", reason: "il collegamento è tagliato o danneggiato" },
  { name: "cut short", code: zlib.deflateRawSync(Buffer.from(JSON.stringify(FULL))).toString("base64url").slice(0, 40),
    reason: "il collegamento è tagliato o danneggiato" },
  { name: "newer major version", code: zlib.deflateRawSync(Buffer.from('{"formato":"rlcstudio","versione":"3.1"}')).toString("base64url"),
    reason: "lo studio è della versione 3.1, più recente di quella che questo programma legge (1.0): aggiornare il programma" }
];

test("a #studio= that does not open is told in a line at the top of the page, and the page starts as it would without it", async () => {
  for (const c of BAD_LINKS) {
    const page = await openPage("#studio=" + c.code);
    assert.equal(await page.$eval("#address-status", (e) => e.hidden ? "" : e.textContent),
      `Non si può aprire lo studio dell'indirizzo: ${c.reason}.`, c.name);
    const shown = await shownStudy(page);
    assert.deepEqual(shown.fields, DEFAULTS, c.name);
    assert.equal(shown.heading, CAPTION, c.name);
    // The address follows the fields again, as it does without a study.
    assert.equal(await page.evaluate(() => location.hash),
      "#" + ORDER.map((k) => `${k}=${encodeURIComponent(DEFAULTS[k])}`).join("&"), c.name);
    await page.close();
  }
});

test("the study's controls and its dialog are touch-sized on a phone, and the audit finds nothing serious in the dialog", async () => {
  const page = await openPage("", SCREENS[0]);
  await page.click("#study-link");
  await page.waitForFunction(() => !document.getElementById("study-link-line").hidden);
  await page.click("#study-title-notes");
  const found = await page.evaluate(() => {
    const controls = [...document.querySelectorAll("#study-bar input, #study-bar button, #study-notes input, #study-notes button, #study-notes textarea")]
      .filter((e) => e.offsetParent !== null);
    return {
      count: controls.length,
      small: controls.map((e) => [e.id, e.getBoundingClientRect()]).filter(([, r]) => r.width < 44 || r.height < 44)
        .map(([id, r]) => `${id} ${Math.round(r.width)}×${Math.round(r.height)}`),
      scrollWidth: document.documentElement.scrollWidth, innerWidth: window.innerWidth
    };
  });
  assert.ok(found.count >= 8, String(found.count));
  assert.deepEqual(found.small, []);
  assert.ok(found.scrollWidth <= found.innerWidth);
  await page.addScriptTag({ content: fs.readFileSync(require.resolve("axe-core"), "utf8") });
  const results = await page.evaluate(() => window.axe.run(document));
  const serious = results.violations.filter((v) => v.impact === "serious" || v.impact === "critical");
  assert.deepEqual(serious.map((v) => v.id + ": " + v.nodes.map((n) => n.target.join(" ")).join(", ")), []);
  if (SHOTS) await page.screenshot({ path: path.join(SHOTS, "study-dialog-phone.png") });
  // Escape closes the dialog and leaves the title as it was.
  await page.keyboard.press("Escape");
  assert.equal(await page.$eval("#study-notes", (e) => e.open), false);
  await page.close();
});
