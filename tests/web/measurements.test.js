// The "Misure" panel in Debian's chromium: the engine's test files read to the native reader's table, the fit equal
// to the native fit, the residuals' CSV equal to the program's, a refused file's message, "Usa questi valori", the
// fit's Annulla, the measured peaks on the resonance chart, and the panel at the three screen sizes.
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

const { SHOTS, DEFAULTS, ORDER, FIELD_IDS, ulps, probe, openPage, setFields, runCommand, SCREENS } = require("./support.js");

const RESONANCE_CURRENT = "f,I", RESONANCE_VOLTAGE = "f,VR", WAVEFORM_CURRENT = "t,I";

// The engine's table of readable and broken files (tests/engine/io/measurement_table_test.cpp), with the columns the
// panel has chosen when each is opened.
const FILES = [
  ["comma_point", "f [Hz],I [A]\n100,0.01\n159.2,0.25\n", RESONANCE_CURRENT],
  ["semicolon_decimal_comma", "f [kHz];VR [mV]\r\n0,1;12,5\r\n0,2;30\r\n", RESONANCE_CURRENT],
  ["spreadsheet_paste_tab", "f [Hz]\tVR [V]\tdVR [V]\n100\t1,5\t0,1\n200\t2,5\t0,1\n", RESONANCE_CURRENT],
  ["paste_without_header", "100\t0,5\n200\t0,75", RESONANCE_CURRENT],
  ["oscilloscope_preamble", "Model,DSO-X 1102G\nSample Interval,1.0E-06\nRecord Length,3\n\nt [ms],VR [mV]\n-0.001,-5.5\n" +
    "0,12\n0.001,20\n", RESONANCE_CURRENT],
  ["utf8_bom_and_blank_lines", "\xEF\xBB\xBFt [us],iserie [mA]\n\n1,2\n\n2,4\n\n", RESONANCE_CURRENT],
  ["micro_sign_and_uncertainty", "f [MHz],I [\xC2\xB5A],dI [nA]\n0.001,250,500\n", RESONANCE_CURRENT],
  ["quoted_decimal_commas", "\"f [Hz]\",\"VR [V]\"\n\"100\",\"1,25\"\n\"2e2\",\"3,5\"\n", RESONANCE_CURRENT],
  ["quoted_field_over_two_lines", "\"nota\",\"prima riga\nseconda, \"\"citata\"\"\"\nf,I\n50,1\n", RESONANCE_CURRENT],
  ["names_without_units_and_parentheses", "freq (Hz),V (mV)\n+1e3,-2.5E1\n", RESONANCE_CURRENT],
  ["header_wins_over_choice", "t [s],I [A]\n0,1\n", RESONANCE_VOLTAGE],
  ["trailing_empty_field", "f [Hz];I [A];\n10;1;\n20;2;\n", RESONANCE_CURRENT],
  ["crlf_and_spaces", "f [Hz] , I [A]\r\n 10 , 1 \r\n", RESONANCE_CURRENT],
  ["waveform_chosen_without_header", "0\t0,5\n0,001\t0,75\n", WAVEFORM_CURRENT],
  // Broken ones.
  ["number_with_two_commas", "f [Hz];I [A]\n" + "\n".repeat(12) + "100;0,5\n200;1,2,3\n", RESONANCE_CURRENT],
  ["word_in_data", "f,I\n1,2\nabc,3\n", RESONANCE_CURRENT],
  ["short_row", "f,I\n1,2\n3\n", RESONANCE_CURRENT],
  ["empty_value", "f;I\n1;\n", RESONANCE_CURRENT],
  ["empty_file", "", RESONANCE_CURRENT],
  ["binary_file", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR", RESONANCE_CURRENT],
  ["nul_bytes", "f,I\n1,2\0", RESONANCE_CURRENT],
  ["header_only", "f [Hz],I [A]\n", RESONANCE_CURRENT],
  ["wrong_unit", "f [kV],I [A]\n1,2\n", RESONANCE_CURRENT],
  ["unknown_second_column", "t [s],CH1 [V]\n1,2\n", RESONANCE_CURRENT],
  ["unclosed_quote", "f,I\n1,\"2\n", RESONANCE_CURRENT],
  ["zero_frequency", "f,I\n0,1\n", RESONANCE_CURRENT],
  ["negative_uncertainty", "f,I,dI\n1,1,-0.1\n", RESONANCE_CURRENT],
  ["infinity_is_no_number", "t,I\n1,inf\n", RESONANCE_CURRENT]
];

// The strings above hold bytes, one a character.
const bytesOf = (text) => Buffer.from(text, "latin1");
const hexOf = (text) => bytesOf(text).toString("hex");
const fromHex = (h) => Buffer.from(h, "hex").readDoubleBE(0);

// A seeded noise in [-1, 1), the same on every run.
function noise(seed) {
  let s = BigInt(seed);
  return () => {
    s = (s * 6364136223846793005n + 1442695040888963407n) & 0xffffffffffffffffn;
    return Number(s >> 11n) / 2 ** 52 - 1;
  };
}

// The measured circuit: the defaults with R = 33 ohm and C = 11 µF.
const MEASURED = { ...DEFAULTS, R: "33", C: "11u" };

// A resonance table as a spreadsheet in Italian saves it: VR and dVR in mV across 4.7 ohm, 2 % noise, each dVR 2 %.
async function resonanceFile(page) {
  const peaks = await page.evaluate((texts) => {
    const engine = window.rlcPage.engine();
    const out = [];
    for (let i = 0; i < 25; ++i) {
      const f = 40 * Math.pow(15, i / 24);
      out.push([f, engine.exactPeak({ ...texts, f: String(f) }).value]);
    }
    return out;
  }, MEASURED);
  const next = noise(7);
  let text = "f [Hz];VR [mV];dVR [mV]\n";
  for (const [f, i] of peaks) {
    const vr = 4.7 * i * 1000 * (1 + 0.02 * next());
    text += [f.toPrecision(6), vr.toPrecision(6), (0.02 * vr).toPrecision(3)].join(";").replace(/\./g, ",") + "\n";
  }
  return text;
}

// Two periods of the current at f = 159 Hz without a header, 200 samples with 1 mA of noise.
async function waveformFile(page) {
  const samples = await page.evaluate((texts) => window.rlcPage.engine().exactSamples(texts).iserie, { ...MEASURED, N: "100" });
  const next = noise(11);
  const period = 1 / 159;
  let text = "";
  for (let k = 0; k < 200; ++k) {
    const t = (k * period) / 100;
    text += t.toPrecision(8) + "\t" + (samples[k % 100] + 0.001 * next()).toPrecision(6) + "\n";
  }
  return text;
}

// The page's panel as a student sets it: the fields, the columns, the free values, the measuring resistor.
async function choose(page, { columns, free, resistor }) {
  await page.evaluate((columns, free, resistor) => {
    const [kind, quantity] = columns.split(",");
    const set = (id, value) => {
      const e = document.getElementById(id);
      e.value = value;
      e.dispatchEvent(new Event("change", { bubbles: true }));
    };
    set("meas-kind", kind);
    set("meas-quantity", quantity);
    if (free) for (const p of ["E", "R", "L", "C"]) document.getElementById("meas-free-" + p).checked = free.includes(p);
    if (resistor !== undefined) {
      const r = document.getElementById("meas-resistor");
      r.value = resistor;
      r.dispatchEvent(new Event("input", { bubbles: true }));
    }
  }, columns, free || null, resistor);
}

// "Adatta" through the panel, its typed arrays as arrays for the comparison.
async function fitInPage(page) {
  return page.evaluate(async () => {
    const r = await window.rlcPage.measurements().fit();
    return r && r.ok ? { ...r, model: Array.from(r.model), residuals: Array.from(r.residuals) } : r;
  });
}

async function load(page, text) {
  return page.evaluate((bytes) => window.rlcPage.measurements().loadBytes(new Uint8Array(bytes)), [...bytesOf(text)]);
}

test("the engine's test files are read by the page to the native reader's table, and a refused one says where and why", async () => {
  const page = await openPage();
  const expected = probe(FILES.map(([, text, columns]) => "table " + hexOf(text) + "\t" + columns));
  for (let k = 0; k < FILES.length; ++k) {
    const [name, text, columns] = FILES[k];
    await choose(page, { columns });
    const before = await page.evaluate(() => document.querySelector("#meas-table tbody").innerHTML);
    const loaded = await load(page, text);
    const got = await page.evaluate(() => {
      const hex = (v) => {
        const d = new DataView(new ArrayBuffer(8));
        d.setFloat64(0, v);
        return d.getBigUint64(0).toString(16).padStart(16, "0");
      };
      const t = window.rlcPage.measurements().table();
      return {
        message: document.getElementById("meas-message").hidden ? null : document.getElementById("meas-message").textContent,
        table: t && { columns: t.columns, fromHeader: t.fromHeader, x: Array.from(t.x, hex), y: Array.from(t.y, hex),
          uncertainty: t.uncertainty ? Array.from(t.uncertainty, hex) : [], lines: Array.from(t.lines) },
        rows: [...document.querySelectorAll("#meas-table tbody tr")].map((tr) => [...tr.cells].slice(1).map((c) => c.textContent)),
        heads: [...document.querySelectorAll("#meas-table thead th")].map((th) => th.textContent),
        body: document.querySelector("#meas-table tbody").innerHTML,
        chosen: document.getElementById("meas-kind").value + "," + document.getElementById("meas-quantity").value
      };
    });
    const native = expected[k];
    if (native.ok) {
      assert.equal(loaded, true, name);
      assert.equal(got.message, null, name);
      assert.deepEqual(got.table, {
        columns: (native.waveform ? "t," : "f,") + (native.voltage ? "VR" : "I"), fromHeader: Boolean(native.fromHeader),
        x: native.x, y: native.y, uncertainty: native.uncertainty, lines: native.lines
      }, name);
      // The columns a header names are chosen, and the cells are the shortest texts of the values read.
      assert.equal(got.chosen, got.table.columns, name);
      assert.equal(got.heads[0], "usa");
      assert.deepEqual(got.heads.slice(1), native.waveform ? ["t [s]", native.voltage ? "VR [V]" : "I [A]", native.voltage ? "dVR [V]" : "dI [A]"]
        : ["f [Hz]", native.voltage ? "VR [V]" : "I [A]", native.voltage ? "dVR [V]" : "dI [A]"], name);
      got.rows.forEach((cells, i) => {
        assert.equal(Number(cells[0]), fromHex(native.x[i]), name);
        assert.equal(Number(cells[1]), fromHex(native.y[i]), name);
      });
    } else {
      // The window's message, and the table as it was.
      assert.equal(loaded, false, name);
      assert.equal(got.message, "Le misure non si leggono: " + native.message + ".", name);
      assert.equal(got.body, before, name);
    }
  }
  await page.close();
});

test("a file comes in by the file input and by drag and drop, and a file too large is refused unread", async () => {
  const page = await openPage();
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "rlc-misure-"));
  const file = path.join(dir, "misure.csv");
  fs.writeFileSync(file, "f [Hz],I [A]\n100,0.01\n159.2,0.25\n");
  const input = await page.$("#meas-file");
  await input.uploadFile(file);
  await page.waitForFunction(() => document.querySelectorAll("#meas-table tbody tr").length === 2);
  const dropped = await page.evaluate(() => {
    const data = new DataTransfer();
    data.items.add(new File(["t [ms],VR [mV]\n0,1\n0.5,2\n1,3\n"], "onda.csv", { type: "text/csv" }));
    document.getElementById("meas-table").dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }));
    return new Promise((resolve) => {
      const wait = () => (document.querySelectorAll("#meas-table tbody tr").length === 3 ? resolve({
        chosen: document.getElementById("meas-kind").value + "," + document.getElementById("meas-quantity").value,
        first: [...document.querySelector("#meas-table tbody tr").cells].slice(1, 3).map((c) => c.textContent)
      }) : setTimeout(wait, 20));
      wait();
    });
  });
  assert.deepEqual(dropped, { chosen: "t,VR", first: ["0", "0.001"] });
  const large = await page.evaluate(() => window.rlcPage.engine().measurementsFileTooLarge(64 * 1024 * 1024 + 1, "grande.csv"));
  assert.equal(large, "Il file grande.csv è troppo grande per una tabella di misure.");
  assert.equal(await page.evaluate(() => window.rlcPage.engine().measurementsFileTooLarge(1000, "piccolo.csv")), null);
  fs.rmSync(dir, { recursive: true });
  await page.close();
});

