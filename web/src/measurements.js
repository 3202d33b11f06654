// The "Misure" panel: a measurements file opened or dropped, read by the engine into the window's table, the circuit
// fitted to it in a Web Worker with progress and Annulla, its result and residuals, "Usa questi valori", the
// residuals' CSV and the points the resonance chart draws. Every text and number comes from the engine.
import { BUNDLE_URL } from "./bundle_url.js";

const PROGRESS_DELAY_MS = 300; // a fit shorter than this shows no progress, as the window's
export const MEASURED = "#008c00"; // the measured points' green, on the curve and on the plot

/// Starts the panel. `hooks`: engine(), texts() (the fields' texts), fieldText(name), writeField(name, text),
/// redrawCurve(), redrawPlot() and download(name, blob). Returns what the page and its tests reach the panel through.
export function Start(hooks) {
  const $ = (id) => document.getElementById(id);
  const engine = hooks.engine;
  let table = null;   // the table read: { columns, x, y, uncertainty, cells }
  let result = null;  // the last fit's result, for "Usa questi valori" and the CSV
  let fitted = null;  // the measurements the result is for
  let worker = null, running = null, jobs = 0;

  function columns() { return $("meas-kind").value + "," + $("meas-quantity").value; }
  let use = new Uint8Array(0); // a point's check box, 1 where it is fitted
  function included() { return use; }
  function job() {
    return {
      columns: columns(), x: table ? table.x : [], y: table ? table.y : [],
      uncertainty: table ? table.uncertainty : null, included: included().slice(),
      free: ["E", "R", "L", "C"].map((p) => ($("meas-free-" + p).checked ? 1 : 0)),
      measuringResistor: $("meas-resistor").value, probe: $("meas-probe").value === "10" ? 10 : 1,
      reading: Number($("meas-reading").value)
    };
  }
  function say(text) {
    const line = $("meas-message");
    line.textContent = text;
    line.hidden = !text;
  }

  // The table's head: "usa" and the engine's titles of the columns chosen or read.
  function buildHead(titles) {
    const row = $("meas-table").tHead.rows[0];
    for (let k = 0; k < 3; ++k) row.cells[k + 1].textContent = titles[k];
  }
  // The rows as one piece of markup, so that an oscilloscope's 100,000 samples are shown at once; the check boxes
  // are heard by the table's body.
  function fill(read) {
    const rows = read.cells.split("\n");
    rows.pop();
    use = new Uint8Array(rows.length).fill(1);
    const html = rows.map((row, i) => {
      const cells = row.split("\t");
      while (cells.length < 3) cells.push("");
      return '<tr><td><input type="checkbox" checked data-row="' + i + '" aria-label="usa la riga ' + (i + 1) + '"></td><td>' +
        cells.join("</td><td>") + "</td></tr>";
    });
    $("meas-table").tBodies[0].innerHTML = html.join("");
  }
  function setColumnsChosen(text) {
    const [kind, quantity] = text.split(",");
    $("meas-kind").value = kind;
    $("meas-quantity").value = quantity;
    $("meas-reading").disabled = kind !== "f";
  }

  /// Reads the bytes of a file as "Apri..." does, in the worker (a long file takes a while there, as the page's C
  /// library reads numbers slowly); resolves false, with the window's message, where they cannot be read.
  function loadBytes(bytes, name) {
    const tooLarge = engine().measurementsFileTooLarge(bytes.length, name || "");
    if (tooLarge !== null) {
      say(tooLarge);
      return Promise.resolve(false);
    }
    if (running) return Promise.resolve(false); // the worker is fitting: a table read now would not be the one fitted
    return post({ read: { bytes, columns: columns() } }).then((m) => {
      const read = m.readDone;
      if (!read.ok) {
        say(read.message);
        return false;
      }
      say("");
      table = read;
      if (read.fromHeader) setColumnsChosen(read.columns);
      buildHead(read.titles);
      fill(read);
      $("meas-resistor").value = hooks.fieldText("R");
      $("meas-save").disabled = false;
      forgetResult();
      pointsChanged();
      return true;
    });
  }
  /// Shows a study's table as the window does on opening it: `kind` "f" or "t", `quantity` "I" or "VR", its rows of
  /// text cells as they were written (read by the engine for the points), `excluded` the rows not fitted, and the
  /// result's `lines` as a text; computes nothing. Rows that cannot be read leave the table empty, with the message.
  function showStudy(kind, quantity, rows, excluded, lines) {
    if (running) cancel();
    setColumnsChosen(kind + "," + quantity);
    forgetResult();
    table = null;
    $("meas-table").tBodies[0].innerHTML = "";
    buildHead(engine().measurementColumnTitles(columns()));
    $("meas-save").disabled = true;
    say("");
    if (rows.length > 0) {
      const read = engine().readMeasurements(new TextEncoder().encode(rows.map((r) => r.join("\t")).join("\n") + "\n"), columns());
      if (read.ok && read.x.length === rows.length) {
        table = read;
        fill({ cells: rows.map((r) => r.join("\t")).join("\n") + "\n" });
        excluded.forEach((e, i) => {
          if (!e || i >= use.length) return;
          use[i] = 0;
          $("meas-table").tBodies[0].rows[i].cells[0].firstChild.checked = false;
        });
        $("meas-save").disabled = false;
      } else if (!read.ok) say(read.message);
    }
    $("meas-results").textContent = lines;
    pointsChanged();
  }
  /// The rows shown, each its cells' texts, and whether each is left out of the fit.
  function shownRows() {
    return Array.from($("meas-table").tBodies[0].rows, (row) => ({
      cells: Array.from(row.cells).slice(1).map((c) => c.textContent), excluded: !row.cells[0].firstChild.checked
    }));
  }
  function loadFile(file) {
    return file.arrayBuffer().then((buffer) => loadBytes(new Uint8Array(buffer), file.name));
  }
  // A job for the worker: resolves with its last message; `onProgress`(m) hears the others.
  function post(message, onProgress) {
    const id = ++jobs;
    if (!worker) worker = new Worker(BUNDLE_URL);
    return new Promise((resolve) => {
      worker.onmessage = (event) => {
        const m = event.data;
        if (m.id !== id) return;
        if (m.fitProgress !== undefined) return onProgress && onProgress(m);
        resolve(m);
      };
      worker.onerror = (e) => resolve({ readDone: { ok: false, message: String(e.message || e) },
        fitDone: { ok: false, message: String(e.message || e) } });
      worker.postMessage({ id, ...message });
    });
  }

  // After a waveform's fit, its samples as currents with the shift found, drawn over the steady-state graph.
  let waveform = null;
  function showWaveform() {
    waveform = result && result.shift && fitted.columns[0] === "t"
      ? { t: fitted.x, i: engine().measuredCurrents(fitted), shift: result.shift.value } : null;
    if (waveform && !waveform.i) waveform = null;
    $("meas-waveform-note").textContent = waveform ? engine().measuredWaveformLegend(waveform.shift) : "";
    hooks.redrawPlot();
  }
  /// Paints the measured waveform over a steady-state graph of `parameters` { N, NP, f } drawn on `peak` in `g`, the
  /// context of an area `geometry` { width, height }.
  function paintWaveform(g, parameters, peak, geometry) {
    if (!waveform) return;
    const p = engine().measuredWaveformPixels(parameters, peak, waveform.t, waveform.i, waveform.shift, geometry);
    g.save();
    g.fillStyle = MEASURED;
    for (let k = 0; k + 1 < p.length; k += 2) g.fillRect(Math.round(p[k]) - 1, Math.round(p[k + 1]) - 1, 3, 3);
    g.restore();
  }
  function forgetResult() {
    result = null;
    fitted = null;
    showWaveform();
    $("meas-use").disabled = true;
    $("meas-export").disabled = true;
    $("meas-results").textContent = "";
    drawResiduals();
  }
  // The points on the resonance chart follow the table, the check boxes, the probe, the reading and the resistor.
  function pointsChanged() { hooks.redrawCurve(); }
  function peaks() { return table && $("meas-kind").value === "f" ? engine().measuredPeaks(job()) : []; }

  function showProgress(shown, fraction) {
    $("meas-progress").hidden = !shown;
    if (fraction !== undefined) $("meas-progress-bar").value = Math.round(fraction * 100);
  }
  function stopWorker() {
    if (worker) worker.terminate();
    worker = null;
  }
  /// "Adatta": the fit in a worker of its own; resolves with the result or the message once it ends, or null when
  /// Annulla stopped it.
  function fit() {
    if (running) return running.promise;
    const sent = { ...job(), texts: hooks.texts() };
    $("meas-fit").disabled = true;
    $("meas-results").textContent = "Adattamento in corso...";
    const r = { settle: null };
    r.timer = setTimeout(() => { if (running === r) showProgress(true, 0); }, PROGRESS_DELAY_MS);
    r.promise = new Promise((resolve) => { r.settle = resolve; });
    running = r;
    post({ fit: sent }, (m) => { if (running === r && !$("meas-progress").hidden) showProgress(true, m.fitProgress); })
      .then((m) => { if (running === r) finish(m.fitDone, sent); });
    return r.promise;
  }
  function end() {
    const r = running;
    running = null;
    clearTimeout(r.timer);
    showProgress(false);
    $("meas-fit").disabled = false;
    return r;
  }
  function finish(r, sent) {
    const ended = end();
    result = r.ok ? r : null;
    fitted = r.ok ? sent : null;
    $("meas-use").disabled = !r.ok;
    $("meas-export").disabled = !r.ok;
    $("meas-results").textContent = r.ok ? r.lines.join("\n") : r.message;
    drawResiduals();
    showWaveform();
    ended.settle(r);
  }
  function cancel() {
    if (!running) return;
    stopWorker();
    $("meas-results").textContent = "";
    end().settle(null);
    $("meas-fit").focus();
  }

  // The residuals against f (logarithmic) or t: a filled dot for a point fitted, a ring for one left out.
  function drawResiduals() {
    const c = $("meas-residuals");
    const box = c.parentElement.clientWidth;
    if (box > 0 && Math.abs(c.width - Math.min(560, box)) > 1) c.width = Math.max(200, Math.min(560, box));
    const g = c.getContext("2d");
    g.fillStyle = "#fff";
    g.fillRect(0, 0, c.width, c.height);
    g.strokeStyle = "#808080";
    g.strokeRect(0.5, 0.5, c.width - 1, c.height - 1);
    const area = { left: 8, top: 8, width: c.width - 16, height: c.height - 16 };
    const mid = area.top + area.height / 2;
    g.strokeStyle = "#000";
    g.setLineDash([4, 2]);
    g.beginPath(); g.moveTo(area.left, mid); g.lineTo(area.left + area.width, mid); g.stroke();
    g.setLineDash([]);
    if (!result) return;
    const log = fitted.columns[0] === "f";
    const xs = Array.from(fitted.x, (x) => (log ? Math.log10(x) : x));
    let lo = Infinity, hi = -Infinity, size = 0;
    xs.forEach((x) => { lo = Math.min(lo, x); hi = Math.max(hi, x); });
    result.residuals.forEach((r) => { size = Math.max(size, Math.abs(r)); });
    if (!(hi > lo)) hi = lo + 1;
    if (!(size > 0)) size = 1;
    g.lineWidth = 1.5;
    g.strokeStyle = g.fillStyle = "rgb(0,90,170)";
    xs.forEach((x, i) => {
      g.beginPath();
      g.arc(area.left + (x - lo) / (hi - lo) * area.width, mid - result.residuals[i] / size * area.height / 2, 2.5, 0, 2 * Math.PI);
      if (fitted.included[i]) g.fill(); else g.stroke();
    });
    g.lineWidth = 1;
    g.fillStyle = "#404040";
    g.font = "12px 'DejaVu Sans', 'Liberation Sans', sans-serif";
    g.textBaseline = "top";
    g.fillText(engine().residualsPlotLabel(size), area.left, area.top);
    c.setAttribute("aria-label", "Residui: " + engine().residualsPlotLabel(size));
  }

  function useValues() {
    if (!result) return;
    for (const name of ["E", "R", "L", "C"])
      if (result.fieldTexts[name] !== undefined) hooks.writeField(name, result.fieldTexts[name]);
  }
  function residualsCsv() { return result ? result.csv : ""; }

  $("meas-table").tBodies[0].addEventListener("change", (e) => {
    if (e.target.dataset.row === undefined) return;
    use[Number(e.target.dataset.row)] = e.target.checked ? 1 : 0;
    pointsChanged();
  });
  $("meas-open").addEventListener("click", () => $("meas-file").click());
  // A paste, as the window's Ctrl+V and "Incolla": the text read as a file is, in place of the table.
  const pasteText = (text) => loadBytes(new TextEncoder().encode(text), "");
  $("Measurements").addEventListener("paste", (e) => {
    if (e.target.tagName === "INPUT" && e.target.type === "text") return; // a field takes its own paste
    e.preventDefault();
    pasteText(e.clipboardData.getData("text/plain"));
  });
  $("meas-paste").addEventListener("click", () => {
    if (navigator.clipboard && navigator.clipboard.readText)
      navigator.clipboard.readText().then(pasteText, () => { $("meas-table-box").focus(); });
    else $("meas-table-box").focus();
  });
  $("meas-save").addEventListener("click", () => {
    if (table) hooks.download("misure.csv", new Blob([engine().measurementsCsv(job())], { type: "text/csv" }));
  });
  $("meas-file").addEventListener("change", () => {
    const file = $("meas-file").files[0];
    if (file) loadFile(file).then(() => { $("meas-file").value = ""; });
  });
  const drop = $("Measurements");
  drop.addEventListener("dragover", (e) => { e.preventDefault(); e.dataTransfer.dropEffect = "copy"; });
  drop.addEventListener("drop", (e) => {
    e.preventDefault();
    const file = e.dataTransfer.files[0];
    if (file) loadFile(file);
  });
  $("meas-kind").addEventListener("change", () => {
    $("meas-reading").disabled = $("meas-kind").value !== "f";
    buildHead(engine().measurementColumnTitles(columns()));
    pointsChanged();
  });
  $("meas-quantity").addEventListener("change", () => {
    buildHead(engine().measurementColumnTitles(columns()));
    pointsChanged();
  });
  for (const id of ["meas-probe", "meas-reading"]) $(id).addEventListener("change", pointsChanged);
  $("meas-resistor").addEventListener("input", pointsChanged);
  $("meas-fit").addEventListener("click", () => { fit(); });
  $("meas-cancel").addEventListener("click", cancel);
  $("meas-use").addEventListener("click", useValues);
  $("meas-export").addEventListener("click", () => {
    if (result) hooks.download("residui.csv", new Blob([residualsCsv()], { type: "text/csv" }));
  });
  $("meas-resistor").value = hooks.fieldText("R");
  buildHead(engine().measurementColumnTitles(columns()));
  drawResiduals();

  return { loadBytes, loadFile, showStudy, shownRows, pasteText, tableCsv: () => (table ? engine().measurementsCsv(job()) : ""), fit, cancel, useValues, residualsCsv, peaks, paintWaveform, waveform: () => waveform,
    result: () => result,
    table: () => table, running: () => running !== null };
}
