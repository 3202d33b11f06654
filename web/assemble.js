// Writes the site's two scripts from the bundle: page.js, which starts the bundle from a Blob so that the page and its
// workers run the same code from any address (file: too), and service-worker.js, whose cache is named by a hash of
// every file it keeps, so that a new build replaces the old files. Usage: node assemble.js BUNDLE SITE SERVICE_WORKER
"use strict";
const fs = require("fs");
const path = require("path");
const crypto = require("crypto");

const [bundlePath, site, serviceWorkerSource] = process.argv.slice(2);
const bundle = fs.readFileSync(bundlePath, "utf8");
fs.writeFileSync(path.join(site, "page.js"),
  "// The page's code: its bundle, started from a Blob, from which its workers start too.\n" +
  "(function () {\n" +
  "  var source = " + JSON.stringify(bundle) + ";\n" +
  "  var script = document.createElement(\"script\");\n" +
  "  script.src = URL.createObjectURL(new Blob([source], { type: \"text/javascript\" }));\n" +
  "  document.currentScript.after(script);\n" +
  "})();\n");

function filesUnder(dir, prefix) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((entry) =>
    entry.isDirectory() ? filesUnder(path.join(dir, entry.name), prefix + entry.name + "/")
      : entry.name === "service-worker.js" ? [] : [prefix + entry.name]).sort();
}
const files = filesUnder(site, "");
const hash = crypto.createHash("sha256");
for (const file of files) hash.update(file + "\0").update(fs.readFileSync(path.join(site, file)));
const worker = fs.readFileSync(serviceWorkerSource, "utf8")
  .replace("\"@VERSION@\"", JSON.stringify(hash.digest("hex").slice(0, 16)))
  .replace("\"@FILES@\"", JSON.stringify(["./"].concat(files)));
fs.writeFileSync(path.join(site, "service-worker.js"), worker);
