// The fit of the "Misure" panel as a worker runs it: the engine's fit, its progress posted at most every 50 ms.

const POST_EVERY_MS = 50;

/// Runs a fit job { id, fit: { texts, columns, x, y, uncertainty, included, free, measuringResistor, probe, reading } }
/// and posts { id, fitProgress } on the way and { id, fitDone } at the end.
export function runFit(engine, job) {
  let last = -Infinity;
  const r = engine.fitMeasurements(job.fit, function (fraction) {
    const now = performance.now();
    if (now - last < POST_EVERY_MS) return;
    last = now;
    self.postMessage({ id: job.id, fitProgress: fraction });
  });
  self.postMessage({ id: job.id, fitDone: r });
}
