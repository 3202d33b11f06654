// The resonance curve: its points computed by Web Workers, each with an engine of its own, started from the page's
// bundle; the curve and its marks, drawn with the numbers the engine writes.
import { BUNDLE_URL } from "./bundle_url.js";
import { MEASURED } from "./measurements.js";

// Workers kept between curves, their engines instantiated and their code already optimised by the browser.
var idle = [];
function takeWorker() { return idle.pop() || new Worker(BUNDLE_URL); }

// Computes the points of `frequencies` on `workers` workers, each taking every workers-th point so that the
// cheap and the dear points spread evenly; `onProgress`(done, total). Returns { promise, cancel }.
function Sweep(texts, frequencies, workers, onProgress) {
  var count = frequencies.length;
  var n = Math.max(1, Math.min(workers, count));
  var running = [];
  var done = new Array(n).fill(0);
  var points = new Array(count);
  var cancelled = false;
  var rejectAll = null;
  var promise = new Promise(function (resolve, reject) {
    rejectAll = reject;
    var left = n;
    var times = [];
    for (var w = 0; w < n; ++w) {
      (function (w) {
        var mine = [];
        for (var k = w; k < count; k += n) mine.push(frequencies[k]);
        var worker = takeWorker();
        running.push(worker);
        worker.onerror = function (e) {
          stop();
          reject(new Error("Errore nel calcolo della curva: " + (e.message || "worker")));
        };
        worker.onmessage = function (event) {
          var m = event.data;
          if (m.progress !== undefined) {
            done[w] = m.progress;
            if (onProgress) onProgress(done.reduce(function (a, b) { return a + b; }, 0), count);
            return;
          }
          if (cancelled) return;
          running.splice(running.indexOf(worker), 1);
          idle.push(worker);
          if (!m.result.ok) {
            stop();
            reject(m.result);
            return;
          }
          times[w] = m.result.milliseconds;
          m.result.points.forEach(function (p, j) { points[w + j * n] = p; });
          done[w] = mine.length;
          if (onProgress) onProgress(done.reduce(function (a, b) { return a + b; }, 0), count);
          if (--left === 0) resolve({ points: points, workerMilliseconds: times });
        };
        worker.postMessage({ sweep: true, texts: texts, frequencies: mine });
      })(w);
    }
  });
  function stop() {
    running.forEach(function (worker) { worker.terminate(); });
    running = [];
  }
  return {
    promise: promise,
    cancel: function () {
      cancelled = true;
      stop();
      rejectAll({ cancelled: true });
    }
  };
}

var MARGIN = { left: 70, right: 20, top: 30, bottom: 46 };

