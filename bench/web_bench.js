// Measures the page's engine in chromium and prints it beside the native medians the sweep benchmark printed.
"use strict";
const fs = require("node:fs");
const puppeteer = require("puppeteer-core");

// The console lines of the native benchmark: "BM_Name/..._median   12.3 ms ...".
const nativeText = fs.readFileSync(process.argv[2], "utf8").replace(/\x1b\[[0-9;]*m/g, ""); // colours off
const median = (name) => {
  const m = new RegExp("^" + name + "(/\\S*)?_median\\s+([\\d.]+) (ns|us|ms|s)\\b", "m").exec(nativeText);
  if (!m) throw new Error("no median of " + name + " in " + process.argv[2]);
  return Number(m[2]) * { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 }[m[3]]; // milliseconds
};

(async () => {
  const browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true, args: ["--no-sandbox"] });
  const page = await browser.newPage();
  await page.goto("file://" + process.argv[3]);
  await page.evaluate(() => window.rlcPage.ready.then(() => true));
  const steady = await page.evaluate(() => {
    const engine = window.rlcPage.engine();
    const texts = engine.defaultTexts();
    engine.timeSteadyState(texts, 50); // warm up
    const runs = [];
    for (let k = 0; k < 5; ++k) runs.push(engine.timeSteadyState(texts, 200));
    return runs.sort((a, b) => a - b)[2];
  });
  const sweep = async (workers) => page.evaluate((workers) => {
    document.getElementById("sweep-points").value = "1000";
    return window.rlcPage.runSweep(workers).then((c) => c.workerMilliseconds);
  }, workers);
  await sweep(1); // warm up
  const one = [];
  for (let k = 0; k < 3; ++k) one.push((await sweep(1))[0]);
  one.sort((a, b) => a - b);
  const workers = Math.min(8, await page.evaluate(() => navigator.hardwareConcurrency || 2));
  await sweep(workers); // warm up every worker
  const many = await sweep(workers);
  await browser.close();

  const nativeSteady = median("BM_RunSteadyState"), nativeSweep = median("BM_SweepOneWorker");
  const perWorker = Math.max(...many) ; // the slowest worker's own time for its share of the points
  const line = (what, web, nat) => console.log(`${what.padEnd(44)} page ${web.toFixed(3).padStart(9)} ms   native ${nat.toFixed(3).padStart(9)} ms   ratio ${(web / nat).toFixed(2)}`);
  line("RunSteadyState at the defaults", steady, nativeSteady);
  line("sweep of 1000 points, one worker", one[1], nativeSweep);
  line(`sweep of 1000 points, ${workers} workers, per worker`, perWorker, nativeSweep / workers);
})();
