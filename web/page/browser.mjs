// Opens the built site in a browser for the browser tests and the
// screenshot: Python's http.server serves it, as a learner would, and
// playwright-core drives the chromium it is given (it downloads none).
import { spawn } from "node:child_process";
import { once } from "node:events";
import { pathToFileURL } from "node:url";
import { join } from "node:path";
import { requirePackage } from "./packages.mjs";

const { chromium } = requirePackage("playwright-core");

// Serves the folder on a free port of the loopback address; resolves to the
// server's process and its URL once it listens. Its output is read to the
// end: a pipe closed early would fail the server's next write.
function serve(python, folder) {
  const server = spawn(python, ["-u", "-m", "http.server", "0", "--bind",
    "127.0.0.1", "--directory", folder], { stdio: ["ignore", "pipe", "pipe"] });
  server.stderr.resume(); // each request's log line
  return new Promise((resolve, reject) => {
    let said = "";
    server.stdout.on("data", (chunk) => {
      said += chunk;
      const port = said.match(/ port (\d+) /);
      if (port) resolve({ server, url: `http://127.0.0.1:${port[1]}/` });
    });
    server.on("exit", () =>
      reject(new Error(`${python} -m http.server stopped: ${said}`)));
  });
}

// Opens index.html of the site served (or from file:// if `file`), with
// every error the page logs, a request that fails and a response that is
// not found collected in `problems`.
// `prepare(page)` runs before the page is opened; `hash` is the address's
// fragment to open it with; `waitUntil` what of its loading to wait for.
export async function openSite({ site, chromiumPath, python, file = false,
  viewport = { width: 1400, height: 1000 }, prepare = null, hash = "",
  waitUntil = "load" }) {
  const served = file ? null : await serve(python, site);
  let browser = null;
  const close = async () => {
    await browser?.close();
    if (served && served.server.exitCode === null &&
      served.server.signalCode === null) {
      served.server.kill();
      await once(served.server, "exit");
    }
  };
  try {
    // Chromium refuses to run as root inside its sandbox.
    const args = process.getuid?.() === 0 ? ["--no-sandbox"] : [];
    browser = await chromium.launch({ executablePath: chromiumPath, args });
    const page = await browser.newPage({ viewport });
    const problems = [];
    page.on("console", (message) => {
      if (message.type() === "error") problems.push(`error: ${message.text()}`);
    });
    page.on("pageerror", (error) => problems.push(`uncaught: ${error.message}`));
    page.on("requestfailed", (request) =>
      problems.push(`failed: ${request.url()} ${request.failure()?.errorText}`));
    page.on("response", (response) => {
      if (response.status() >= 400) {
        problems.push(`${response.status()}: ${response.url()}`);
      }
    });
    await prepare?.(page);
    await page.goto((file ? pathToFileURL(join(site, "index.html")).href
      : served.url) + hash, { waitUntil });
    return { page, problems, close };
  } catch (error) {
    await close();
    throw error;
  }
}

// The page's controls and results by their accessible names.
export const control = (page, name) =>
  page.getByRole("button", { name, exact: true });
export const region = (page, design) =>
  page.getByRole("region", { name: design, exact: true });

// Waits until every design has answered the drink of these steps and
// finished its diagram and timing, and its views (once loaded) show it.
export async function settled(page, steps, timeout = 30000) {
  await page.waitForFunction((wanted) =>
    document.getElementById("drink").dataset.steps === wanted &&
    [...document.querySelectorAll(".designs > section")].every((section) =>
      section.getAttribute("aria-busy") === "false") &&
    [...document.querySelectorAll("[data-views]")].every((views) =>
      views.childElementCount === 0 || (views.dataset.steps === wanted &&
        views.getAttribute("aria-busy") !== "true")), steps, { timeout });
}
