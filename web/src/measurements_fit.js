// The "Misure" panel's work as a worker does it, off the page's thread: a file read by the engine's reader, and the
// engine's fit with its progress posted at most every 50 ms.

const POST_EVERY_MS = 50;

/// Runs a job { id, read: { bytes, columns } } or { id, fit: { texts, columns, x, y, uncertainty, included, free,
/// measuringResistor, probe, reading } }: posts { id, readDone }, or { id, fitProgress } on the way and
/// { id, fitDone } at the end.
export function runMeasurements(engine, job) {
  if (job.read) {
    self.postMessage({ id: job.id, readDone: engine.readMeasurements(job.read.bytes, job.read.columns) });
    return;
  }
  let last = -Infinity;
  const r = engine.fitMeasurements(job.fit, function (fraction) {
    const now = performance.now();
    if (now - last < POST_EVERY_MS) return;
    last = now;
    self.postMessage({ id: job.id, fitProgress: fraction });
  });
  self.postMessage({ id: job.id, fitDone: r });
}
