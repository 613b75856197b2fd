// The site's copies of the repository's pages: every README reachable from
// the served designs' READMEs, rendered to HTML by markdown-it, its Mermaid
// blocks drawn in the browser by the site's Mermaid, its headings carrying
// the anchors GitHub gives them; each relative link led to a copy the site
// carries: a page's rendered copy, a folder's README or a listing of it, a
// source file shown as text, an image as it is.
//   node site_pages.mjs ROOT SITE DEPFILE MANIFEST README...
// README is a repository path (brewstack/README.md); MANIFEST lists what the
// run wrote, so that the next run removes what no page leads to any more;
// DEPFILE lists what it read, for the build to run it again.
import { copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync,
  rmSync, statSync, writeFileSync } from "node:fs";
import { dirname, join, posix } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { requirePackage } from "../page/packages.mjs";

const MarkdownIt = requirePackage("markdown-it");

// A heading's anchor, as GitHub makes it from the heading's text: lower
// case; every character but a letter, a digit, a mark, "_", "-" or a space
// removed; each space made "-". The same anchor again on one page gets
// "-1", then "-2", and so on: `seen` holds a page's anchors so far.
export function slug(text, seen = new Map()) {
  const base = text.toLowerCase()
    .replace(/[^\p{L}\p{M}\p{N}\p{Pc}\- ]/gu, "").replace(/ /g, "-");
  let anchor = base;
  while (seen.has(anchor)) {
    const count = seen.get(base) + 1;
    seen.set(base, count);
    anchor = `${base}-${count}`;
  }
  seen.set(anchor, 0);
  return anchor;
}

// What a heading reads as: its text and code, without markup.
export const headingText = (inline) => inline.children
  .filter((token) => token.type === "text" || token.type === "code_inline")
  .map((token) => token.content).join("");

const IMAGES = new Set([".png", ".svg", ".jpg", ".jpeg", ".gif", ".webp"]);
// Folders a listing leaves out: the repository's own, and what a build or
// npm writes in a work tree (.gitignore).
const UNLISTED = [/^\.git$/, /^build/, /^cmake-build-/, /^out$/,
  /^__pycache__$/, /^node_modules$/];

