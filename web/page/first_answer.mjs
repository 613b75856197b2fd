// Benchmarks the page's time to its first answer in chromium, with the CPU
// as it is and slowed four times, from http and from file://, as a ratio to
// loading the page without its modules (its scripts answered empty); and
// measures what Mermaid's ESM build fetches to draw one sequence diagram,
// against the one-file build the site carries. Prints; asserts nothing.
//   node first_answer.mjs SITE CHROMIUM PYTHON [RUNS]
import { cpSync, mkdtempSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { openSite } from "./browser.mjs";
import { requirePackage } from "./packages.mjs";

const [site, chromiumPath, python, runs = "5"] = process.argv.slice(2);
const MODULES = /\/(brew_answers|page)\.js$/;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

// One load of the page: ms from navigation to its first answer, or, with
// its modules left out, to its load event.
async function once({ file, rate, bare }) {
  const prepare = async (page) => {
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate });
    if (bare) {
      await page.route(MODULES, (route) => route.fulfill({
        contentType: "text/javascript", body: "" }));
    }
  };
  const opened = await openSite({ site, chromiumPath, python, file, prepare,
    hash: "#espresso,milk,chocolate,whip" });
  try {
    return await opened.page.evaluate(async (bare) => {
      if (bare) {
        await new Promise((resolve) => (document.readyState === "complete"
          ? resolve() : addEventListener("load", resolve)));
        return performance.getEntriesByType("navigation")[0].loadEventStart;
      }
      while (!performance.getEntriesByName("brew-first-answer").length) {
        await new Promise((resolve) => setTimeout(resolve, 5));
      }
      return performance.getEntriesByName("brew-first-answer")[0].startTime;
    }, bare);
  } finally {
    await opened.close();
  }
}

// (file:// loads cannot be routed, so the bare page is timed over http.)
for (const file of [false, true]) {
  for (const rate of [1, 4]) {
    const answer = [];
    const bare = [];
    for (let i = 0; i < Number(runs); i += 1) {
      answer.push(await once({ file, rate, bare: false }));
      bare.push(await once({ file: false, rate, bare: true }));
    }
    console.log(`${file ? "file://" : "http"}, CPU slowed ×${rate}: the first ` +
      `answer after ×${(median(answer) / median(bare)).toFixed(1)} the time ` +
      `of the page without its modules (medians of ${runs})`);
  }
}

// Mermaid's ESM build: what one sequence diagram fetches, over http, and
// whether it draws from file://.
const dist = dirname(requirePackage.resolve("mermaid"));
const folder = mkdtempSync(join(tmpdir(), "brew-esm-"));
try {
  cpSync(dist, join(folder, "dist"), { recursive: true });
  writeFileSync(join(folder, "index.html"), `<!doctype html><title>esm</title>
<script type="module">
import mermaid from "./dist/mermaid.esm.min.mjs";
mermaid.initialize({ startOnLoad: false });
const { svg } = await mermaid.render("d", "sequenceDiagram\\n  A->>B: getCost()");
document.title = svg.includes("getCost") ? "drawn" : "not drawn";
</script>`);
  for (const file of [false, true]) {
    const opened = await openSite({ site: folder, chromiumPath, python, file });
    await opened.page.waitForFunction(() => document.title !== "esm",
      null, { timeout: 10000 }).catch(() => {});
    // The bytes of each file fetched, as the server sent them.
    const fetched = await opened.page.evaluate(() => performance
      .getEntriesByType("resource").map((entry) => entry.encodedBodySize));
    const title = await opened.page.title();
    console.log(`Mermaid's ESM build, ${file ? "from file://" : "over http"}: ` +
      `${title === "drawn" ? "drew" : "did not draw"} one sequence diagram` +
      (file ? "" : `, fetching ${(fetched.reduce((a, b) => a + b, 0) / 1024)
        .toFixed(0)} KB in ${fetched.length} files`) +
      `; the site's mermaid.min.js is ${(statSync(join(site, "mermaid.min.js"))
        .size / 1024).toFixed(0)} KB`);
    await opened.close();
  }
} finally {
  rmSync(folder, { recursive: true, force: true });
}