test("a table pasted from a spreadsheet is read as a file is, and Salva come CSV writes the window's CSV", async () => {
  const page = await openPage();
  const text = "f [Hz]\tVR [V]\tdVR [V]\n100\t1,5\t0,1\n200\t2,5\t0,1\n";
  await page.focus("#meas-table-box");
  await page.evaluate((text) => {
    const data = new DataTransfer();
    data.setData("text/plain", text);
    document.getElementById("meas-table-box").dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
  }, text);
  await page.waitForFunction(() => document.querySelectorAll("#meas-table tbody tr").length === 2);
  const [csv] = probe(["table-csv " + hexOf(text) + "\t-"]);
  assert.equal(await page.evaluate(() => window.rlcPage.measurements().tableCsv()), csv);
  assert.equal(await page.$eval("#meas-save", (b) => b.disabled), false);
  // A paste into the measuring resistor's field is the field's own.
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.setData("text/plain", "abc");
    document.getElementById("meas-resistor").dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
  });
  assert.equal(await page.evaluate(() => document.querySelectorAll("#meas-table tbody tr").length), 2);
  await page.close();
});

// The native fit's values and uncertainties against the page's. The browser's exp and cos are not the C library's,
// and Levenberg–Marquardt stops where its steps fall below a tolerance, so a difference of a few ulps in the model
// moves the optimum found by up to FIT_RELATIVE of each value: far below its uncertainty. The texts are the same.
const FIT_RELATIVE = 1e-8;
const worst = { values: 0, model: 0 };
function relative(a, b) { return a === b ? 0 : Math.abs(a - b) / Math.max(Math.abs(a), Math.abs(b)); }
function compareFit(web, native, what) {
  assert.equal(web.ok, true, what + ": " + web.message);
  assert.equal(native.ok, true, what);
  const near = (a, b, label, kind) => {
    const r = relative(a, fromHex(b));
    worst[kind || "values"] = Math.max(worst[kind || "values"], r);
    assert.ok(r <= FIT_RELATIVE, `${what}, ${label}: ${a} against ${fromHex(b)}, ${r} apart`);
  };
  native.values.forEach((v, k) => {
    if (v === null) return assert.equal(web.values[k], null, what);
    near(web.values[k].value, v[0], "value " + k);
    near(web.values[k].uncertainty, v[1], "uncertainty " + k);
  });
  if (native.shift) {
    near(web.shift.value, native.shift[0], "shift");
    near(web.shift.uncertainty, native.shift[1], "shift's uncertainty");
  }
  near(web.fris.value, native.fris[0], "fris");
  near(web.fris.uncertainty, native.fris[1], "fris's uncertainty");
  near(web.Qris.value, native.Qris[0], "Qris");
  near(web.Qris.uncertainty, native.Qris[1], "Qris's uncertainty");
  near(web.chi2, native.chi2, "chi2");
  web.model.forEach((m, i) => near(m, native.model[i], "model " + i, "model"));
  assert.deepEqual(web.lines, native.lines, what);
}