const escapeHtml = (text) => text.replace(/[&<>"]/g,
  (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" })[c]);
// A site path as a relative URL from the page at site path `from`.
const href = (from, to) => posix.relative(posix.dirname(from), to)
  .split("/").map(encodeURIComponent).join("/") || encodeURIComponent(
  posix.basename(to));
const isBinary = (bytes) => bytes.subarray(0, 8000).includes(0);

// A page of the site: its title, the path of the repository it copies, and
// its body; Mermaid's script where the body has a diagram.
function shell(at, title, path, body, diagrams) {
  const mermaid = diagrams ? `
<script src="${href(at, "mermaid.min.js")}"></script>
<script>mermaid.initialize({ startOnLoad: true, securityLevel: "strict" });</script>` : "";
  return `<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>${escapeHtml(title)} · Brimwell Coffee</title>
<link rel="icon" href="data:,">
<link rel="stylesheet" href="${href(at, "pages.css")}">
</head>
<body>
<nav aria-label="Site"><a href="${href(at, "index.html")}">The page</a>
<span class="path">${escapeHtml(path)}</span></nav>
<main>
${body}</main>${mermaid}
</body>
</html>
`;
}

// The site's copies of the pages reachable from `starts` (repository paths
// of Markdown pages) in the repository at `root`: a Map from each site path
// to what to write there ({ text } or { copy: absolute path }), the
// repository paths read, and each link that leads nowhere, as a warning.
export function sitePages(root, starts) {
  const md = new MarkdownIt({ html: true, linkify: true });
  const written = new Map();
  const read = new Set();
  const warnings = [];
  const queue = [];
  // The site path of a repository path, queued to be written; null where
  // the repository has nothing there.
  function siteCopy(path) {
    const full = join(root, path);
    if (!existsSync(full)) return null;
    let kind;
    let at;
    if (statSync(full).isDirectory()) {
      const readme = posix.join(path, "README.md");
      if (existsSync(join(root, readme))) return siteCopy(readme);
      [kind, at] = ["listing", posix.join(path, "index.html")];
    } else if (path.endsWith(".md")) {
      [kind, at] = ["markdown", path.replace(/\.md$/, ".html")];
    } else if (IMAGES.has(posix.extname(path).toLowerCase()) ||
      isBinary(readFileSync(full))) {
      [kind, at] = ["copy", path];
    } else {
      [kind, at] = ["source", `${path}.html`];
    }
    if (!written.has(at)) {
      written.set(at, null);
      queue.push({ kind, path, at });
    }
    return at;
  }
  // A link of the page at site path `at`, copy of repository path `path`,
  // led to the site's copy of what it names; left as it is if it leaves
  // the repository or names nothing there.
  function relink(target, path, at) {
    if (/^([a-z][a-z0-9+.-]*:|\/\/|#)/i.test(target) || target === "") {
      return target;
    }
    const [, file, fragment = ""] = target.match(/^([^#?]*)(?:\?[^#]*)?(#.*)?$/);
    let named;
    try {
      named = decodeURIComponent(file);
    } catch {
      named = file;
    }
    const resolved = posix.normalize(named.startsWith("/") ? named.slice(1)
      : posix.join(posix.dirname(path), named));
    const copy = resolved.startsWith("..") ? null
      : siteCopy(resolved === "." ? "" : resolved.replace(/\/$/, ""));
    if (copy === null) {
      read.add(posix.dirname(resolved)); // where it may yet be written
      warnings.push(`${path}: the link ${target} leads nowhere in the ` +
        "repository");
      return target;
    }
    return href(at, copy) + fragment;
  }
  md.core.ruler.push("site_links_and_anchors", (state) => {
    const { path, at } = state.env;
    const seen = new Map();
    let titled = false;
    state.tokens.forEach((token, i) => {
      if (token.type === "heading_open") {
        const text = headingText(state.tokens[i + 1]);
        token.attrSet("id", slug(text, seen));
        if (token.tag === "h1" && !titled) [state.env.title, titled] = [text, true];
      }
      for (const child of token.children ?? []) {
        if (child.type === "link_open") {
          child.attrSet("href", relink(child.attrGet("href"), path, at));
        } else if (child.type === "image") {
          child.attrSet("src", relink(child.attrGet("src"), path, at));
        }
      }
    });
  });
  const fence = md.renderer.rules.fence;
  md.renderer.rules.fence = (tokens, i, options, env, self) => {
    if (tokens[i].info.trim() !== "mermaid") {
      // A block wider than the page scrolls: focusable, a keyboard scrolls it.
      return fence(tokens, i, options, env, self)
        .replace(/^<pre>/, '<pre tabindex="0">');
    }
    env.diagrams = true;
    return `<pre class="mermaid">${escapeHtml(tokens[i].content)}</pre>\n`;
  };

  const write = {
    markdown({ path, at }) {
      const source = readFileSync(join(root, path), "utf8");
      const env = { path, at, title: path, diagrams: false };
      const body = md.render(source, env);
      return { text: shell(at, env.title, path, body, env.diagrams) };
    },
    listing({ path, at }) {
      const entries = readdirSync(join(root, path), { withFileTypes: true })
        .filter((entry) => !UNLISTED.some((rule) => rule.test(entry.name)) &&
          !existsSync(join(root, path, entry.name, "CMakeCache.txt")))
        .sort((a, b) => a.name.localeCompare(b.name, "en"));
      const items = entries.map((entry) => {
        const name = entry.name + (entry.isDirectory() ? "/" : "");
        const copy = siteCopy(posix.join(path, entry.name));
        return `<li><a href="${escapeHtml(href(at, copy))}">` +
          `<code>${escapeHtml(name)}</code></a></li>`;
      });
      const title = `${path}/`;
      return { text: shell(at, title, title,
        `<h1><code>${escapeHtml(title)}</code></h1>\n<ul class="listing">\n` +
        `${items.join("\n")}\n</ul>\n`, false) };
    },
    source({ path, at }) {
      const text = readFileSync(join(root, path), "utf8");
      return { text: shell(at, path, path,
        `<h1><code>${escapeHtml(path)}</code></h1>\n` +
        `<pre class="source" tabindex="0"><code>${escapeHtml(text)}` +
        "</code></pre>\n", false) };
    },
    copy({ path }) {
      return { copy: join(root, path) };
    },
  };

  for (const start of starts) {
    if (siteCopy(start) === null) {
      warnings.push(`${start}: no such page in the repository`);
    }
  }
  while (queue.length) {
    const next = queue.shift();
    read.add(next.path);
    written.set(next.at, write[next.kind](next));
  }
  return { written, read, warnings };
}

// Writes the pages into `site`, removes what the last run wrote and this one
// did not, and records both lists.
export function writeSite(root, site, depfile, manifest, starts) {
  const { written, read, warnings } = sitePages(root, starts);
  const here = dirname(fileURLToPath(import.meta.url));
  written.set("pages.css", { copy: join(here, "pages.css") });
  for (const [at, content] of written) {
    const out = join(site, ...at.split("/"));
    mkdirSync(dirname(out), { recursive: true });
    if (content.copy) copyFileSync(content.copy, out);
    else writeFileSync(out, content.text);
  }
  if (existsSync(manifest)) {
    for (const at of readFileSync(manifest, "utf8").split("\n")) {
      if (at && !written.has(at)) rmSync(join(site, ...at.split("/")), { force: true });
    }
  }
  writeFileSync(manifest, [...written.keys()].sort().join("\n") + "\n");
  const escape = (file) => file.replace(/([ #\\])/g, "\\$1").replace(/\$/g, "$$$$");
  const inputs = [...read].map((path) => join(root, path));
  writeFileSync(depfile, `${escape(manifest)}: ${inputs.map(escape).join(" \\\n  ")}\n`);
  for (const warning of warnings) console.log(`warning: ${warning}`);
  console.log(`${written.size} files of the site's pages in ${site}`);
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [root, site, depfile, manifest, ...starts] = process.argv.slice(2);
  writeSite(root, site, depfile, manifest, starts);
}
