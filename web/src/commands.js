// The three commands run off the page's thread, each in a Web Worker with an engine of its own, started from the
// page's bundle: their progress, each transient period's slot as it is computed, and
// a stop that ends the worker at once. The samples of the graph drawn last stay in the worker that drew it, for the CSV.
import { BUNDLE_URL } from "./bundle_url.js";

// One worker and the answers it owes, by job.
var nextId = 1;
function EngineWorker() {
  var self = this;
  this.pending = {};
  this.worker = new Worker(BUNDLE_URL);
  this.worker.onmessage = function (event) {
    var m = event.data, job = self.pending[m.id];
    if (!job) return;
    if (m.done !== undefined) {
      delete self.pending[m.id];
      job.resolve(m.done);
    } else if (m.progress !== undefined) {
      if (job.onProgress) job.onProgress(m.progress, m.total);
    } else if (m.periods && job.onPeriods) {
      job.onPeriods(m.periods, m.parameters);
    }
  };
  this.worker.onerror = function (event) {
    event.preventDefault();
    self.end(new Error("Errore nella simulazione: " + (event.message || "worker")));
  };
}
EngineWorker.prototype.ask = function (job, handlers) {
  var self = this;
  job.id = nextId++;
  return new Promise(function (resolve, reject) {
    self.pending[job.id] = { resolve: resolve, reject: reject, onProgress: handlers.onProgress, onPeriods: handlers.onPeriods };
    self.worker.postMessage(job);
  });
};
// Ends the worker at once; what it owed is refused with `reason`.
EngineWorker.prototype.end = function (reason) {
  this.worker.terminate();
  var pending = this.pending;
  this.pending = {};
  Object.keys(pending).forEach(function (id) { pending[id].reject(reason); });
};

var idle = null;    // a worker with its engine ready for the next command
var keeper = null;  // the worker whose engine holds the samples of the graph drawn last
function take() {
  var w = idle || new EngineWorker();
  idle = null;
  return w;
}
function putBack(w) {
  if (idle) w.end({ cancelled: true }); else idle = w;
}
function keep(w) {
  if (keeper) putBack(keeper);
  keeper = w;
}

// Starts a worker now, so that the first command finds its engine ready.
function Prepare() {
  if (!idle) idle = new EngineWorker();
}

// Runs `kind` ("compute", "steady" or "transient") for `texts`; `handlers.onProgress`(done, total) and, for the
// transient, `handlers.onPeriods`([{k, peak, points}], parameters). Returns { promise, cancel }: the promise gives the
// engine's answer, or is refused with { cancelled: true } once cancel has ended the worker.
function Run(kind, texts, geometry, handlers) {
  var runner = take();
  var periodsShown = 0, finished = false;
  var promise = runner.ask({ kind: kind, texts: texts, geometry: geometry }, {
    onProgress: handlers.onProgress,
    onPeriods: function (list, parameters) {
      periodsShown += list.length;
      if (handlers.onPeriods) handlers.onPeriods(list, parameters);
    }
  }).then(function (r) {
    finished = true;
    var drew = kind === "steady" ? r.ok : kind === "transient" ? r.drawn > 0 || r.ok : false;
    if (drew) keep(runner); else putBack(runner);
    return r;
  }, function (error) {
    finished = true;
    throw error;
  });
  return {
    promise: promise,
    cancel: function () {
      if (finished) return;
      finished = true;
      runner.end({ cancelled: true });
      // The periods shown are the graph drawn last: a fresh engine runs them again, to the same bits, for the CSV.
      if (kind === "transient" && periodsShown > 0) {
        var again = take();
        keep(again);
        again.ask({ kind: "transient", texts: texts, geometry: geometry, lastPeriod: periodsShown }, {})
          .catch(function () {});
      }
      Prepare();
    }
  };
}

// The CSV of the graph drawn last, from the engine that drew it.
function SamplesCsv() {
  if (!keeper) return Promise.resolve({ ok: false, message: "Nessun campione da esportare." });
  return keeper.ask({ kind: "csv" }, {});
}

// The sample of the graph drawn last nearest the abscissa x, from the engine that drew it: null where there is none.
function NearestSample(x) {
  if (!keeper) return Promise.resolve(null);
  return keeper.ask({ kind: "sample", x: x }, {});
}

// The graph drawn last for the zoomed view of `geometry`, from the engine that drew it: { ok, lines }.
function ViewPolylines(geometry) {
  if (!keeper) return Promise.resolve({ ok: true, lines: [] });
  return keeper.ask({ kind: "view", geometry: geometry }, {});
}

// The plot's tools for the view of `geometry` and `options`, from the engine that drew the graph (binding_plot_tools).
function PlotTools(geometry, options) {
  if (!keeper) return Promise.resolve({ ok: true, replaces: false, traces: [], legend: [], numbers: [], figureLines: [] });
  return keeper.ask({ kind: "tools", geometry: geometry, options: options }, {});
}

export { Prepare, Run, SamplesCsv, NearestSample, ViewPolylines, PlotTools };