// The page's CSV against the program's: the same header, rows and cells byte for byte, but for the model and the
// residual, which follow the optimum found (within FIT_RELATIVE of the model).
function compareResidualsCsv(web, program, what) {
  const rows = (text) => text.split("\r\n").map((row) => row.split(","));
  const w = rows(web), p = rows(program);
  assert.deepEqual(w[0], p[0], what);
  assert.equal(w.length, p.length, what);
  const model = p[0].indexOf(p[0].find((h) => h.startsWith("modello")));
  for (let k = 1; k < p.length; ++k) {
    if (p[k].length === 1) { assert.deepEqual(w[k], p[k]); continue; }
    const cells = (row) => row.filter((_, i) => i !== model && i !== model + 1);
    assert.deepEqual(cells(w[k]), cells(p[k]), what + ", row " + k);
    const m = Number(p[k][model]);
    worst.csv = Math.max(worst.csv || 0, relative(Number(w[k][model]), m));
    assert.ok(relative(Number(w[k][model]), m) <= FIT_RELATIVE, `${what}, row ${k}: ${w[k][model]} against ${p[k][model]}`);
    assert.ok(Math.abs(Number(w[k][model + 1]) - Number(p[k][model + 1])) <= FIT_RELATIVE * Math.abs(m), what + ", row " + k);
  }
}

