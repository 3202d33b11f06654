// "Spettro": the harmonics of the steady state computed in a Web Worker, their chart laid out by the engine and drawn
// here on a canvas (or written as SVG), the read-out under the pointer and by keyboard, the window's lines, the stale
// note and the exports. Every number and word comes from the engine through the binding.
import { BUNDLE_URL } from "./bundle_url.js";

var FONT = "12px 'DejaVu Sans', 'Liberation Sans', sans-serif";
var FONT_FAMILY = "DejaVu Sans, Liberation Sans, sans-serif";
var LINE = 14;                 // the height of a line of the chart's and the legend's texts
var FIGURE_MARGIN = 12, LEGEND_GAP = 10;
var PROGRESS_DELAY_MS = 300;   // a spectrum still computing after this long shows its progress and Annulla
var STEPS_ACROSS = 10;         // Shift+arrow moves the read-out by a tenth of the harmonics
var MAX_HARMONICS = 1073741823; // the window's field goes up to half the largest 32-bit integer

// The drawing of a chart as a list of shapes, for a canvas and for SVG alike: rectangles, lines and texts, with the
// text's horizontal alignment ("left", "right", "center") and the side of the text its ordinate gives ("top",
// "middle", "bottom").
function ChartShapes(layout, size, selected) {
  var shapes = [{ rect: [0, 0, size.width, size.height], fill: "#ffffff" }];
  var upper = layout.panels[0], lower = layout.panels[1];
  if (selected !== null && selected >= 0 && selected < layout.columnLefts.length)
    [upper, lower].forEach(function (p) {
      shapes.push({ rect: [layout.columnLefts[selected], p.top, layout.columnWidth, p.height], fill: layout.selection });
    });
  layout.panels.forEach(function (p) {
    p.ticks.forEach(function (t) {
      shapes.push({ line: [p.left, t.y, p.left + p.width, t.y], stroke: layout.grid });
      shapes.push({ text: t.label, x: p.left - 6, y: t.y, align: "right", side: "middle" });
    });
    for (var b = 0; b < p.colours.length; ++b)
      shapes.push({ rect: [p.bars[4 * b], p.bars[4 * b + 1], p.bars[4 * b + 2], p.bars[4 * b + 3]], fill: p.colours[b] });
    shapes.push({ frame: [p.left, p.top, p.width, p.height], stroke: "#000000" });
    shapes.push({ text: p.title, x: p.left, y: p.top - 4, align: "left", side: "bottom" });
    shapes.push({ text: p.scale, x: p.left + p.width, y: p.scaleBottom, align: "right", side: "bottom" });
  });
  var bottom = lower.top + lower.height;
  for (var k = 0; k < layout.columnLefts.length; k += layout.labelEvery)
    shapes.push({ text: String(k), x: layout.columnLefts[k] + layout.columnWidth / 2, y: bottom + 2, align: "center", side: "top" });
  shapes.push({ text: layout.caption, x: lower.left + lower.width / 2, y: bottom + 4 + LINE, align: "center", side: "top" });
  return shapes;
}

function PaintShapes(g, shapes, dx, dy) {
  g.save();
  g.translate(dx, dy);
  g.font = FONT;
  g.lineWidth = 1;
  shapes.forEach(function (s) {
    if (s.rect) {
      g.fillStyle = s.fill;
      g.fillRect(s.rect[0], s.rect[1], s.rect[2], s.rect[3]);
    } else if (s.line) {
      g.strokeStyle = s.stroke;
      g.beginPath();
      g.moveTo(s.line[0], Math.round(s.line[1]) + 0.5);
      g.lineTo(s.line[2], Math.round(s.line[3]) + 0.5);
      g.stroke();
    } else if (s.frame) {
      g.strokeStyle = s.stroke;
      g.strokeRect(s.frame[0] + 0.5, s.frame[1] + 0.5, s.frame[2], s.frame[3]);
    } else {
      g.fillStyle = "#000000";
      g.textAlign = s.align;
      g.textBaseline = s.side;
      g.fillText(s.text, s.x, s.y);
    }
  });
  g.restore();
}

