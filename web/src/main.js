// The page's bundle: in a window it runs the page, in a worker it answers the page's jobs.
import { startPage } from "./page.js";
import { startWorker } from "./worker.js";

if (typeof document === "undefined") startWorker();
else startPage();
