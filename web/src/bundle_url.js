// Where this bundle runs from: the Blob that page.js made of it, read while the bundle's first statements run, so
// that every worker starts from the same code as the page.
export const BUNDLE_URL = typeof document !== "undefined"
  ? (document.currentScript ? document.currentScript.src : "")
  : self.location.href;