function EscapeXml(s) {
  return String(s).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
}

function SvgShapes(shapes, dx, dy) {
  var anchor = { left: "start", right: "end", center: "middle" };
  var baseline = { top: "hanging", middle: "central", bottom: "text-after-edge" };
  var n = function (v) { return String(Math.round(v * 1000) / 1000); };
  var out = ['<g transform="translate(' + dx + "," + dy + ')" font-family="' + FONT_FAMILY + '" font-size="12px">'];
  shapes.forEach(function (s) {
    if (s.rect)
      out.push('<rect x="' + n(s.rect[0]) + '" y="' + n(s.rect[1]) + '" width="' + n(s.rect[2]) + '" height="' +
        n(s.rect[3]) + '" fill="' + s.fill + '"/>');
    else if (s.line)
      out.push('<line x1="' + n(s.line[0]) + '" y1="' + n(s.line[1]) + '" x2="' + n(s.line[2]) + '" y2="' + n(s.line[3]) +
        '" stroke="' + s.stroke + '" stroke-width="1"/>');
    else if (s.frame)
      out.push('<rect x="' + n(s.frame[0]) + '" y="' + n(s.frame[1]) + '" width="' + n(s.frame[2]) + '" height="' +
        n(s.frame[3]) + '" fill="none" stroke="' + s.stroke + '" stroke-width="1"/>');
    else
      out.push('<text x="' + n(s.x) + '" y="' + n(s.y) + '" text-anchor="' + anchor[s.align] + '" dominant-baseline="' +
        baseline[s.side] + '" xml:space="preserve">' + EscapeXml(s.text) + "</text>");
  });
  out.push("</g>");
  return out.join("\n");
}

// The legend's lines broken at spaces to `width` pixels of the chart's font.
function WrapLines(lines, width) {
  var g = document.createElement("canvas").getContext("2d");
  g.font = FONT;
  var out = [];
  lines.forEach(function (line) {
    var current = "";
    line.split(" ").forEach(function (word) {
      var longer = current ? current + " " + word : word;
      if (current && g.measureText(longer).width > width) {
        out.push(current);
        current = word;
      } else {
        current = longer;
      }
    });
    out.push(current);
  });
  return out;
}

// One worker at a time computes a spectrum; it is kept for the next one, or ended at once by Annulla.
var idle = null;
var nextId = 1;
function Compute(texts, K, onProgress) {
  var worker = idle || new Worker(BUNDLE_URL);
  idle = null;
  var id = nextId++;
  var finished = false, rejectRun = null;
  var promise = new Promise(function (resolve, reject) {
    rejectRun = reject;
    worker.onmessage = function (event) {
      var m = event.data;
      if (m.id !== id) return;
      if (m.progress !== undefined) {
        if (onProgress) onProgress(m.progress, m.total);
        return;
      }
      finished = true;
      if (idle) worker.terminate(); else idle = worker;
      resolve(m.done);
    };
    worker.onerror = function (event) {
      event.preventDefault();
      finished = true;
      worker.terminate();
      reject(new Error("Errore nel calcolo dello spettro: " + (event.message || "worker")));
    };
    worker.postMessage({ id: id, kind: "spectrum", texts: texts, K: K });
  });
  return {
    promise: promise,
    cancel: function () {
      if (finished) return;
      finished = true;
      worker.terminate();
      rejectRun({ cancelled: true });
    }
  };
}

