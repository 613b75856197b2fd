// The site's links, in chromium: every HTML page of the site is opened,
// served as the README says (links) or from its file (links_file); each
// Mermaid diagram must be drawn, and every link, image, stylesheet and
// script of the site must lead to a file the site holds (never to a folder,
// which a browser opening files shows as a bare listing), its #anchor to an
// element of that page. Links that leave the site are left alone.
//   node links_test.mjs links|links_file SITE CHROMIUM PYTHON PAGE...
// Each PAGE (brewstack/README.html) must be among the site's pages.
import { readdirSync, statSync } from "node:fs";
import { join, relative, sep } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { openSite } from "../page/browser.mjs";

const [mode, site, chromiumPath, python, ...wanted] = process.argv.slice(2);
if (mode !== "links" && mode !== "links_file") {
  console.error(`no case ${mode}: links or links_file`);
  process.exit(2);
}
const file = mode === "links_file";

// The site's HTML pages, as paths from its folder with "/".
function pages(folder, from = "") {
  return readdirSync(join(folder, from), { withFileTypes: true })
    .flatMap((entry) => {
      const path = from ? `${from}/${entry.name}` : entry.name;
      if (entry.isDirectory()) return pages(folder, path);
      return entry.name.endsWith(".html") ? [path] : [];
    });
}

const failures = [];
const fail = (what) => failures.push(what);
const all = pages(site).sort();
for (const page of wanted) {
  if (!all.includes(page)) fail(`the site has no page ${page}`);
}

// Waits until the page has loaded all it loads: the page's own scripts load
// some after its first answer, and say when they have (window.brew.loaded);
// leaving earlier would abort their requests.
const loaded = (page) => page.evaluate(async () => {
  await window.brew?.loaded;
});

const opened = await openSite({ site, chromiumPath, python, file });
await loaded(opened.page);
const base = new URL(".", opened.page.url());
// The site's path that a URL of the site names, or null outside it.
function inSite(url) {
  if (url.protocol !== base.protocol || url.origin !== base.origin) {
    return null;
  }
  const path = file ? fileURLToPath(url)
    : join(site, decodeURIComponent(url.pathname));
  const from = relative(site, path);
  return from.startsWith("..") ? "" : from.split(sep).join("/");
}

// What each page links to and the anchors it has, once drawn.
const found = new Map();
try {
  for (const path of all) {
    const url = file ? pathToFileURL(join(site, path)).href
      : new URL(path.split("/").map(encodeURIComponent).join("/"), base).href;
    await opened.page.goto(url);
    await loaded(opened.page);
    const diagrams = await opened.page.locator("pre.mermaid").count();
    if (diagrams) {
      await opened.page.waitForFunction(() => [...document.querySelectorAll(
        "pre.mermaid")].every((pre) => pre.querySelector("svg")),
      null, { timeout: 60000 }).catch(() =>
        fail(`${path}: a Mermaid block not drawn`));
    }
    found.set(path, await opened.page.evaluate(() => ({
      anchors: [...document.querySelectorAll("[id], a[name]")]
        .map((element) => element.id || element.name),
      links: [
        ...[...document.querySelectorAll("a[href], link[href]")]
          .map((element) => element.href),
        ...[...document.querySelectorAll("img[src], script[src]")]
          .map((element) => element.src)],
      broken: [...document.querySelectorAll("pre.mermaid svg")].filter(
        (svg) => svg.getAttribute("aria-roledescription") === "error").length,
    })));
    if (found.get(path).broken) fail(`${path}: a Mermaid block fails to draw`);
  }

  const followed = new Map(); // each target once: whether it leads somewhere
  for (const [path, { links }] of found) {
    for (const link of links) {
      const url = new URL(link);
      const target = inSite(url);
      if (target === null) continue;
      const at = `${path}: ${link}`;
      if (target === "") {
        fail(`${at} leaves the site's folder`);
        continue;
      }
      if (!followed.has(target)) {
        let leads = false;
        try {
          leads = statSync(join(site, target)).isFile();
        } catch {
          leads = false;
        }
        if (leads && !file) {
          const whole = new URL(url);
          whole.hash = "";
          leads = (await opened.page.request.get(whole.href)).ok();
        }
        followed.set(target, leads);
      }
      if (!followed.get(target)) {
        fail(`${at} leads nowhere`);
        continue;
      }
      if (url.hash.length > 1) {
        const anchor = decodeURIComponent(url.hash.slice(1));
        if (!found.get(target)?.anchors.includes(anchor)) {
          fail(`${at}: ${target} has no anchor ${anchor}`);
        }
      }
    }
  }
} catch (error) {
  fail(`stopped: ${error.stack}`);
} finally {
  for (const problem of opened.problems) fail(`the site logged: ${problem}`);
  await opened.close();
}
for (const failure of failures) console.log(`FAIL ${failure}`);
console.log(`browser.${mode}: ${all.length} pages, ` +
  `${[...found.values()].reduce((n, page) => n + page.links.length, 0)} ` +
  `links; ${failures.length} failed`);
process.exit(failures.length ? 1 : 0);