test("the fit in the page is the native fit, its residuals' CSV the program's, and Usa questi valori writes 6 digits", async () => {
  const page = await openPage();
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "rlc-adatta-"));
  const cases = [
    { name: "resonance table, R and C across 4.7 ohm", text: await resonanceFile(page), columns: RESONANCE_VOLTAGE,
      free: "R,C", resistor: "4.7" },
    { name: "waveform without a header, R and the shift", text: await waveformFile(page), columns: WAVEFORM_CURRENT,
      free: "R", resistor: "25" }
  ];
  const maxUlps = [];
  for (const c of cases) {
    await setFields(page, DEFAULTS);
    await choose(page, { columns: c.columns, free: c.free.split(",") });
    assert.equal(await load(page, c.text), true, c.name);
    await choose(page, { columns: c.columns, resistor: c.resistor });
    const web = await fitInPage(page);
    const [native] = probe(["fit " + [hexOf(c.text), c.columns, c.free, c.resistor, "1", "0", "-"].join("\t") + "\t" +
      ORDER.map((k) => DEFAULTS[k]).join("\t")]);
    compareFit(web, native, c.name);
    maxUlps.push(Math.max(...web.model.map((m, i) => ulps(m, fromHex(native.model[i])))));
    // The window's lines in the panel.
    assert.equal(await page.$eval("#meas-results", (e) => e.textContent), native.lines.join("\n"), c.name);
    // The program's --csv after --adatta, byte for byte.
    const file = path.join(dir, "misure.csv");
    fs.writeFileSync(file, bytesOf(c.text));
    const args = ["--misure", file, "--adatta", c.free, "--r-misura", c.resistor, "--csv", "-"];
    if (c.columns === WAVEFORM_CURRENT) args.push("--colonne", c.columns);
    const csv = execFileSync(process.env.RLC_CIRCUIT, args.concat(ORDER.map((k) => k + "=" + DEFAULTS[k])),
      { env: { ...process.env, QT_QPA_PLATFORM: "offscreen" }, stdio: ["ignore", "pipe", "ignore"] }).toString("utf8");
    compareResidualsCsv(await page.evaluate(() => window.rlcPage.measurements().residualsCsv()), csv, c.name);
    // "Usa questi valori": each free value into its field with at most 6 significant digits.
    await page.click("#meas-use");
    const fields = await page.evaluate((ids) => Object.fromEntries(Object.entries(ids).map(([k, id]) => [k, document.getElementById(id).value])), FIELD_IDS);
    for (const p of c.free.split(",")) {
      assert.equal(fields[p], web.fieldTexts[p], c.name);
      assert.match(fields[p], /^-?\d+(\.\d+)?[a-zA-Zµ]*$/, c.name);
      assert.ok(fields[p].replace(/[^0-9]/g, "").replace(/^0+/, "").length <= 6, fields[p]);
      const read = await page.evaluate((t) => window.rlcPage.engine().parseNumber(t, "R").value, fields[p]);
      const fitted = web.values[["E", "R", "L", "C"].indexOf(p)].value;
      assert.ok(Math.abs(read - fitted) <= 5e-6 * Math.abs(fitted), `${fields[p]} for ${fitted}`);
    }
  }
  console.log("# the page's fit against the native one, largest relative difference: values " + worst.values +
    ", model " + worst.model + ", CSV's model " + worst.csv + "; largest model difference " + maxUlps.join(", ") + " ulps");
  fs.rmSync(dir, { recursive: true });
  await page.close();
});

