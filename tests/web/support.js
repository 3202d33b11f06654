// What every browser test of the page shares: the page's address, the default fields, the native probe, opening the
// page in the one headless chromium a test file launches, and typing fields and running commands as a student does.
"use strict";

const { before, after } = require("node:test");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");
const puppeteer = require("puppeteer-core");

const PAGE = "file://" + path.join(process.env.RLC_WEB_DIR, "index.html");
const SHOTS = process.env.RLC_WEB_SHOTS;
const DEFAULTS = { E: "10", R: "25", C: "1e-5", L: "0.1", f: "159", N: "1000", NP: "10" };
const ORDER = ["E", "R", "C", "L", "f", "N", "NP"];
const FIELD_IDS = { E: "Text1", R: "Text2", C: "Text3", L: "Text6", f: "Text7", N: "Text4", NP: "Text8" };

let browser;

/// The chromium the file's tests share, launched before them and closed after them.
function currentBrowser() {
  return browser;
}

// How many doubles apart two finite doubles of one sign are: the page's exp, cos and the like are the browser's, not the C
// library's, so the exact and first-harmonic values agree to a few units in the last place rather than bit for bit.
const MAX_ULPS = 2;
function ulps(a, b) {
  const bits = (v) => { const d = new DataView(new ArrayBuffer(8)); d.setFloat64(0, v); return d.getBigInt64(0); };
  const diff = bits(a) - bits(b);
  return Number(diff < 0n ? -diff : diff);
}

function probe(lines) {
  const out = execFileSync(process.env.RLC_WEB_PROBE, { input: lines.join("\n") + "\n", maxBuffer: 1 << 28 });
  return out.toString("utf8").trim().split("\n").map((line) => JSON.parse(line));
}

function circuitLine(texts) {
  return "circuit " + ORDER.map((k) => texts[k]).join("\t");
}

async function openPage(hash, viewport) {
  const page = await browser.newPage();
  await page.setViewport(viewport || { width: 1366, height: 768 });
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  page.errors = errors;
  await page.goto(PAGE + (hash || ""));
  await page.waitForFunction(() => window.rlcPage !== undefined);
  await page.evaluate(() => window.rlcPage.ready.then(() => true));
  return page;
}

async function setFields(page, texts) {
  await page.evaluate((texts, ids) => {
    for (const [k, v] of Object.entries(texts)) {
      const field = document.getElementById(ids[k]);
      field.value = v;
      field.dispatchEvent(new Event("input", { bubbles: true }));
    }
  }, texts, FIELD_IDS);
}

// A command's button clicked, and its run in the worker waited for.
async function runCommand(page, selector) {
  await page.click(selector);
  await page.evaluate(() => window.rlcPage.settled());
}

before(async () => {
  browser = await puppeteer.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--allow-file-access-from-files", "--font-render-hinting=none"],
    protocolTimeout: 120000
  });
  if (SHOTS) fs.mkdirSync(SHOTS, { recursive: true });
});

after(async () => {
  if (browser) await browser.close();
});

/// The phone, the tablet and the laptop the page is tried on, the first two by touch.
const SCREENS = [
  { name: "phone", width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 1 },
  { name: "tablet", width: 820, height: 1180, isMobile: true, hasTouch: true, deviceScaleFactor: 1 },
  { name: "laptop", width: 1366, height: 768, isMobile: false, hasTouch: false, deviceScaleFactor: 1 }
];

module.exports = {
  PAGE, SHOTS, DEFAULTS, ORDER, FIELD_IDS, MAX_ULPS,
  ulps, probe, circuitLine, openPage, setFields, runCommand, currentBrowser, SCREENS
};
