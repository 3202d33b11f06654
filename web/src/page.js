// The page: the main window's fields and commands, the plot window's drawing and read-out, the faults, the address,
// the exports, the resonance curve and the sliders, all through the engine compiled to WebAssembly.
import RlcEngine from "rlc-engine";
import * as RlcPlot from "./plot.js";
import * as RlcCommands from "./commands.js";
import * as RlcResonance from "./resonance.js";

/// Runs the page: binds its controls, starts its engine and its first worker, and reads the address.
export function startPage() {
  var FIELDS = [["E", "Text1"], ["R", "Text2"], ["C", "Text3"], ["L", "Text6"], ["f", "Text7"], ["N", "Text4"], ["NP", "Text8"]];
  var CAPTIONS = { steady: "Forme d'onda a regime", transient: "Forme d'onda con transitorio iniziale" };
  var QUIET_MS = 150; // the automatic update waits this long after the last change
  var PROGRESS_DELAY_MS = 300; // a command still running after this long shows its progress and Annulla
  var $ = function (id) { return document.getElementById(id); };

  var engine = null;
  var drawing = new RlcPlot.Drawing($("plot-canvas"));
  var drawn = null;         // what the read-out and the exports follow: the graph that drew a slot last
  var lastGraph = null;     // "steady" or "transient", for the automatic update
  var cursor = null;        // the keyboard cursor's pixel, once an arrow key has moved it
  var curve = null;         // the resonance curve shown, with its analysis and parameters
  var sweepRun = null;
  var autoTimer = null;
  var running = null;       // the command under way in its worker: { cancel }
  var launched = null;      // the promise of the command under way, with what it does to the page when it ends

  function texts() {
    var t = {};
    FIELDS.forEach(function (f) { t[f[0]] = $(f[1]).value; });
    return t;
  }
  function format(value, kind) { return engine.formatNumber(value, kind); }
  function shortest(value) { return engine.shortText(value); }

  // Faults: the message in the page, the field it names focused; while updating automatically, one line instead.
  var faultReturn = null;
  function fieldOf(message) {
    var m = /nel campo (NP|N|E|R|C|L|f)\b/.exec(message) || /Il campo (NP|N|E|R|C|L|f) vale/.exec(message) ||
      (/usare N ≥/.test(message) ? [null, "N"] : null);
    if (!m) return null;
    var field = FIELDS.filter(function (f) { return f[0] === m[1]; })[0];
    return field ? $(field[1]) : null;
  }
  function showFault(message, quiet) {
    if (quiet) {
      $("auto-status").textContent = message;
      return;
    }
    $("fault-text").textContent = message;
    $("fault").hidden = false;
    var field = fieldOf(message);
    faultReturn = field || document.activeElement;
    if (field) {
      field.focus();
      field.select();
    } else {
      $("fault-ok").focus();
    }
  }
  function closeFault() {
    $("fault").hidden = true;
    if (faultReturn && document.activeElement === $("fault-ok")) faultReturn.focus();
  }
  $("fault-ok").addEventListener("click", closeFault);
  document.addEventListener("keydown", function (e) {
    if (e.key === "Escape" && !$("fault").hidden) {
      closeFault();
      e.preventDefault();
    }
  });

  // A command in its worker: after a while its progress and Annulla, which ends it and leaves the page as it was.
  var progressBox = { timer: null, share: 0, returnFocus: null, moveFocus: false };
  function showProgressShare() {
    $("run-progress-bar").value = progressBox.share;
    $("run-progress-text").textContent = "Simulazione in corso... " + progressBox.share + " %";
  }
  function openProgressBox() {
    progressBox.timer = null;
    showProgressShare();
    $("run-progress").hidden = false;
    if (progressBox.moveFocus) {
      progressBox.returnFocus = document.activeElement;
      $("run-cancel").focus();
    }
  }
  function closeProgressBox() {
    clearTimeout(progressBox.timer);
    progressBox.timer = null;
    if ($("run-progress").hidden) return;
    var hadFocus = document.activeElement === $("run-cancel");
    $("run-progress").hidden = true;
    if (hadFocus && progressBox.returnFocus) progressBox.returnFocus.focus();
    progressBox.returnFocus = null;
  }
  function perform(kind, quiet, onPeriods) {
    if (running) running.cancel();
    var run = RlcCommands.Run(kind, texts(), drawing.geometry, {
      onProgress: function (done, total) {
        progressBox.share = total > 0 ? Math.min(100, Math.floor(100 * done / total)) : 0;
        if (!$("run-progress").hidden) showProgressShare();
      },
      onPeriods: onPeriods
    });
    running = run;
    clearTimeout(progressBox.timer);
    progressBox.share = 0;
    progressBox.moveFocus = !quiet;
    if ($("run-progress").hidden) progressBox.timer = setTimeout(openProgressBox, PROGRESS_DELAY_MS);
    var finish = function () {
      if (running !== run) return;
      running = null;
      closeProgressBox();
    };
    return run.promise.then(function (r) {
      finish();
      return r;
    }, function (error) {
      finish();
      if (error && error.cancelled) return null;
      showFault(error && error.message ? error.message : String(error), quiet);
      return null;
    });
  }
  function cancelCommand() {
    if (running) running.cancel();
  }
  $("run-cancel").addEventListener("click", cancelCommand);
  document.addEventListener("keydown", function (e) {
    if (e.key === "Escape" && !$("run-progress").hidden) {
      cancelCommand();
      e.preventDefault();
      e.stopPropagation();
    }
  }, true);
  // Starts a command's work on the page; the next waits for it to end, and what the tests wait for is its promise.
  function launch(work) {
    var mine = work().then(function (r) {
      if (launched === mine) launched = null;
      return r;
    });
    launched = mine;
    return mine;
  }

  // "calcola valori ": the results change only when the command finishes.
  function computeValues(quiet) {
    return perform("compute", quiet).then(function (r) {
      if (!r) return null;
      if (!r.ok) {
        showFault(r.message, quiet);
        return r;
      }
      [["Label5", r.Qris], ["Label9", r.fris], ["Label12", r.iseriePicco]].forEach(function (p) {
        if ($(p[0]).textContent !== p[1]) $(p[0]).textContent = p[1];
      });
      return r;
    });
  }

  // The plot window: shown by a graph command, blank again once closed.
  function loadPlotWindow() {
    if ($("Form2").hidden) {
      $("Form2").hidden = false;
      drawing.clear();
      drawn = null;
      $("Form2-Label1").textContent = "Label1";
      describePlot();
    }
  }
  function closePlotWindow() {
    $("Form2").hidden = true;
    $("tooltip").hidden = true;
    cursor = null;
    drawn = null;
    drawing.clear();
    $("Command2").focus();
  }
  $("Form2-Command1").addEventListener("click", closePlotWindow);
  $("Form2").addEventListener("keydown", function (e) {
    if (e.key === "Escape" && $("fault").hidden) {
      closePlotWindow();
      e.preventDefault();
    }
  });

  function describePlot() {
    var keys = "Con le frecce si sposta il cursore di lettura (con Maiusc di un decimo, con Inizio e Fine ai bordi): " +
      "il suggerimento dice il tempo in microsecondi e la corrente in ampere nel punto del cursore.";
    if (!drawn) {
      $("plot-description").textContent = "Nessuna forma d'onda disegnata. " + keys;
      return;
    }
    var NP = drawn.description.parameters.NP;
    var periods = NP === 1 ? "1 periodo" : NP + " periodi";
    $("plot-description").textContent = drawn.description.caption +
      ": la corrente iserie, in rosso, in funzione del tempo su " + periods +
      "; la linea rossa orizzontale a metà altezza è la corrente zero, il picco arriva a quattro quinti della mezza " +
      "altezza; le tacche a sinistra dividono l'altezza in venti parti, quelle in basso la durata in quattro. " + keys;
  }

  function startSlots(state) {
    if (state.started) return;
    state.started = true;
    $("Form2-Label1").textContent = state.caption;
    drawn = new RlcPlot.DrawnGraph({ caption: state.caption, parameters: state.parameters, transient: state.transient });
    describePlot();
  }

  // The plot window shown and its frame drawn, once a graph has something to show: a cancelled one changes nothing.
  function startGraph(quiet) {
    loadPlotWindow();
    if (quiet) drawing.clear();
    drawing.drawFrame();
    redrawCursor();
  }

  function plotSteadyState(quiet) {
    return perform("steady", quiet).then(function (r) {
      if (!r) return null;
      startGraph(quiet);
      if (!r.ok) {
        showFault(r.message, quiet);
        return r;
      }
      var state = { caption: CAPTIONS.steady, parameters: r.parameters, transient: false, started: false };
      if (r.drawFault) {
        showFault(r.drawFault, quiet);
      } else if (r.lines.length > 0) {
        startSlots(state);
        drawing.drawSlots(r.lines);
        drawn.slotPeaks.push(r.peak);
      }
      $("Form2-Label1").textContent = state.caption;
      redrawCursor();
      return r;
    });
  }

  // Each period is drawn as the worker computes it; a cancelled or faulted run keeps the periods drawn.
  function plotWithTransient(quiet) {
    var state = null;
    return perform("transient", quiet, function (periods, p) {
      if (!state) {
        startGraph(quiet);
        state = { caption: CAPTIONS.transient, parameters: p, transient: true, started: false };
        startSlots(state);
      }
      drawing.drawSlots(periods.map(function (period) { return period.points; }));
      periods.forEach(function (period) { drawn.slotPeaks.push(period.peak); });
      redrawCursor();
    }).then(function (r) {
      if (!r) return null;
      if (!state) startGraph(quiet);
      if (r.drawFault) showFault(r.drawFault, quiet);
      else if (!r.ok) showFault(r.message, quiet);
      else $("Form2-Label1").textContent = CAPTIONS.transient;
      redrawCursor();
      return r;
    });
  }

  // The read-out: the pointer's or the keyboard cursor's pixel, converted by the drawing it is over.
  function readoutAt(px, py) {
    if (!drawn) return "";
    var user = RlcPlot.pixelToUser(px, py, drawing.geometry);
    return drawn.readoutText(Math.fround(user[0]), Math.fround(user[1]), format);
  }
  function showReadout(text, clientX, clientY) {
    var tip = $("tooltip");
    $("Form2-Picture1").title = "";
    if (!text) {
      tip.hidden = true;
      return;
    }
    tip.textContent = text;
    tip.hidden = false;
    tip.style.left = Math.min(clientX + 12, window.innerWidth - tip.offsetWidth - 4) + "px";
    tip.style.top = (clientY + 18) + "px";
    var spoken = RlcPlot.spokenReadout(text);
    if ($("plot-readout").textContent !== spoken) $("plot-readout").textContent = spoken;
  }
  var canvas = $("plot-canvas");
  canvas.addEventListener("mousemove", function (e) {
    // Whole pixels, as the desktop reports them at one device pixel to a logical one.
    showReadout(readoutAt(Math.floor(e.offsetX), Math.floor(e.offsetY)), e.clientX, e.clientY);
  });
  canvas.addEventListener("mouseleave", function () { $("tooltip").hidden = true; });

  function redrawCursor() {
    drawing.show();
    if (!cursor) return;
    var g = drawing.context;
    g.save();
    g.strokeStyle = "rgb(0,0,160)";
    g.lineWidth = 1;
    g.setLineDash([1, 2]);
    g.beginPath();
    g.moveTo(0, cursor[1] + 0.5); g.lineTo(drawing.width, cursor[1] + 0.5);
    g.moveTo(cursor[0] + 0.5, 0); g.lineTo(cursor[0] + 0.5, drawing.height);
    g.stroke();
    g.restore();
  }
  $("Form2-Picture1").addEventListener("keydown", function (e) {
    var w = drawing.width, h = drawing.height;
    var across = e.shiftKey ? Math.max(1, Math.floor(w / 10)) : 1, down = e.shiftKey ? Math.max(1, Math.floor(h / 10)) : 1;
    var c = cursor ? cursor.slice() : [0, Math.floor(RlcPlot.userToPixel(0, RlcPlot.ZERO_AXIS, drawing.geometry)[1])];
    switch (e.key) {
      case "ArrowLeft": c[0] -= across; break;
      case "ArrowRight": c[0] += across; break;
      case "ArrowUp": c[1] -= down; break;
      case "ArrowDown": c[1] += down; break;
      case "Home": c[0] = 0; break;
      case "End": c[0] = w - 1; break;
      default: return;
    }
    e.preventDefault();
    cursor = [Math.min(Math.max(c[0], 0), w - 1), Math.min(Math.max(c[1], 0), h - 1)];
    redrawCursor();
    var box = canvas.getBoundingClientRect();
    showReadout(readoutAt(cursor[0], cursor[1]), box.left + cursor[0], box.top + cursor[1]);
  });
  $("Form2-Picture1").addEventListener("blur", function () { $("tooltip").hidden = true; });

  // The figure: the drawing as on the screen and, under it, the caption and what the graph was drawn for.
  var FIGURE_MARGIN = 12, LEGEND_GAP = 10, LISTED_PEAKS = 12;
  function figureLegend() {
    if (!drawn || drawn.slotPeaks.length === 0) return ["Nessuna forma d'onda disegnata."];
    var p = drawn.description.parameters, scale = drawn.scale();
    var sci = function (v) { return format(v, 2); };
    var amperes = function (v) { return sci(v) + " A"; };
    var lines = [drawn.description.caption,
      "E = " + shortest(p.E) + " V;  R = " + shortest(p.R) + " ohm;  C = " + shortest(p.C) + " F;  L = " + shortest(p.L) +
      " H;  f = " + shortest(p.f) + " Hz;  N = " + p.N + " campioni per periodo;  NP = " + p.NP + " periodi visualizzati",
      "Tempo: la larghezza del grafico è di NP periodi = NP / f = " + p.NP + " / " + shortest(p.f) + " Hz = " +
      sci(scale.microseconds(RlcPlot.FULL) * 1e-6) + " s; una tacca dell'asse dei tempi ogni " +
      sci(scale.microseconds(RlcPlot.TIME_TICK_STEP) * 1e-6) + " s."];
    var axis = "Corrente: l'asse rosso è la corrente zero; 40 unità sopra o sotto l'asse";
    if (!drawn.description.transient) {
      var peak = drawn.slotPeaks[0];
      lines.push(axis + " valgono " + amperes(peak) + " (la corrente di picco a regime), una tacca ogni 5 unità vale " +
        amperes(RlcPlot.yToCurrent(RlcPlot.ZERO_AXIS + RlcPlot.VERTICAL_TICK_STEP, peak)) + ".");
      return lines;
    }
    lines.push(axis + " valgono il picco del periodo: ogni periodo è scalato sul proprio picco.");
    var peaks = [], count = drawn.slotPeaks.length;
    for (var k = 1; k <= count; ++k) {
      if (k > LISTED_PEAKS && k < count) {
        if (k === LISTED_PEAKS + 1) peaks.push("...");
        continue;
      }
      peaks.push("periodo " + k + ": " + amperes(drawn.slotPeaks[k - 1]));
    }
    lines.push("Picchi: " + peaks.join(";  ") + ".");
    return lines;
  }
  var LEGEND_FONT = "bold 11px 'MS Sans Serif', 'Liberation Sans', 'DejaVu Sans', Arial, sans-serif";
  function wrapLines(g, lines, width) {
    var out = [];
    lines.forEach(function (line) {
      var words = line.split(" "), current = "";
      words.forEach(function (word) {
        var tryLine = current ? current + " " + word : word;
        if (current && g.measureText(tryLine).width > width) {
          out.push(current);
          current = word;
        } else {
          current = tryLine;
        }
      });
      out.push(current);
    });
    return out;
  }
  function figureLayout() {
    var g = document.createElement("canvas").getContext("2d");
    g.font = LEGEND_FONT;
    var lines = wrapLines(g, figureLegend(), drawing.width);
    var width = drawing.width + 2 * FIGURE_MARGIN;
    var legendTop = FIGURE_MARGIN + drawing.height + 1 + LEGEND_GAP;
    return { lines: lines, width: width, height: legendTop + lines.length * 14 + FIGURE_MARGIN, legendTop: legendTop };
  }
  function figureCanvas() {
    var layout = figureLayout();
    var c = document.createElement("canvas");
    c.width = layout.width;
    c.height = layout.height;
    var g = c.getContext("2d");
    g.fillStyle = "#fff";
    g.fillRect(0, 0, c.width, c.height);
    g.strokeStyle = "#000";
    g.lineWidth = 1;
    g.strokeRect(FIGURE_MARGIN - 0.5, FIGURE_MARGIN - 0.5, drawing.width + 1, drawing.height + 1);
    g.putImageData(drawing.image, FIGURE_MARGIN, FIGURE_MARGIN);
    g.fillStyle = "#000";
    g.font = LEGEND_FONT;
    g.textBaseline = "top";
    layout.lines.forEach(function (line, k) { g.fillText(line, FIGURE_MARGIN, layout.legendTop + 14 * k); });
    return c;
  }
  function escapeXml(s) {
    return s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
  }
  function figureSvg() {
    var layout = figureLayout();
    var m = FIGURE_MARGIN;
    var parts = ['<?xml version="1.0" encoding="UTF-8"?>',
      '<svg xmlns="http://www.w3.org/2000/svg" width="' + layout.width + '" height="' + layout.height +
      '" viewBox="0 0 ' + layout.width + " " + layout.height + '">',
      "<title>Corrente in funzione del tempo</title>",
      "<desc>" + escapeXml(figureLegend().join("\n")) + "</desc>",
      '<rect x="0" y="0" width="' + layout.width + '" height="' + layout.height + '" fill="#ffffff"/>',
      '<rect x="' + (m - 0.5) + '" y="' + (m - 0.5) + '" width="' + (drawing.width + 1) + '" height="' +
      (drawing.height + 1) + '" fill="none" stroke="#000000" stroke-width="1"/>',
      '<rect x="' + m + '" y="' + m + '" width="' + drawing.width + '" height="' + drawing.height +
      '" fill="rgb(255,255,192)"/>',
      '<g shape-rendering="crispEdges">', drawing.svgStrokes(m, m), "</g>",
      '<g font-family="Liberation Sans, DejaVu Sans, Arial, sans-serif" font-weight="bold" font-size="11px">'];
    layout.lines.forEach(function (line, k) {
      parts.push('<text x="' + m + '" y="' + (layout.legendTop + 14 * k + 11) + '" xml:space="preserve">' + escapeXml(line) + "</text>");
    });
    parts.push("</g>", "</svg>", "");
    return parts.join("\n");
  }
  function samplesCsv() {
    if (!drawn || drawn.slotPeaks.length === 0)
      return Promise.resolve({ ok: false, message: "Nessun campione da esportare: il grafico non ha ancora disegnato nessun periodo." });
    return RlcCommands.SamplesCsv();
  }
  function download(name, blob) {
    var a = document.createElement("a");
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    setTimeout(function () { URL.revokeObjectURL(a.href); a.remove(); }, 1000);
  }
  $("save-png").addEventListener("click", function () {
    figureCanvas().toBlob(function (blob) { download("corrente.png", blob); }, "image/png");
  });
  $("save-svg").addEventListener("click", function () {
    download("corrente.svg", new Blob([figureSvg()], { type: "image/svg+xml" }));
  });
  $("export-csv").addEventListener("click", function () {
    samplesCsv().then(function (r) {
      if (!r.ok) return showFault(r.message);
      download("campioni.csv", new Blob([r.csv], { type: "text/csv" }));
    });
  });

  // The address: the seven fields as #E=10&R=25..., kept up to date; &calcola computes on load.
  function writeAddress() {
    var t = texts();
    var hash = "#" + FIELDS.map(function (f) { return f[0] + "=" + encodeURIComponent(t[f[0]]); }).join("&");
    if (location.hash !== hash) history.replaceState(null, "", hash);
  }
  function readAddress() {
    var wanted = { compute: false };
    location.hash.replace(/^#/, "").split("&").forEach(function (pair) {
      if (!pair) return;
      var eq = pair.indexOf("=");
      var key = decodeURIComponent(eq < 0 ? pair : pair.slice(0, eq));
      var value = eq < 0 ? "" : decodeURIComponent(pair.slice(eq + 1).replace(/\+/g, " "));
      if (key === "calcola") wanted.compute = true;
      FIELDS.forEach(function (f) { if (f[0] === key) $(f[1]).value = value; });
    });
    return wanted;
  }

  // Sliders: logarithmic for R, C, L and f over two decades either way of the field's value, linear for E.
  var LOG_DECADES = 2, STEPS = 1000;
  var PREFIXES = [[1e9, "G"], [1e6, "meg"], [1e3, "k"], [1, ""], [1e-3, "m"], [1e-6, "u"], [1e-9, "n"], [1e-12, "p"]];
  function engineering(value) {
    if (value === 0) return "0";
    var a = Math.abs(value);
    for (var k = 0; k < PREFIXES.length; ++k) {
      var scaled = a / PREFIXES[k][0];
      if (scaled >= 0.9995 || k === PREFIXES.length - 1) {
        var digits = Number(scaled.toPrecision(3));
        if (digits >= 1000 && k > 0) { k -= 1; digits = Number((a / PREFIXES[k][0]).toPrecision(3)); }
        return (value < 0 ? "-" : "") + String(digits) + PREFIXES[k][1];
      }
    }
    return String(value);
  }
  var sliders = Array.prototype.slice.call(document.querySelectorAll("input[type=range]"));
  function centre(slider) {
    var field = $(slider.dataset.field);
    var r = engine.parseNumber(field.value, field.name);
    var out = $(slider.id + "-value");
    if (!r.ok) return;
    var v = r.value;
    if (slider.dataset.log) {
      if (!(v > 0) || !isFinite(v)) {
        slider.disabled = true;
        out.textContent = "il valore deve essere positivo";
        return;
      }
      slider.disabled = false;
      slider.dataset.centre = String(v);
      slider.value = String(STEPS / 2);
    } else {
      var span = v > 0 ? 2 * v : v < 0 ? -2 * v : 100;
      slider.dataset.span = String(span);
      slider.value = String(Math.round(Math.min(Math.max(v / span, 0), 1) * STEPS));
    }
    out.textContent = field.value + " " + slider.dataset.unit;
    slider.setAttribute("aria-valuetext", field.value + " " + slider.dataset.unit);
  }
  function sliderValue(slider) {
    var pos = Number(slider.value);
    if (slider.dataset.log) return Number(slider.dataset.centre) * Math.pow(10, (pos - STEPS / 2) / (STEPS / 2) * LOG_DECADES);
    return pos / STEPS * Number(slider.dataset.span);
  }
  sliders.forEach(function (slider) {
    slider.addEventListener("input", function () {
      var field = $(slider.dataset.field);
      field.value = engineering(sliderValue(slider));
      $(slider.id + "-value").textContent = field.value + " " + slider.dataset.unit;
      slider.setAttribute("aria-valuetext", field.value + " " + slider.dataset.unit);
      fieldChanged(field, true);
    });
  });
  function sliderOf(field) {
    return sliders.filter(function (s) { return s.dataset.field === field.id; })[0];
  }

  // A change of a field: the address follows, its slider follows, and the automatic update runs after a quiet time.
  function fieldChanged(field, fromSlider) {
    writeAddress();
    var slider = sliderOf(field);
    if (slider && !fromSlider) centre(slider);
    if (!$("auto-update").checked) return;
    clearTimeout(autoTimer);
    autoTimer = setTimeout(function () {
      var quiet = true;
      autoTimer = null;
      $("auto-status").textContent = "";
      launch(function () {
        return computeValues(quiet).then(function (r) {
          if (!r || !r.ok || $("Form2").hidden || !lastGraph) return r;
          return lastGraph === "steady" ? plotSteadyState(quiet) : plotWithTransient(quiet);
        });
      });
    }, QUIET_MS);
  }
  FIELDS.forEach(function (f) {
    $(f[1]).addEventListener("input", function () { fieldChanged($(f[1]), false); });
  });

  // The resonance curve, computed by workers.
  function setProgress(shown, done, total) {
    $("sweep-progress").hidden = !shown;
    if (shown) {
      var share = total > 0 ? Math.round(100 * done / total) : 0;
      $("sweep-progress-bar").value = share;
      $("sweep-progress-text").textContent = "Simulazione in corso... " + share + " %";
    }
  }
  function runSweep(workers) {
    var t = texts();
    var figures = engine.figures(t);
    if (!figures.ok) {
      showFault(figures.message);
      return Promise.resolve(null);
    }
    var fromText = $("sweep-from").value.trim(), toText = $("sweep-to").value.trim();
    var from = fromText ? engine.parseNumber(fromText, "da") : { ok: true, value: figures.fris / 10 };
    var to = toText ? engine.parseNumber(toText, "a") : { ok: true, value: figures.fris * 10 };
    var count = engine.parseNumber($("sweep-points").value, "punti");
    var bad = [from, to, count].filter(function (r) { return !r.ok; })[0];
    if (bad) {
      showFault(bad.message);
      return Promise.resolve(null);
    }
    var frequencies = engine.logSpaced(from.value, to.value, Math.round(count.value));
    if (!frequencies.ok) {
      showFault(frequencies.message);
      return Promise.resolve(null);
    }
    if (sweepRun) sweepRun.cancel();
    var f = engine.parseNumber(t.f, "f");
    setProgress(true, 0, frequencies.frequencies.length);
    var run = RlcResonance.Sweep(t, frequencies.frequencies,
      workers || Math.min(navigator.hardwareConcurrency || 2, 8), function (done, total) { setProgress(true, done, total); });
    sweepRun = run;
    return run.promise.then(function (result) {
      sweepRun = null;
      setProgress(false);
      var analysis = engine.analyse(t, result.points);
      curve = { points: result.points, analysis: analysis, texts: t, f: f.ok ? f.value : NaN,
        workerMilliseconds: result.workerMilliseconds };
      RlcResonance.Draw($("sweep-canvas"), curve, analysis, curve.f);
      $("sweep-summary").textContent = summary(curve);
      $("sweep-png").disabled = false;
      $("sweep-csv").disabled = false;
      return curve;
    }, function (error) {
      if (sweepRun === run) sweepRun = null;
      setProgress(false);
      if (error && error.cancelled) return null;
      showFault(error && error.message ? error.message : String(error));
      return null;
    });
  }
  function summary(c) {
    var a = c.analysis, sci4 = function (v) { return format(v, 2); }, sci2 = function (v) { return format(v, 1); };
    var lines = [];
    var t = c.texts;
    lines.push("Curva per E = " + t.E + " V, R = " + t.R + " ohm, C = " + t.C + " F, L = " + t.L + " H, f = " + t.f +
      " Hz, N = " + t.N + ", NP = " + t.NP + "; " + c.points.length + " punti da " + RlcResonance.withPrefix(c.points[0].f, "Hz") +
      " a " + RlcResonance.withPrefix(c.points[c.points.length - 1].f, "Hz") + ".");
    lines.push("fris = " + sci4(a.fris) + " Hz; Qris = " + sci2(a.Qris) + ".");
    var edge = function (name, e) {
      return e.f !== null ? name + " = " + sci4(e.f) + " Hz" : name + (e.beyondRange ? " fuori dall'intervallo" : " non trovata");
    };
    lines.push("Banda a metà potenza: " + edge("f1", a.f1) + "; " + edge("f2", a.f2) + ".");
    lines.push(a.measuredQ !== null ? "Q misurato = fris / (f2 − f1) = " + sci2(a.measuredQ) + " (Qris = " + sci2(a.Qris) + ")."
      : "Q misurato: non si può dire, una delle due frequenze della banda manca.");
    if (a.subResonances.length)
      lines.push("Sottorisonanze: " + a.subResonances.map(function (s) {
        return "fris/" + s.harmonic + " a " + sci4(s.f) + " Hz";
      }).join("; ") + ".");
    a.simulatedFaults.forEach(function (r) {
      lines.push("Punti simulati mancanti da " + RlcResonance.withPrefix(r.fFrom, "Hz") + " a " +
        RlcResonance.withPrefix(r.fTo, "Hz") + ": " + r.kind + " (" + r.message + ").");
    });
    return lines.join("\n");
  }
  $("sweep-run").addEventListener("click", function () { runSweep(); });
  $("sweep-cancel").addEventListener("click", function () {
    if (sweepRun) sweepRun.cancel();
    $("sweep-run").focus();
  });
  $("sweep-png").addEventListener("click", function () {
    $("sweep-canvas").toBlob(function (blob) { download("risonanza.png", blob); }, "image/png");
  });
  $("sweep-csv").addEventListener("click", function () {
    if (curve) download("risonanza.csv", new Blob([RlcResonance.Csv(curve, shortest)], { type: "text/csv" }));
  });

  // The three commands.
  var commands = {
    compute: function () { return computeValues(false); },
    steady: function () { lastGraph = "steady"; return plotSteadyState(false); },
    transient: function () { lastGraph = "transient"; return plotWithTransient(false); }
  };
  // A command clicked while another runs is left alone, as behind the desktop's progress dialog.
  Array.prototype.forEach.call(document.querySelectorAll("button[data-command]"), function (b) {
    b.addEventListener("click", function () {
      if (!running) launch(commands[b.dataset.command]);
    });
  });

  // Served over HTTP(S), the page keeps its files for offline use; from disk there is nothing to keep.
  if ((location.protocol === "http:" || location.protocol === "https:") && navigator.serviceWorker)
    navigator.serviceWorker.register("service-worker.js").catch(function () {});

  RlcCommands.Prepare();
  var ready = RlcEngine().then(function (m) {
    engine = m;
    var wanted = readAddress();
    writeAddress();
    sliders.forEach(centre);
    describePlot();
    $("Text4").focus();
    return wanted.compute ? launch(function () { return computeValues(false); }).then(function () { return m; }) : m;
  });

  // What the tests and the benchmark reach the page through.
  window.rlcPage = {
    ready: ready,
    engine: function () { return engine; },
    texts: texts,
    drawing: drawing,
    drawn: function () { return drawn; },
    readoutAt: readoutAt,
    figureLegend: figureLegend,
    figurePng: function () { return figureCanvas().toDataURL("image/png"); },
    figureSvg: figureSvg,
    samplesCsv: samplesCsv,
    settled: function () { return launched ? launched.then(function () { return true; }) : Promise.resolve(true); },
    running: function () { return running !== null; },
    runSweep: runSweep,
    curve: function () { return curve; },
    curveCsv: function () { return curve ? RlcResonance.Csv(curve, shortest) : ""; },
    engineering: engineering
  };
}