test("a point left out of the fit is fitted as natively left out, and a fit that cannot fix a value says so", async () => {
  const page = await openPage();
  const text = await resonanceFile(page);
  await choose(page, { columns: RESONANCE_VOLTAGE, free: ["R", "C"] });
  await load(page, text);
  await choose(page, { columns: RESONANCE_VOLTAGE, resistor: "4.7" });
  await page.click("#meas-table tbody tr:nth-child(4) input[type=checkbox]");
  const web = await fitInPage(page);
  const [native] = probe(["fit " + [hexOf(text), RESONANCE_VOLTAGE, "R,C", "4.7", "1", "0", "3"].join("\t") + "\t" +
    ORDER.map((k) => DEFAULTS[k]).join("\t")]);
  compareFit(web, native, "row 4 left out");
  assert.match(await page.evaluate(() => window.rlcPage.measurements().residualsCsv().split("\r\n")[4]), /,0$/);
  // All at one frequency: the window's reason, and nothing to use or export.
  await choose(page, { columns: RESONANCE_CURRENT, free: ["R", "C"] });
  await load(page, "f,I\n100,0.1\n100,0.11\n100,0.1\n");
  const failed = await fitInPage(page);
  const [nativeFailure] = probe(["fit " + [hexOf("f,I\n100,0.1\n100,0.11\n100,0.1\n"), "-", "R,C", "25", "1", "0", "-"].join("\t") +
    "\t" + ORDER.map((k) => DEFAULTS[k]).join("\t")]);
  assert.equal(failed.message, "L'adattamento non riesce: " + nativeFailure.message + ".");
  assert.deepEqual(await page.evaluate(() => [document.getElementById("meas-results").textContent,
    document.getElementById("meas-use").disabled, document.getElementById("meas-export").disabled]),
  [failed.message, true, true]);
  await page.close();
});