/// Starts the "Spettro" panel. `page` gives the engine, the fields' texts (`texts`()), the fields' element ids
/// (`fieldIds`), `showFault`(message, quiet, fieldId), `download`(name, blob) and `bringIntoView`(id).
/// Returns what the page and its tests call: compute(quiet), follow(quiet), and the spectrum's read-outs and files.
export function startSpectrum(page) {
  var $ = function (id) { return document.getElementById(id); };
  var engine = page.engine;
  var constants = engine.spectrumConstants();
  var canvas = $("spectrum-canvas");
  var harmonics = $("spectrum-K");
  var axis = $("spectrum-axis");
  var shown = null;     // { spectrum, texts } of the spectrum drawn: the numbers the worker sent back and its words
  var selected = null;  // the harmonic under the read-out cursor, once it moved
  var run = null;       // the spectrum under way: { cancel }
  var progressTimer = null;

  canvas.setAttribute("aria-label", constants.plotName);
  harmonics.value = String(constants.defaultHarmonics);
  harmonics.max = String(MAX_HARMONICS);

  function chartSize() { return { width: canvas.width, height: canvas.height }; }
  function layoutFor(size) {
    var g = canvas.getContext("2d");
    g.font = FONT;
    return engine.spectrumLayout(shown.spectrum, axis.value, size.width, size.height,
      function (text) { return g.measureText(text).width; }, LINE);
  }
  function draw() {
    var g = canvas.getContext("2d");
    if (!shown) {
      g.fillStyle = "#ffffff";
      g.fillRect(0, 0, canvas.width, canvas.height);
      return;
    }
    var size = chartSize();
    PaintShapes(g, ChartShapes(layoutFor(size), size, selected), 0, 0);
  }
  // The chart drawn at the width it is shown, up to the window's own, so that its texts stay 12 CSS pixels.
  function fitCanvas() {
    var box = getComputedStyle(canvas.parentElement);
    var room = Math.floor(canvas.parentElement.clientWidth - parseFloat(box.paddingLeft) - parseFloat(box.paddingRight) - 2);
    var width = Math.max(300, Math.min(constants.width, room || constants.width));
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== constants.height) canvas.height = constants.height;
  }

  // The read-out of harmonic k: the line under the chart and, in words, what a screen reader hears of the chart.
  function pick(k) {
    if (!shown) return null;
    selected = Math.max(0, Math.min(shown.spectrum.K, k));
    var r = engine.harmonicReadout(shown.spectrum, selected);
    $("spectrum-readout").textContent = r.shown;
    if ($("spectrum-spoken").textContent !== r.spoken) $("spectrum-spoken").textContent = r.spoken;
    draw();
    return r;
  }
  function harmonicUnder(offsetX) {
    var x = offsetX * canvas.width / (canvas.clientWidth || canvas.width);
    return engine.harmonicAt(shown.spectrum, canvas.width, canvas.height, x);
  }
  function showTip(text, clientX, clientY) {
    var tip = $("tooltip");
    if (!tip) return;
    tip.hidden = !text;
    if (!text) return;
    tip.textContent = text;
    tip.style.left = Math.max(0, Math.min(clientX + 12, window.innerWidth - tip.offsetWidth - 4)) + "px";
    tip.style.top = (clientY + 18) + "px";
  }
  canvas.addEventListener("pointermove", function (e) {
    if (!shown || e.pointerType !== "mouse") return;
    var k = harmonicUnder(e.offsetX);
    if (k === null) return showTip("", 0, 0);
    showTip(pick(k).shown, e.clientX, e.clientY);
  });
  canvas.addEventListener("pointerup", function (e) {
    if (!shown || e.pointerType === "mouse") return;
    var k = harmonicUnder(e.offsetX);
    if (k !== null) pick(k);
  });
  canvas.addEventListener("mouseleave", function () { showTip("", 0, 0); });
  canvas.addEventListener("blur", function () { showTip("", 0, 0); });
  canvas.addEventListener("keydown", function (e) {
    if (!shown) return;
    var K = shown.spectrum.K;
    var step = e.shiftKey ? Math.max(1, Math.floor((K + 1) / STEPS_ACROSS)) : 1;
    // The first key starts on the fundamental.
    var here = selected === null ? 1 : selected;
    var next = e.key === "ArrowLeft" ? (selected === null ? here : here - step)
      : e.key === "ArrowRight" ? (selected === null ? here : here + step)
      : e.key === "Home" ? 0 : e.key === "End" ? K : null;
    if (next === null) return;
    e.preventDefault();
    pick(next);
  });

  // The window's lines under the chart, its description and the stale note.
  function showTexts() {
    var t = shown.texts;
    $("spectrum-distortion").textContent = t.distortion;
    $("spectrum-estimate").textContent = t.estimate;
    $("spectrum-parameters").textContent = t.parameters;
    $("spectrum-note").textContent = t.note;
    $("spectrum-note").hidden = !t.note;
    $("spectrum-description").textContent = t.description;
    ["spectrum-png", "spectrum-svg", "spectrum-csv"].forEach(function (id) { $(id).disabled = false; });
  }
  function fieldsChanged() {
    if (!shown) return false;
    var now = page.texts(), then = shown.spectrum.texts;
    return Object.keys(now).some(function (k) { return now[k] !== then[k]; });
  }
  function updateStaleNote() {
    var stale = fieldsChanged();
    $("spectrum-stale").textContent = stale ? constants.staleNote : "";
    $("spectrum-stale").hidden = !stale;
  }
  page.fieldIds.forEach(function (id) { $(id).addEventListener("input", updateStaleNote); });

  // K as the window's spin box takes it: a whole number from 1 up, anything else put back to the one before.
  function harmonicCount() {
    var v = Number(harmonics.value);
    if (harmonics.value.trim() === "" || !Number.isInteger(v) || v < 1) {
      harmonics.value = String(shown ? shown.spectrum.K : constants.defaultHarmonics);
      v = Number(harmonics.value);
    }
    if (v > MAX_HARMONICS) {
      v = MAX_HARMONICS;
      harmonics.value = String(v);
    }
    return v;
  }

  function setProgress(visible, share) {
    $("spectrum-progress").hidden = !visible;
    if (visible) {
      $("spectrum-progress-bar").value = share;
      $("spectrum-progress-text").textContent = "Simulazione in corso... " + share + " %";
    }
  }
  // Computes the spectrum of the fields with the panel's K in a worker; a fault is shown as the commands show theirs
  // (in one line while updating automatically), and leaves the spectrum shown as it was.
  function compute(quiet) {
    if (run) run.cancel();
    var texts = page.texts();
    var share = 0;
    var mine = Compute(texts, harmonicCount(), function (done, total) {
      share = total > 0 ? Math.min(100, Math.floor(100 * done / total)) : 0;
      if (!$("spectrum-progress").hidden) setProgress(true, share);
    });
    run = mine;
    clearTimeout(progressTimer);
    progressTimer = setTimeout(function () { if (run === mine) setProgress(true, share); }, PROGRESS_DELAY_MS);
    var finish = function () {
      if (run !== mine) return false;
      run = null;
      clearTimeout(progressTimer);
      setProgress(false);
      return true;
    };
    return mine.promise.then(function (r) {
      if (!finish()) return null;
      if (!r.ok) {
        page.showFault(r.message, quiet, r.field);
        return r;
      }
      shown = { spectrum: r.spectrum, texts: engine.spectrumTexts(r.spectrum) };
      harmonics.value = String(r.spectrum.K);
      fitCanvas();
      showTexts();
      if (selected !== null) pick(Math.min(selected, r.spectrum.K)); else draw();
      updateStaleNote();
      if (!quiet) page.bringIntoView("spectrum-canvas");
      return r;
    }, function (error) {
      var mineStill = finish();
      if (!mineStill || (error && error.cancelled)) return null;
      page.showFault(error && error.message ? error.message : String(error), quiet);
      return null;
    });
  }
  // While a spectrum is shown, the automatic update computes it again with the results and the graph.
  function follow(quiet) {
    return shown ? compute(quiet) : Promise.resolve(null);
  }

  $("spectrum-run").addEventListener("click", function () { compute(false); });
  $("spectrum-cancel").addEventListener("click", function () {
    if (run) run.cancel();
    $("spectrum-run").focus();
  });
  harmonics.addEventListener("change", function () {
    if (shown && harmonicCount() !== shown.spectrum.K) compute(false);
  });
  axis.addEventListener("change", draw);
  // Ctrl+K, as "Spettro..." in every window of the desktop: the spectrum of the fields, its chart focused.
  document.addEventListener("keydown", function (e) {
    if (!(e.ctrlKey || e.metaKey) || e.altKey || e.shiftKey || e.key.toLowerCase() !== "k") return;
    e.preventDefault();
    compute(false).then(function (r) { if (r && r.ok) canvas.focus(); });
  });

  // The figure: the chart at the window's size and, under it, the legend, as the desktop's figure lays them out.
  function figureLayout() {
    var size = { width: constants.width, height: constants.height };
    var lines = WrapLines(shown.texts.legend, size.width);
    var legendTop = FIGURE_MARGIN + size.height + 1 + LEGEND_GAP;
    return {
      size: size, shapes: ChartShapes(layoutFor(size), size, null), lines: lines, legendTop: legendTop,
      width: size.width + 2 * FIGURE_MARGIN, height: legendTop + lines.length * LINE + FIGURE_MARGIN
    };
  }
  function figureCanvas() {
    var f = figureLayout();
    var c = document.createElement("canvas");
    c.width = f.width;
    c.height = f.height;
    var g = c.getContext("2d");
    g.fillStyle = "#ffffff";
    g.fillRect(0, 0, c.width, c.height);
    PaintShapes(g, f.shapes, FIGURE_MARGIN, FIGURE_MARGIN);
    g.fillStyle = "#000000";
    g.font = FONT;
    g.textAlign = "left";
    g.textBaseline = "top";
    f.lines.forEach(function (line, k) { g.fillText(line, FIGURE_MARGIN, f.legendTop + LINE * k); });
    return c;
  }
  function figureSvg() {
    var f = figureLayout();
    var parts = ['<?xml version="1.0" encoding="UTF-8"?>',
      '<svg xmlns="http://www.w3.org/2000/svg" width="' + f.width + '" height="' + f.height + '" viewBox="0 0 ' +
      f.width + " " + f.height + '">',
      "<title>Spettro</title>",
      "<desc>" + EscapeXml(shown.texts.legend.join("\n")) + "</desc>",
      '<rect x="0" y="0" width="' + f.width + '" height="' + f.height + '" fill="#ffffff"/>',
      SvgShapes(f.shapes, FIGURE_MARGIN, FIGURE_MARGIN),
      '<g font-family="' + FONT_FAMILY + '" font-size="12px">'];
    f.lines.forEach(function (line, k) {
      parts.push('<text x="' + FIGURE_MARGIN + '" y="' + (f.legendTop + LINE * k) + '" dominant-baseline="hanging" ' +
        'xml:space="preserve">' + EscapeXml(line) + "</text>");
    });
    parts.push("</g>", "</svg>", "");
    return parts.join("\n");
  }
  $("spectrum-png").addEventListener("click", function () {
    if (shown) figureCanvas().toBlob(function (blob) { page.download("spettro.png", blob); }, "image/png");
  });
  $("spectrum-svg").addEventListener("click", function () {
    if (shown) page.download("spettro.svg", new Blob([figureSvg()], { type: "image/svg+xml" }));
  });
  $("spectrum-csv").addEventListener("click", function () {
    if (shown) page.download("spettro.csv", new Blob([shown.texts.csv], { type: "text/csv" }));
  });

  window.addEventListener("resize", function () {
    var width = canvas.width;
    fitCanvas();
    if (canvas.width !== width) draw();
  });
  fitCanvas();
  draw();
  return {
    compute: compute,
    follow: follow,
    fieldsChanged: updateStaleNote,
    running: function () { return run !== null; },
    spectrum: function () { return shown ? shown.spectrum : null; },
    texts: function () { return shown ? shown.texts : null; },
    pick: pick,
    selected: function () { return selected; },
    harmonicUnder: function (offsetX) { return shown ? harmonicUnder(offsetX) : null; },
    figurePng: function () { return shown ? figureCanvas().toDataURL("image/png") : null; },
    figureSvg: function () { return shown ? figureSvg() : null; }
  };
}