// Draws the curve: the light grid and numbered axes, exact line, first harmonic dashed, simulated points in red,
// and the marks fris, f, f1, f2 and the sub-resonances.
// `withPrefix`(value, unit) writes the axes' numbers.
// `measured` holds the "Misure" panel's points as peak currents { f, i, di, included }: green squares with their error
// bars, hollow when left out of the fit, with a legend line of their own.
function Draw(canvas, curve, analysis, f, withPrefix, measured) {
  measured = (measured || []).filter(function (m) { return m.f >= curve.points[0].f && m.f <= curve.points[curve.points.length - 1].f; });
  var g = canvas.getContext("2d");
  var W = canvas.width, H = canvas.height;
  var plotW = W - MARGIN.left - MARGIN.right, plotH = H - MARGIN.top - MARGIN.bottom;
  g.fillStyle = "#fff";
  g.fillRect(0, 0, W, H);
  var pts = curve.points;
  var f0 = pts[0].f, f1 = pts[pts.length - 1].f;
  var top = 0;
  pts.forEach(function (p) {
    [p.simulated, p.exact, p.firstHarmonic].forEach(function (v) { if (v !== null && isFinite(v) && v > top) top = v; });
  });
  measured.forEach(function (m) { if (isFinite(m.i + m.di) && m.i + m.di > top) top = m.i + m.di; });
  if (!(top > 0)) top = 1;
  top *= 1.1;
  var X = function (freq) { return MARGIN.left + (Math.log(freq / f0) / Math.log(f1 / f0)) * plotW; };
  var Y = function (i) { return MARGIN.top + plotH - (i / top) * plotH; };
  g.font = "12px 'DejaVu Sans', 'Liberation Sans', sans-serif";
  g.lineWidth = 1;
  // Grid and axes.
  g.strokeStyle = "#e4e4e4";
  g.fillStyle = "#000";
  g.textAlign = "center";
  for (var e = Math.floor(Math.log10(f0)); e <= Math.ceil(Math.log10(f1)); ++e)
    for (var m = 1; m < 10; ++m) {
      var fr = m * Math.pow(10, e);
      if (fr < f0 || fr > f1) continue;
      var x = Math.round(X(fr)) + 0.5;
      g.beginPath(); g.moveTo(x, MARGIN.top); g.lineTo(x, MARGIN.top + plotH); g.stroke();
      if (m === 1 || m === 2 || m === 5) g.fillText(withPrefix(fr, "Hz"), x, MARGIN.top + plotH + 16);
    }
  var step = Math.pow(10, Math.floor(Math.log10(top / 5)));
  if (top / step > 12) step *= 2;
  if (top / step > 12) step *= 2.5;
  g.textAlign = "right";
  for (var v = 0; v <= top; v += step) {
    var y = Math.round(Y(v)) + 0.5;
    g.beginPath(); g.moveTo(MARGIN.left, y); g.lineTo(MARGIN.left + plotW, y); g.stroke();
    g.fillText(withPrefix(v, "A"), MARGIN.left - 6, y + 4);
  }
  g.strokeStyle = "#000";
  g.strokeRect(MARGIN.left + 0.5, MARGIN.top + 0.5, plotW, plotH);
  g.textAlign = "center";
  g.fillText("f", MARGIN.left + plotW / 2, H - 10);
  g.save();
  g.translate(16, MARGIN.top + plotH / 2);
  g.rotate(-Math.PI / 2);
  g.fillText("iserie di picco", 0, 0);
  g.restore();
  // Curves: a gap wherever a point has no value.
  var line = function (value, color, dash) {
    g.strokeStyle = color;
    g.setLineDash(dash);
    g.beginPath();
    var pen = false;
    pts.forEach(function (p) {
      var val = value(p);
      if (val === null || !isFinite(val)) { pen = false; return; }
      if (pen) g.lineTo(X(p.f), Y(val)); else g.moveTo(X(p.f), Y(val));
      pen = true;
    });
    g.stroke();
    g.setLineDash([]);
  };
  line(function (p) { return p.firstHarmonic; }, "#2a7d2a", [6, 4]);
  line(function (p) { return p.exact; }, "#1f3f9a", []);
  g.fillStyle = "#ff0000";
  pts.forEach(function (p) {
    if (p.simulated !== null) g.fillRect(Math.round(X(p.f)) - 1, Math.round(Y(p.simulated)) - 1, 3, 3);
  });
  g.strokeStyle = g.fillStyle = MEASURED;
  measured.forEach(function (m) {
    var x = Math.round(X(m.f)) + 0.5, y = Math.round(Y(m.i)) + 0.5;
    if (m.di > 0) {
      g.beginPath(); g.moveTo(x, Y(m.i - m.di)); g.lineTo(x, Y(m.i + m.di)); g.stroke();
      g.beginPath(); g.moveTo(x - 3, Y(m.i - m.di)); g.lineTo(x + 3, Y(m.i - m.di));
      g.moveTo(x - 3, Y(m.i + m.di)); g.lineTo(x + 3, Y(m.i + m.di)); g.stroke();
    }
    if (m.included) g.fillRect(x - 3.5, y - 3.5, 7, 7); else g.strokeRect(x - 3, y - 3, 6, 6);
  });
  // Marks.
  var mark = function (freq, label, color, row) {
    if (!(freq >= f0 && freq <= f1)) return;
    var x = Math.round(X(freq)) + 0.5;
    g.strokeStyle = color;
    g.setLineDash([2, 3]);
    g.beginPath(); g.moveTo(x, MARGIN.top); g.lineTo(x, MARGIN.top + plotH); g.stroke();
    g.setLineDash([]);
    g.fillStyle = color;
    g.textAlign = "center";
    g.fillText(label, x, MARGIN.top - 6 - 12 * (row || 0));
  };
  if (analysis) {
    mark(analysis.fris, "fris", "#000", 0);
    if (analysis.f1.f !== null) mark(analysis.f1.f, "f1", "#7a2a9a", 0);
    if (analysis.f2.f !== null) mark(analysis.f2.f, "f2", "#7a2a9a", 0);
    analysis.subResonances.forEach(function (s) { mark(s.f, "fris/" + s.harmonic, "#555", 0); });
  }
  mark(f, "f", "#b05000", 1);
  // Legend.
  var lx = MARGIN.left + plotW - 200, ly = MARGIN.top + 10;
  g.fillStyle = "rgba(255,255,255,0.9)";
  g.fillRect(lx - 6, ly - 4, 200, measured.length ? 68 : 52);
  g.textAlign = "left";
  g.fillStyle = "#ff0000"; g.fillRect(lx, ly + 4, 3, 3);
  g.fillStyle = "#000"; g.fillText("simulata", lx + 30, ly + 10);
  g.strokeStyle = "#1f3f9a"; g.beginPath(); g.moveTo(lx, ly + 23.5); g.lineTo(lx + 24, ly + 23.5); g.stroke();
  g.fillText("esatta", lx + 30, ly + 27);
  g.strokeStyle = "#2a7d2a"; g.setLineDash([6, 4]);
  g.beginPath(); g.moveTo(lx, ly + 39.5); g.lineTo(lx + 24, ly + 39.5); g.stroke(); g.setLineDash([]);
  g.fillText("prima armonica", lx + 30, ly + 43);
  if (measured.length) {
    g.fillStyle = MEASURED; g.fillRect(lx + 8.5, ly + 52.5, 7, 7);
    g.fillStyle = "#000"; g.fillText("misure, con la loro incertezza", lx + 30, ly + 59);
  }
}

// The point of `curve` drawn nearest the abscissa `x` of the canvas, by the logarithm of f: its index.
function NearestPoint(canvas, curve, x) {
  var pts = curve.points, plotW = canvas.width - MARGIN.left - MARGIN.right;
  var f0 = pts[0].f, f1 = pts[pts.length - 1].f;
  var logF = Math.log(f0) + (x - MARGIN.left) / plotW * Math.log(f1 / f0);
  var best = 0;
  for (var k = 1; k < pts.length; ++k)
    if (Math.abs(Math.log(pts[k].f) - logF) < Math.abs(Math.log(pts[best].f) - logF)) best = k;
  return best;
}

export { Sweep, Draw, NearestPoint };