test("the fit runs in a worker: the page answers meanwhile, and Annulla stops it leaving nothing to use", async () => {
  const page = await openPage();
  // A long waveform, 10,000 samples with R, L, C and the shift free, lasts long enough to be cancelled.
  await choose(page, { columns: WAVEFORM_CURRENT, free: ["R", "L", "C"] });
  const loaded = await page.evaluate(async (texts) => {
    const samples = window.rlcPage.engine().exactSamples(texts).iserie;
    const rows = ["t [s],I [A]"];
    for (let k = 0; k < 10000; ++k) rows.push(((k / 1000) / 159).toPrecision(10) + "," + (samples[k % 1000] * (1 + 1e-3 * Math.sin(k))).toPrecision(6));
    const t0 = performance.now();
    const ok = await window.rlcPage.measurements().loadBytes(new TextEncoder().encode(rows.join("\n")));
    return { ok, milliseconds: performance.now() - t0, rows: document.querySelectorAll("#meas-table tbody tr").length };
  }, { ...MEASURED, N: "1000" });
  assert.deepEqual({ ...loaded, milliseconds: 0 }, { ok: true, milliseconds: 0, rows: 10000 });
  console.log("# 10,000 rows read and shown in " + Math.round(loaded.milliseconds) + " ms");
  const seen = await page.evaluate(() => new Promise((resolve) => {
    const m = window.rlcPage.measurements();
    const fit = m.fit();
    const answered = [];
    const tick = () => {
      answered.push(performance.now());
      if (!document.getElementById("meas-progress").hidden) {
        document.getElementById("meas-cancel").click();
        fit.then((r) => resolve({ result: r, running: m.running(), answered: answered.length, text: document.getElementById("meas-results").textContent,
          use: document.getElementById("meas-use").disabled, progress: document.getElementById("meas-progress").hidden }));
        return;
      }
      if (!m.running()) return fit.then(() => resolve({ finishedTooSoon: true }));
      setTimeout(tick, 10);
    };
    tick();
  }));
  assert.equal(seen.finishedTooSoon, undefined, "the fit ended before its progress showed");
  // The page ran its own timers while the fit ran (a fit on the page's thread would have ended before any of them, and
  // before its progress showed); how many depends on the machine's load, so only that it answered is asked.
  assert.ok(seen.answered >= 2, `the page answered ${seen.answered} times while the fit ran`);
  assert.deepEqual({ ...seen, answered: 0 }, { result: null, running: false, answered: 0, text: "", use: true, progress: true });
  // A fit after Annulla runs in a new worker.
  await load(page, "t [s],I [A]\n0,0.1\n0.001,0.2\n0.002,0.1\n0.003,-0.1\n0.004,-0.2\n");
  await choose(page, { columns: WAVEFORM_CURRENT, free: ["R"] });
  const again = await fitInPage(page);
  assert.equal(typeof again.ok, "boolean");
  await page.close();
});

