// The page: the main window's fields and commands, the plot window's drawing and read-out, the faults, the address,
// the exports, the resonance curve and the sliders, all through the engine compiled to WebAssembly.
import RlcEngine from "rlc-engine";
import * as RlcPlot from "./plot.js";
import * as RlcCommands from "./commands.js";
import * as RlcResonance from "./resonance.js";
import * as RlcMeasurements from "./measurements.js";
import * as RlcTools from "./plot_tools.js";
import { startSpectrum } from "./spectrum.js";
import { StartStudy, TextBoxesPart } from "./study.js";
import { MeasurementsPart } from "./study_measurements.js";
import { ViewTogglesPart } from "./study_view.js";

/// Runs the page: binds its controls, starts its engine and its first worker, and reads the address.
export function startPage() {
  var FIELDS = [];   // [name, element id] of the seven fields, from the engine's table once it is ready
  var CAPTIONS = {}; // the two graphs' captions, from the engine
  var QUIET_MS = 150; // the automatic update waits this long after the last change
  var PROGRESS_DELAY_MS = 300; // a command still running after this long shows its progress and Annulla
  var $ = function (id) { return document.getElementById(id); };

  var engine = null;
  var drawing = new RlcPlot.Drawing($("plot-canvas"));
  var drawn = null;         // what the read-out and the exports follow: the graph that drew a slot last
  // The plot window's tools: traces, exact solution, common scale, numbered axes, from the engine that drew the graph.
  var tools = new RlcTools.PlotTools({
    engine: function () { return engine; }, drawing: drawing, drawn: function () { return drawn; },
    view: function () { return view; }, viewGeometry: function () { return viewGeometry(); },
    redraw: function () { redrawCursor(); describePlot(); showCursorPanel(); }, cursors: function () { return cursors; },
    plotTools: function (geometry, options) { return RlcCommands.PlotTools(geometry, options); },
    heading: function () { var s = study && study.capture(); return s ? { title: s.title, notes: s.notes } : null; }
  });
  RlcTools.bindToggles(tools, $("view-tools"));
  var lastGraph = null;     // "steady" or "transient", for the automatic update
  var cursor = null;        // the keyboard cursor's pixel, once an arrow key has moved it
  var cursors = { A: null, B: null }; // the samples under cursors A and B, from the engine that drew the graph
  var curve = null;         // the resonance curve shown, with its analysis and parameters
  var sweepRun = null;
  var autoTimer = null;
  var running = null;       // the command under way in its worker: { cancel }
  var launched = null;      // the promise of the command under way, with what it does to the page when it ends
  var spectrum = null;      // the "Spettro" panel, once the engine is ready
  var study = null;         // the open study (study.js)

  function texts() {
    var t = {};
    FIELDS.forEach(function (f) { t[f[0]] = $(f[1]).value; });
    return t;
  }
  function format(value, kind) { return engine.formatNumber(value, kind); }

  // Faults: the message in the page, the field it names focused; while updating automatically, one line instead.
  // `fieldId` is the text box the engine says the fault is about, or null.
  var faultReturn = null;
  function showFault(message, quiet, fieldId) {
    if (quiet) {
      $("auto-status").textContent = message;
      return;
    }
    $("fault-text").textContent = message;
    $("fault").hidden = false;
    var field = fieldId ? $(fieldId) : null;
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
        showFault(r.message, quiet, r.field);
        return r;
      }
      [["Label5", r.Qris], ["Label9", r.fris], ["Label12", r.iseriePicco]].forEach(function (p) {
        if ($(p[0]).textContent !== p[1]) $(p[0]).textContent = p[1];
      });
      if (!quiet) bringIntoView("results");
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
    clearCursors();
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
    var description = drawn ? drawn.description : null;
    $("plot-description").textContent = engine.plotDescription(description, !!drawn && tools.options.exact,
      drawn ? tools.notes() : "");
  }

  function startSlots(state) {
    if (state.started) return;
    state.started = true;
    $("Form2-Label1").textContent = state.caption;
    drawn = new RlcPlot.DrawnGraph({ caption: state.caption, parameters: state.parameters, transient: state.transient });
    clearCursors(); // a new graph starts without cursors, on the whole view
    view = null;
    tools.reset();
    canvas.classList.remove("zoomed");
    describePlot();
  }

  // The plot window shown and its frame drawn, once a graph has something to show: a cancelled one changes nothing.
  function startGraph(quiet) {
    loadPlotWindow();
    if (quiet) drawing.clear();
    drawing.drawFrame(frameInPixels());
    redrawCursor();
  }

  function plotSteadyState(quiet) {
    return perform("steady", quiet).then(function (r) {
      if (!r) return null;
      startGraph(quiet);
      if (!r.ok) {
        showFault(r.message, quiet, r.field);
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
      tools.update();
      if (!quiet) bringIntoView("Form2");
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
        if (!quiet) bringIntoView("Form2");
      }
      drawing.drawSlots(periods.map(function (period) { return period.points; }));
      periods.forEach(function (period) { drawn.slotPeaks.push(period.peak); });
      redrawCursor();
    }).then(function (r) {
      if (!r) return null;
      if (!state) startGraph(quiet);
      if (r.drawFault) showFault(r.drawFault, quiet);
      else if (!r.ok) showFault(r.message, quiet, r.field);
      else $("Form2-Label1").textContent = CAPTIONS.transient;
      redrawCursor();
      tools.update();
      if (!quiet) bringIntoView("Form2");
      return r;
    });
  }

  // The frame's lines, from plot units to the drawing's pixels.
  function frameInPixels() {
    return engine.frameLines().map(function (l) {
      var a = engine.userToPixel(l[0], l[1], drawing.geometry), b = engine.userToPixel(l[2], l[3], drawing.geometry);
      return [a[0], a[1], b[0], b[1], l[4]];
    });
  }
  // The read-out: the pointer's or the keyboard cursor's pixel, converted by the drawing it is over, in single
  // precision as the desktop's drawing coordinates are; { shown, spoken }.
  function readoutOf(px, py) {
    if (!drawn) return { shown: "", spoken: "" };
    var user = engine.pixelToUser(px, py, viewGeometry());
    return engine.readout(user[0], user[1], drawn.description.parameters, drawn.slotPeaks);
  }
  function readoutAt(px, py) { return readoutOf(px, py).shown; }
  function canvasPixel(offsetX, offsetY) {
    var c = $("plot-canvas");
    return [Math.floor(offsetX * c.width / (c.clientWidth || c.width)),
      Math.floor(offsetY * c.height / (c.clientHeight || c.height))];
  }
  // A command's result brought into view once it is there, the focus left where it is (a screen reader's place).
  function bringIntoView(id) {
    var e = $(id);
    if (e && !e.hidden) e.scrollIntoView({ block: "nearest", inline: "nearest" });
  }
  function showReadout(readout, clientX, clientY) {
    var text = readout.shown;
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
    var spoken = readout.spoken;
    if ($("plot-readout").textContent !== spoken) $("plot-readout").textContent = spoken;
  }
  var canvas = $("plot-canvas");
  canvas.addEventListener("mousemove", function (e) {
    // Whole pixels of the drawing, as the desktop reports them at one device pixel to a logical one, wherever the
    // canvas is shown narrower than its drawing (on a phone).
    var p = canvasPixel(e.offsetX, e.offsetY);
    showReadout(readoutOf(p[0], p[1]), e.clientX, e.clientY);
  });
  canvas.addEventListener("mouseleave", function () { $("tooltip").hidden = true; });

  // A click or a tap sets cursor A, Shift+click, a long press or a second finger's tap cursor B; a finger that moves
  // is the page scrolling, and sets nothing.
  var LONG_PRESS_MS = 500, TAP_SLOP = 10;
  var presses = {};
  var gesture = null; // a pan or a pinch under way: the view and the pointers it started from
  function pressList() { return Object.keys(presses).map(function (id) { return presses[id]; }); }
  canvas.addEventListener("pointerdown", function (e) {
    if (e.pointerType === "mouse" && e.button !== 0) return;
    var others = pressList();
    var press = { x: e.offsetX, y: e.offsetY, atX: e.offsetX, atY: e.offsetY, done: false, second: others.length > 0,
      moved: false, timer: null };
    presses[e.pointerId] = press;
    others.forEach(function (p) { clearTimeout(p.timer); });
    gesture = null;
    if (e.pointerType === "touch" && others.length === 0)
      press.timer = setTimeout(function () {
        press.done = true;
        placeCursor("B", canvasPixel(press.x, press.y)[0]);
      }, LONG_PRESS_MS);
  });
  canvas.addEventListener("pointermove", function (e) {
    var press = presses[e.pointerId];
    if (!press) return;
    press.atX = e.offsetX;
    press.atY = e.offsetY;
    if (Math.hypot(press.atX - press.x, press.atY - press.y) > TAP_SLOP) {
      press.moved = true;
      clearTimeout(press.timer);
    }
    var list = pressList();
    if (list.length === 2) {
      // A pinch zooms the time about the fingers' middle, from the view it started on; fingers set one above the
      // other zoom the height, as Shift+wheel does.
      var a = list[0], b = list[1];
      if (!gesture || !gesture.pinch) {
        var up = Math.abs(a.y - b.y) > Math.abs(a.x - b.x);
        gesture = { pinch: true, view: currentView(), vertical: up, span: (up ? Math.abs(a.y - b.y) : Math.abs(a.x - b.x)) || 1 };
      }
      var factor = (gesture.vertical ? Math.abs(a.atY - b.atY) : Math.abs(a.atX - b.atX)) / gesture.span;
      var middle = canvasPixel((a.atX + b.atX) / 2, (a.atY + b.atY) / 2);
      if (factor > 0) zoomFrom(gesture.view, middle[0], factor, gesture.vertical ? middle[1] : undefined);
      a.moved = b.moved = true;
    } else if (list.length === 1 && press.moved && view) {
      // A drag pans only while zoomed; otherwise a finger's drag is the page's to scroll.
      if (!gesture || gesture.pinch) gesture = { pinch: false, view: currentView(), x: press.x };
      var g = gesture.view, span = g.right - g.left;
      var dx = (canvasPixel(press.atX, 0)[0] - canvasPixel(gesture.x, 0)[0]) * span / (drawing.width - 1);
      setView({ left: g.left - dx, right: g.right - dx, bottom: g.bottom, top: g.top });
    }
  });
  function endPress(e, cancelled) {
    var press = presses[e.pointerId];
    if (!press) return;
    delete presses[e.pointerId];
    clearTimeout(press.timer);
    if (pressList().length === 0) gesture = null;
    if (cancelled || press.done || press.moved) return;
    placeCursor(e.shiftKey || press.second ? "B" : "A", canvasPixel(press.x, press.y)[0]);
  }
  canvas.addEventListener("pointerup", function (e) { endPress(e, false); });
  canvas.addEventListener("pointercancel", function (e) { endPress(e, true); });
  // The wheel zooms the time about the pointer, as the desktop's does.
  canvas.addEventListener("wheel", function (e) {
    if (!drawn || drawn.slotPeaks.length === 0 || running) return;
    e.preventDefault();
    // Shift+wheel zooms the height about the pointer; some systems turn it into a sideways turn.
    var turn = e.deltaY !== 0 ? e.deltaY : e.deltaX;
    var at = canvasPixel(e.offsetX, e.offsetY);
    zoomFrom(currentView(), at[0], turn < 0 ? WHEEL_ZOOM : 1 / WHEEL_ZOOM, e.shiftKey ? at[1] : undefined);
  }, { passive: false });

  // The zoomed view: a window of the time in plot units, null for the whole plot. Zoomed, the graph drawn last is
  // drawn again from its samples, by the worker that drew it, at full resolution for the view.
  var WHEEL_ZOOM = 1.25, KEY_ZOOM = 2, MINIMUM_SAMPLES = 4, MINIMUM_HEIGHT = 0.5;
  var view = null;
  var zoomed = null; // the drawing of the zoomed view
  var viewAsked = 0;
  function viewGeometry() {
    return view ? { width: drawing.width, height: drawing.height, view: { left: view.left, right: view.right, bottom: view.bottom, top: view.top } }
      : drawing.geometry;
  }
  function currentView() { return view || { left: 0, right: 100, bottom: 0, top: 100 }; }
  // The time zoomed about the pixel column px, or, with a pixel row py, the height about that row (Shift+wheel).
  function zoomFrom(from, px, factor, py) {
    var next = { left: from.left, right: from.right, bottom: from.bottom, top: from.top };
    if (py === undefined) {
      var x = from.left + px * (from.right - from.left) / Math.max(1, drawing.width - 1);
      next.left = x - (x - from.left) / factor;
      next.right = x + (from.right - x) / factor;
    } else {
      var y = from.top - py * (from.top - from.bottom) / Math.max(1, drawing.height - 1);
      next.bottom = y - (y - from.bottom) / factor;
      next.top = y + (from.top - y) / factor;
    }
    setView(next);
  }
  function setView(wanted) {
    if (!drawn || drawn.slotPeaks.length === 0) return Promise.resolve(null);
    var p = drawn.description.parameters;
    var narrowest = Math.min(100, 100 * MINIMUM_SAMPLES / Math.max(1, p.N * p.NP));
    var span = Math.min(100, Math.max(narrowest, wanted.right - wanted.left));
    var left = Math.min(Math.max(wanted.left, 0), 100 - span);
    // The height no less than eighty times smaller than the whole, as the desktop's.
    var bottom = wanted.bottom === undefined ? currentView().bottom : wanted.bottom;
    var top = wanted.top === undefined ? currentView().top : wanted.top;
    var height = Math.min(100, Math.max(MINIMUM_HEIGHT, top - bottom));
    bottom = height >= 100 ? 0 : Math.min(Math.max(bottom, 0), 100 - height);
    var next = span >= 100 && height >= 100 ? null
      : { left: span >= 100 ? 0 : left, right: span >= 100 ? 100 : left + span, bottom: bottom, top: bottom + height };
    if (!next) {
      view = null;
      canvas.classList.remove("zoomed");
      redrawCursor();
      showCursorPanel();
      tools.update();
      return Promise.resolve(null);
    }
    view = next;
    canvas.classList.add("zoomed");
    var asked = ++viewAsked;
    var geometry = viewGeometry();
    return RlcCommands.ViewPolylines(geometry).then(function (r) {
      if (asked !== viewAsked || !r.ok || !view) return null;
      if (!zoomed) zoomed = new RlcPlot.Drawing(document.createElement("canvas"), drawing.width, drawing.height);
      zoomed.clear();
      var axis = engine.userToPixel(0, 50, geometry)[1];
      zoomed.drawFrame([[0, axis, drawing.width - 1, axis, true]]);
      zoomed.drawSlots(r.lines);
      redrawCursor();
      return tools.update().then(function () { return view; });
    });
  }

  // Cursors A and B: a vertical line through each one's sample, and the panel of their times and values.
  var CURSOR_COLOURS = { A: "rgb(0,0,160)", B: "rgb(160,0,120)" };
  function paintCursors(on) {
    var g = on || drawing.context;
    ["A", "B"].forEach(function (name) {
      var sample = cursors[name];
      if (!sample) return;
      var x = Math.round(engine.userToPixel(sample.x, 0, viewGeometry())[0]) + 0.5;
      g.save();
      g.strokeStyle = CURSOR_COLOURS[name];
      g.fillStyle = CURSOR_COLOURS[name];
      g.lineWidth = 1;
      g.beginPath();
      g.moveTo(x, 0); g.lineTo(x, drawing.height);
      g.stroke();
      g.font = "bold 12px 'Liberation Sans', 'DejaVu Sans', Arial, sans-serif";
      g.fillText(name, x + 3, 14);
      g.restore();
    });
  }
  function showCursorPanel() {
    var lines = cursors.A || cursors.B ? engine.cursorPanelShown(cursors.A, cursors.B, tools.options.traces) : [];
    var panel = $("cursor-panel");
    panel.hidden = lines.length === 0;
    var text = lines.join("\n");
    if (panel.textContent !== text) panel.textContent = text;
  }
  function clearCursors() {
    cursors = { A: null, B: null };
    showCursorPanel();
  }
  var cursorAsked = 0; // the latest cursor asked for: an answer to an earlier one is dropped
  function placeCursor(name, px) {
    if (!drawn || drawn.slotPeaks.length === 0) return Promise.resolve(null);
    var x = engine.pixelToUser(px, 0, viewGeometry())[0];
    var asked = ++cursorAsked;
    return RlcCommands.NearestSample(x).then(function (sample) {
      if (asked !== cursorAsked || !sample) return null;
      cursors[name] = sample;
      redrawCursor();
      showCursorPanel();
      return sample;
    });
  }
  function redrawCursor() {
    var shown = tools.shownImage();
    if (shown) drawing.context.putImageData(shown, 0, 0);
    else if (view && zoomed) drawing.context.putImageData(zoomed.image, 0, 0);
    else drawing.show();
    // A fitted waveform over the steady-state graph, painted over the drawing and never into it; a zoomed view leaves
    // it out, as the window's does.
    if (measurements && drawn && !drawn.description.transient && !view && drawn.slotPeaks.length)
      measurements.paintWaveform(drawing.context, drawn.description.parameters, drawn.slotPeaks[0], drawing.geometry);
    paintCursors();
    tools.showOver($("view-layer"), drawing.context, drawing.width, drawing.height);
    tools.makeRoom($("Form2-Picture1").parentNode, $("Form2-Picture1"));
    tools.showAround($("axis-layer"), $("plot-canvas"), $("Form2-Picture1"));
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
    var axis = engine.frameLines().filter(function (l) { return l[4]; })[0];
    var c = cursor ? cursor.slice() : [0, Math.floor(engine.userToPixel(0, axis[1], viewGeometry())[1])];
    switch (e.key) {
      case "ArrowLeft": c[0] -= across; break;
      case "ArrowRight": c[0] += across; break;
      case "ArrowUp": c[1] -= down; break;
      case "ArrowDown": c[1] += down; break;
      case "Home": c[0] = 0; break;
      case "End": c[0] = w - 1; break;
      case "Enter":
        e.preventDefault();
        var at = cursor || c;
        placeCursor(e.shiftKey ? "B" : "A", at[0]);
        return;
      case "Delete":
        e.preventDefault();
        clearCursors();
        redrawCursor();
        return;
      case "+": case "=": case "-": case "0":
        e.preventDefault();
        if (running) return;
        if (e.key === "0") setView({ left: 0, right: 100, bottom: 0, top: 100 });
        else zoomFrom(currentView(), (drawing.width - 1) / 2, e.key === "-" ? 1 / KEY_ZOOM : KEY_ZOOM);
        return;
      default: return;
    }
    e.preventDefault();
    cursor = [Math.min(Math.max(c[0], 0), w - 1), Math.min(Math.max(c[1], 0), h - 1)];
    redrawCursor();
    var box = canvas.getBoundingClientRect();
    showReadout(readoutOf(cursor[0], cursor[1]), box.left + cursor[0], box.top + cursor[1]);
  });
  $("Form2-Picture1").addEventListener("blur", function () { $("tooltip").hidden = true; });
  // The numbers round the plot follow the plot's size on the page: a window made narrower reflows it.
  window.addEventListener("resize", function () {
    tools.makeRoom($("Form2-Picture1").parentNode, $("Form2-Picture1"));
    tools.showAround($("axis-layer"), $("plot-canvas"), $("Form2-Picture1"));
  });

  // The figure, laid out as the desktop's: the drawing as on the screen with the numbered axes beside it and the
  // legend under them, with the lines of the cursors' panel.
  function cursorFigureLines() {
    var lines = cursors.A || cursors.B ? engine.cursorPanelShown(cursors.A, cursors.B, tools.options.traces) : [];
    var own = (cursors.A ? 1 : 0) + (cursors.B ? 1 : 0);
    return lines.map(function (line, k) { return engine.cursorFigureLine(line, k < own); });
  }
  function figureLegend() {
    return tools.figureLayout(cursorFigureLines()).legend.split("\n");
  }
  function shownImage() { return tools.shownImage() || (view && zoomed ? zoomed.image : drawing.image); }
  function figureCanvas() {
    return tools.figureCanvas(shownImage(), function (g) { paintCursors(g); }, cursorFigureLines());
  }
  function figureSvg() {
    var base = view && zoomed ? zoomed : drawing;
    return tools.figureSvg(function (left, top) { return base.svgStrokes(left, top); }, cursorFigureLines());
  }
  // Printing: the figure as SVG, with its caption and parameters in the legend, on a page of its own.
  function preparePrint() {
    var holder = $("print-figure");
    var has = !!(drawn && drawn.slotPeaks.length > 0);
    document.body.classList.toggle("prints-figure", has);
    holder.innerHTML = has ? figureSvg().replace(/^<\?xml[^>]*>\n/, "") : "";
  }
  window.addEventListener("beforeprint", preparePrint);
  window.matchMedia("print").addEventListener("change", function (event) { if (event.matches) preparePrint(); });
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
      if (!r.ok) return showFault(r.message, false, r.field);
      download("campioni.csv", new Blob([r.csv], { type: "text/csv" }));
    });
  });

  // The address: the seven fields as #E=10&R=25..., kept up to date; &calcola computes on load. A pair that does not
  // decode (a lone %, a cut UTF-8 sequence) is told in the page and skipped; the others load.
  function writeAddress() {
    var t = texts();
    var hash = "#" + FIELDS.map(function (f) { return f[0] + "=" + encodeURIComponent(t[f[0]]); }).join("&");
    if (location.hash !== hash) history.replaceState(null, "", hash);
  }
  function readAddress() {
    var wanted = { compute: false, bad: [], study: null, fields: [] };
    location.hash.replace(/^#/, "").split("&").forEach(function (pair) {
      if (!pair) return;
      var eq = pair.indexOf("=");
      var key, value;
      try {
        key = decodeURIComponent(eq < 0 ? pair : pair.slice(0, eq));
        value = eq < 0 ? "" : decodeURIComponent(pair.slice(eq + 1).replace(/\+/g, " "));
      } catch (error) {
        wanted.bad.push(pair);
        return;
      }
      if (key === "calcola") wanted.compute = true;
      if (key === "studio") wanted.study = value;
      FIELDS.forEach(function (f) {
        if (f[0] !== key) return;
        $(f[1]).value = value;
        wanted.fields.push([f[1], value]);
      });
    });
    return wanted;
  }
  // `studyRefusal`: why the address's study was not opened, or null.
  function reportAddress(bad, studyRefusal) {
    var box = $("address-status");
    var lines = bad.length === 0 ? [] : [(bad.length === 1 ? "Nell'indirizzo la coppia " : "Nell'indirizzo le coppie ") +
      bad.map(function (pair) { return "\"" + pair + "\""; }).join(", ") +
      (bad.length === 1 ? " non si legge (una sequenza % non valida): è stata ignorata." :
        " non si leggono (sequenze % non valide): sono state ignorate.")];
    if (studyRefusal) lines.push(studyRefusal);
    box.hidden = lines.length === 0;
    box.textContent = lines.join("\n");
  }

  // Sliders: the desktop's scales from the engine, logarithmic for R, C, L and f over two decades either way of the
  // field's value and linear for E from 0 to twice its value (from twice a negative value to 0).
  var sliders = Array.prototype.slice.call(document.querySelectorAll("input[type=range]"));
  function showSliderValue(slider, value) {
    $(slider.id + "-value").textContent = engine.sliderShownText(value, slider.dataset.unit);
    slider.setAttribute("aria-valuetext", engine.sliderValueText(value, slider.dataset.unit));
  }
  function centre(slider) {
    var field = $(slider.dataset.field);
    var r = engine.parseNumber(field.value, field.name);
    if (!r.ok) return;
    var logarithmic = !!slider.dataset.log;
    var scale = engine.sliderScale(logarithmic, r.value);
    if (!scale.shows) {
      slider.disabled = true;
      showSliderValue(slider, r.value);
      return;
    }
    slider.disabled = false;
    slider.dataset.centre = String(r.value);
    slider.max = String(scale.maximum);
    slider.value = String(scale.centre);
    showSliderValue(slider, r.value);
  }
  function sliderText(slider) {
    return engine.sliderText(!!slider.dataset.log, Number(slider.dataset.centre), Number(slider.value));
  }
  sliders.forEach(function (slider) {
    slider.addEventListener("input", function () {
      var field = $(slider.dataset.field);
      field.value = sliderText(slider);
      var r = engine.parseNumber(field.value, field.name);
      if (r.ok) showSliderValue(slider, r.value);
      fieldChanged(field, true);
    });
  });
  function sliderOf(field) {
    return sliders.filter(function (s) { return s.dataset.field === field.id; })[0];
  }

  // A change of a field: the address follows, its slider follows, and the automatic update runs after a quiet time.
  function fieldChanged(field, fromSlider) {
    writeAddress();
    if (study) study.edited();
    var slider = sliderOf(field);
    if (slider && !fromSlider) centre(slider);
    scheduleUpdate();
  }
  function scheduleUpdate() {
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
        }).then(function (r) {
          return r && r.ok && spectrum ? spectrum.follow(quiet).then(function () { return r; }) : r;
        });
      });
    }, QUIET_MS);
  }
  function listenToFields() {
    FIELDS.forEach(function (f) {
      $(f[1]).addEventListener("input", function () { fieldChanged($(f[1]), false); });
    });
  }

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
      showFault(figures.message, false, figures.field);
      return Promise.resolve(null);
    }
    // The range and the count read as the window reads them: the fields' numbers, the count rounded as N is.
    var frequencies = engine.sweepFrequencies($("sweep-from").value.trim(), $("sweep-to").value.trim(),
      $("sweep-points").value, figures.fris);
    if (!frequencies.ok) {
      showFault(frequencies.message);
      $(frequencies.message.indexOf("punti") >= 0 || frequencies.message.indexOf("intero") >= 0 ? "sweep-points" : "sweep-from").focus();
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
      fitSweepCanvas();
      drawCurve();
      bringIntoView("sweep-canvas");
      $("sweep-summary").textContent = summary(curve);
      $("sweep-png").disabled = false;
      picked = null;
      $("sweep-readout").textContent = "";
      $("sweep-use").disabled = true;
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
  // The curve with the measured points of the "Misure" panel over it, as the resonance window draws them.
  var measurements = null;
  function drawCurve() {
    if (curve) RlcResonance.Draw($("sweep-canvas"), curve, curve.analysis, curve.f, withPrefix, measurements ? measurements.peaks() : []);
  }
  // The chart drawn at the width it is shown, up to its own 1000 × 420, so that its texts stay 12 CSS pixels on a
  // narrow screen instead of being scaled down with the canvas.
  function fitSweepCanvas() {
    var c = $("sweep-canvas");
    var box = getComputedStyle(c.parentElement);
    var room = Math.floor(c.parentElement.clientWidth - parseFloat(box.paddingLeft) - parseFloat(box.paddingRight) - 2);
    var width = Math.max(300, Math.min(1000, room));
    if (c.width !== width) {
      c.width = width;
      c.height = width < 1000 ? Math.round(Math.max(300, width * 0.75)) : 420;
    }
  }
  // An SI prefix for the curve's numbers, in three digits: "159 Hz", "1.59 kHz", "261 mA".
  function withPrefix(value, unit) { return engine.siText(value, 3, unit); }
  function curveCsv() { return curve ? engine.resonanceCsv(curve.texts, curve.points).csv : ""; }
  function summary(c) {
    var a = c.analysis, sci4 = function (v) { return format(v, 2); }, sci2 = function (v) { return format(v, 1); };
    var lines = [];
    var t = c.texts;
    lines.push("Curva per E = " + t.E + " V, R = " + t.R + " ohm, C = " + t.C + " F, L = " + t.L + " H, f = " + t.f +
      " Hz, N = " + t.N + ", NP = " + t.NP + "; " + c.points.length + " punti da " + withPrefix(c.points[0].f, "Hz") +
      " a " + withPrefix(c.points[c.points.length - 1].f, "Hz") + ".");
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
      lines.push("Punti simulati mancanti da " + withPrefix(r.fFrom, "Hz") + " a " +
        withPrefix(r.fTo, "Hz") + ": " + r.kind + " (" + r.message + ").");
    });
    return lines.join("\n");
  }
  // A point of the curve picked by the pointer, a tap or Left and Right: its read-out, and "Usa questa frequenza"
  // writes its f into the f field in the shortest text that reads back to it.
  var picked = null;
  function pickPoint(k) {
    if (!curve) return;
    picked = Math.max(0, Math.min(curve.points.length - 1, k));
    $("sweep-readout").textContent = engine.resonanceReadout(curve.points[picked]);
    $("sweep-use").disabled = false;
  }
  $("sweep-canvas").addEventListener("pointerup", function (e) {
    if (!curve) return;
    var c = $("sweep-canvas");
    pickPoint(RlcResonance.NearestPoint(c, curve, e.offsetX * c.width / (c.clientWidth || c.width)));
  });
  $("sweep-canvas").addEventListener("keydown", function (e) {
    if (!curve) return;
    var n = curve.points.length, step = e.shiftKey ? Math.max(1, Math.floor(n / 10)) : 1;
    var from = picked === null ? Math.floor(n / 2) : picked;
    var to = e.key === "ArrowLeft" ? from - step : e.key === "ArrowRight" ? from + step : e.key === "Home" ? 0
      : e.key === "End" ? n - 1 : null;
    if (to === null) return;
    e.preventDefault();
    pickPoint(to);
  });
  $("sweep-use").addEventListener("click", function () {
    if (!curve || picked === null) return;
    var field = $(FIELDS.filter(function (f) { return f[0] === "f"; })[0][1]);
    field.value = engine.shortestNumberText(curve.points[picked].f);
    fieldChanged(field, false);
  });
  $("sweep-run").addEventListener("click", function () { runSweep(); });
  $("sweep-cancel").addEventListener("click", function () {
    if (sweepRun) sweepRun.cancel();
    $("sweep-run").focus();
  });
  $("sweep-png").addEventListener("click", function () {
    $("sweep-canvas").toBlob(function (blob) { download("risonanza.png", blob); }, "image/png");
  });
  $("sweep-csv").addEventListener("click", function () {
    if (curve) download("risonanza.csv", new Blob([curveCsv()], { type: "text/csv" }));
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
    FIELDS = engine.fields().map(function (f) { return [f.name, f.objectName]; });
    CAPTIONS = engine.captions();
    listenToFields();
    measurements = RlcMeasurements.Start({
      engine: function () { return engine; },
      texts: texts,
      fieldText: function (name) { return texts()[name]; },
      writeField: function (name, text) {
        var field = $(FIELDS.filter(function (f) { return f[0] === name; })[0][1]);
        field.value = text;
        fieldChanged(field, false);
      },
      redrawCurve: drawCurve,
      redrawPlot: function () { if (drawn) redrawCursor(); },
      download: download
    });
    study = startStudy();
    study.addPart(ViewTogglesPart(tools, $("view-tools"), function () { study.edited(); }));
    study.addPart(MeasurementsPart(measurements, engine, function () { study.edited(); }));
    spectrum = startSpectrum({ engine: engine, texts: texts, fieldIds: FIELDS.map(function (f) { return f[1]; }),
      showFault: showFault, download: download, bringIntoView: bringIntoView });
    var wanted = readAddress();
    var opened = wanted.study === null ? Promise.resolve(null) : study.openLink(wanted.study).then(function (refusal) {
      // The fields the address gives beside the study are read over it.
      wanted.fields.forEach(function (pair) { $(pair[0]).value = pair[1]; });
      return refusal;
    });
    return opened.then(function (studyRefusal) {
      reportAddress(wanted.bad, studyRefusal);
      if (wanted.study === null || studyRefusal) writeAddress();
      sliders.forEach(centre);
      describePlot();
      $("Text4").focus();
      return wanted.compute ? launch(function () { return computeValues(false); }).then(function () { return m; }) : m;
    });
  });

  // The study: the fields as typed and the curve's range and points are the page's parts of it; what the page does
  // not show is kept from the study opened. Opening computes nothing, unless the automatic update is on.
  function startStudy() {
    var fieldsPart = {
      load: function (s) { FIELDS.forEach(function (f) { $(f[1]).value = s.fields[f[0]]; }); },
      save: function (s) { s.fields = texts(); }
    };
    var resonancePart = TextBoxesPart("resonance", ["from", "to", "points"],
      [$("sweep-from"), $("sweep-to"), $("sweep-points")]);
    ["sweep-from", "sweep-to", "sweep-points"].forEach(function (id) {
      $(id).addEventListener("input", function () { study.edited(); });
    });
    return StartStudy({
      engine: engine,
      caption: $("Form1-title").textContent,
      texts: texts,
      showFault: function (message) { showFault(message); },
      download: download,
      parts: [fieldsPart, resonancePart],
      loaded: function (fieldsChanged, fromLink) {
        if (!fromLink) writeAddress();
        sliders.forEach(centre);
        if (spectrum) spectrum.fieldsChanged();
        if (fieldsChanged) scheduleUpdate();
      }
    });
  }

  // What the tests and the benchmark reach the page through.
  window.rlcPage = {
    ready: ready,
    engine: function () { return engine; },
    texts: texts,
    drawing: drawing,
    drawn: function () { return drawn; },
    readoutAt: readoutAt,
    cursors: function () { return cursors; },
    placeCursor: placeCursor,
    setView: setView,
    view: function () { return view; },
    figureLegend: figureLegend,
    tools: tools,
    figurePng: function () { return figureCanvas().toDataURL("image/png"); },
    figureSvg: figureSvg,
    samplesCsv: samplesCsv,
    preparePrint: preparePrint,
    settled: function () { return launched ? launched.then(function () { return true; }) : Promise.resolve(true); },
    running: function () { return running !== null; },
    runSweep: runSweep,
    curve: function () { return curve; },
    curveCsv: curveCsv,
    measurements: function () { return measurements; },
    study: function () { return study; },
    spectrum: function () { return spectrum; }
  };
}
