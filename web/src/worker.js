// Runs in each worker, from the same bundle as the page: one engine, and one job at a time, which is either a command
// ("compute", "steady", "transient", "sample", "view", "tools", "spectrum", "csv"), a share of the resonance curve's
// points, or a measurements file to read or fit.
import RlcEngine from "rlc-engine";
import { runMeasurements } from "./measurements_fit.js";

const POST_EVERY_MS = 50; // progress and transient periods are posted this often at most

function throttled(post) {
  let last = -Infinity;
  return function (force) {
    const now = performance.now();
    if (force === true || now - last >= POST_EVERY_MS) {
      last = now;
      post();
    }
  };
}

// The steady state's polylines come from the engine in pixels; only they cross to the page.
function steady(engine, job, progress) {
  const r = engine.plotSteadyState(job.texts, progress, job.geometry);
  if (!r.ok) return r;
  const out = { ok: true, parameters: r.parameters, peak: r.peak, lines: r.lines };
  if (r.drawFault !== undefined) out.drawFault = r.drawFault;
  return out;
}

// Each period's polyline is posted as the engine draws it, in batches at most every POST_EVERY_MS.
function transient(engine, job, progress) {
  let batch = [], parameters = null;
  const flush = throttled(function () {
    if (batch.length === 0) return;
    self.postMessage({ id: job.id, periods: batch, parameters: parameters });
    batch = [];
  });
  const r = engine.plotTransient(job.texts, function (k, peak, points, p) {
    parameters = p;
    batch.push({ k: k, peak: peak, points: points });
    flush();
  }, progress, job.lastPeriod || 0, job.geometry);
  flush(true);
  return r;
}

function command(engine, job) {
  const progress = throttled(function () { self.postMessage({ id: job.id, progress: progress.done, total: progress.total }); });
  const tell = function (done, total) {
    progress.done = done;
    progress.total = total;
    progress();
  };
  const r = job.kind === "compute" ? engine.computeWithProgress(job.texts, tell)
    : job.kind === "steady" ? steady(engine, job, tell)
    : job.kind === "transient" ? transient(engine, job, tell)
    : job.kind === "sample" ? engine.nearestSample(job.x)
    : job.kind === "view" ? engine.viewPolylines(job.geometry)
    : job.kind === "tools" ? engine.plotTools(job.geometry, job.options)
    : job.kind === "spectrum" ? engine.computeSpectrum(job.texts, job.K, tell)
    : engine.samplesCsv();
  self.postMessage({ id: job.id, done: r });
}

function sweep(engine, job) {
  let last = 0;
  const t0 = performance.now();
  const r = engine.sweep(job.texts, job.frequencies, function (done, total) {
    const now = performance.now();
    if (now - last > POST_EVERY_MS) {
      last = now;
      self.postMessage({ progress: done, total: total });
    }
  });
  r.milliseconds = performance.now() - t0;
  self.postMessage({ result: r });
}

/// Starts the worker's engine and answers the jobs posted to it, those posted before it was ready in their order.
export function startWorker() {
  let engine = null;
  let waiting = [];
  const run = (job) => (job.fit || job.read ? runMeasurements(engine, job) : job.sweep ? sweep(engine, job) : command(engine, job));
  self.onmessage = function (event) {
    if (engine) return run(event.data);
    waiting.push(event.data);
  };
  RlcEngine().then(function (m) {
    engine = m;
    waiting.forEach(run);
    waiting = [];
  });
}