test("the resonance table's points are drawn on the resonance chart as peak currents, a point left out hollow", async () => {
  const page = await openPage();
  await choose(page, { columns: RESONANCE_VOLTAGE });
  await load(page, await resonanceFile(page));
  await choose(page, { columns: RESONANCE_VOLTAGE, resistor: "4.7" });
  await page.evaluate(() => window.rlcPage.runSweep(2));
  const green = () => page.evaluate(() => {
    const c = document.getElementById("sweep-canvas");
    const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    let n = 0;
    for (let i = 0; i < d.length; i += 4) if (d[i] === 0 && d[i + 1] === 140 && d[i + 2] === 0) ++n;
    return n;
  });
  const peaks = await page.evaluate(() => window.rlcPage.measurements().peaks());
  assert.equal(peaks.length, 25);
  // VR [mV] across 4.7 ohm as a current, and its uncertainty likewise.
  const first = await page.evaluate(() => window.rlcPage.measurements().table());
  assert.equal(peaks[0].i, first.y[0] / 4.7);
  assert.equal(peaks[0].di, first.uncertainty[0] / 4.7);
  const filled = await green();
  assert.ok(filled > 25 * 30, `${filled} green pixels`);
  await page.click("#meas-table tbody tr:nth-child(10) input[type=checkbox]");
  assert.equal((await page.evaluate(() => window.rlcPage.measurements().peaks()))[9].included, false);
  assert.ok(await green() < filled, "a point left out is drawn hollow");
  // The probe ×10 multiplies what was read.
  await page.select("#meas-probe", "10");
  assert.equal((await page.evaluate(() => window.rlcPage.measurements().peaks()))[0].i, first.y[0] * 10 / 4.7);
  if (SHOTS) await page.screenshot({ path: path.join(SHOTS, "measurements-curve.png"), fullPage: true });
  await page.close();
});

test("after a waveform's fit its samples are drawn over the steady-state graph, shifted, and a zoomed view leaves them out", async () => {
  const page = await openPage();
  await setFields(page, DEFAULTS);
  await choose(page, { columns: WAVEFORM_CURRENT, free: ["R"] });
  await load(page, await waveformFile(page));
  const fitted = await fitInPage(page);
  assert.equal(fitted.ok, true);
  await runCommand(page, "#Command2");
  const green = () => page.evaluate(() => {
    const c = document.getElementById("plot-canvas");
    const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    let n = 0;
    for (let i = 0; i < d.length; i += 4) if (d[i] === 0 && d[i + 1] === 140 && d[i + 2] === 0) ++n;
    return n;
  });
  const shown = await green();
  // 200 samples, two periods of the ten slots, each a 3 × 3 dot (some overlapping).
  assert.ok(shown > 200 && shown <= 200 * 9, `${shown} green pixels`);
  const note = await page.$eval("#meas-waveform-note", (e) => e.textContent);
  const shift = /^sfasamento = (\S+) ±/.exec(fitted.lines.find((l) => l.startsWith("sfasamento")))[1];
  assert.equal(note, "Punti verdi: la forma d'onda misurata, spostata di " + shift +
    " s per allinearla al regime del circuito, sulla stessa scala della curva rossa.");
  // The first sample, at t = 0 shifted by s, stands s into its period in the first slot, on the red trace's scale.
  const first = await page.evaluate(() => {
    const m = window.rlcPage.measurements(), w = m.waveform(), d = window.rlcPage.drawn();
    const p = window.rlcPage.engine().measuredWaveformPixels(d.description.parameters, d.slotPeaks[0], w.t, w.i, w.shift,
      window.rlcPage.drawing.geometry);
    const user = window.rlcPage.engine().pixelToUser(p[0], p[1], window.rlcPage.drawing.geometry);
    return { user, shift: w.shift, i: w.i[0], peak: d.slotPeaks[0], f: d.description.parameters.f, NP: d.description.parameters.NP };
  });
  const x = Array.isArray(first.user) ? first.user[0] : first.user.x, y = Array.isArray(first.user) ? first.user[1] : first.user.y;
  const into = first.shift * first.f - Math.floor(first.shift * first.f); // the part of a period s moves it on
  assert.ok(Math.abs(x - into * 100 / first.NP) < 0.2, `x ${x} for s = ${first.shift}`);
  assert.ok(Math.abs(y - (50 + 40 * first.i / first.peak)) < 0.2, `y ${y}`);
  if (SHOTS) await (await page.$("#Form2")).screenshot({ path: path.join(SHOTS, "measurements-waveform.png") });
  // Zoomed, none.
  await page.evaluate(() => window.rlcPage.setView({ left: 10, right: 30 }));
  await page.waitForFunction(() => window.rlcPage.view() !== null);
  assert.equal(await green(), 0);
  await page.close();
});

test("with a table and a fit, the panel fits a phone, a tablet and a laptop, touch-sized, and the audit finds nothing serious", async () => {
  for (const screen of SCREENS) {
    const page = await openPage("", screen);
    await choose(page, { columns: RESONANCE_VOLTAGE, free: ["R", "C"] });
    await load(page, await resonanceFile(page));
    await choose(page, { columns: RESONANCE_VOLTAGE, resistor: "4.7" });
    await fitInPage(page);
    const found = await page.evaluate(() => {
      const panel = document.getElementById("Measurements");
      const controls = [...panel.querySelectorAll("input, button, select, [tabindex]")].filter((e) => e.offsetParent !== null);
      const small = controls.map((e) => [e.id || e.getAttribute("aria-label") || e.tagName, e.getBoundingClientRect()])
        .filter(([, r]) => r.width < 44 || r.height < 44).map(([id, r]) => `${id} ${Math.round(r.width)}×${Math.round(r.height)}`);
      return { scrollWidth: document.documentElement.scrollWidth, innerWidth: window.innerWidth, small,
        outside: controls.filter((e) => { const r = e.getBoundingClientRect(); return r.left < 0 || r.right > window.innerWidth; })
          .map((e) => e.id) };
    });
    assert.ok(found.scrollWidth <= found.innerWidth, `${screen.name}: ${found.scrollWidth} pixels wide in ${found.innerWidth}`);
    assert.deepEqual(found.outside, [], screen.name);
    if (screen.hasTouch) assert.deepEqual(found.small, [], screen.name);
    await page.addScriptTag({ content: fs.readFileSync(require.resolve("axe-core"), "utf8") });
    const results = await page.evaluate(() => window.axe.run(document.getElementById("Measurements")));
    const serious = results.violations.filter((v) => v.impact === "serious" || v.impact === "critical");
    assert.deepEqual(serious.map((v) => v.id + ": " + v.nodes.map((n) => n.target.join(" ")).join(", ")), [], screen.name);
    if (SHOTS) {
      await page.$eval("#Measurements", (e) => e.scrollIntoView());
      await page.screenshot({ path: path.join(SHOTS, `measurements-${screen.name}.png`) });
    }
    await page.close();
  }
});
