// site_pages.mjs under node: GitHub's anchors, and the pages it writes for a
// small repository, in a folder whose path holds a space and an é: each
// link led to the site's copy, folders listed, sources shown as text,
// Mermaid blocks left for the browser, and a removed link's copy removed.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync,
  existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { test } from "node:test";
import { sitePages, slug, writeSite } from "./site_pages.mjs";

test("a heading's anchor is GitHub's", () => {
  const cases = [
    ["The design", "the-design"],
    ["Add a condiment: caramel at 1 dollar", "add-a-condiment-caramel-at-1-dollar"],
    ["What's new?", "whats-new"],
    ["C++ Core Guidelines (C.67)", "c-core-guidelines-c67"],
    ["snake_case and kebab-case", "snake_case-and-kebab-case"],
    ["A & B", "a--b"],
    ["Café crème", "café-crème"],
    ["UPPER Case 42", "upper-case-42"],
  ];
  for (const [heading, anchor] of cases) assert.equal(slug(heading), anchor, heading);
});

test("the same anchor again on a page takes -1, then -2", () => {
  const seen = new Map();
  assert.deepEqual(["Tests", "Tests", "Tests", "Tests 1", "Other"]
    .map((heading) => slug(heading, seen)),
  ["tests", "tests-1", "tests-2", "tests-1-1", "other"]);
});

// A small repository: its files, by path.
const FILES = {
  "README.md": [
    "# Root `page`", "",
    "[part](a/README.md#second-part) [a](a/) [b](b/) [x](src/x.h)",
    "[café](src/my%20café.txt) [top](#root-page) [out](https://example.org/a.md)",
    "[gone](missing.md) [up](../outside.md) [blob](data.bin)", "",
    "![shot](pic.png)", "",
    "## Tests", "## Tests", "",
    "```mermaid", "graph LR", "  A --> B", "```", "",
    "```cpp", "int x = 1 < 2;", "```", "",
  ].join("\n"),
  "a/README.md": "# A\n\n## Second part\n\n[back](../README.md)\n",
  "b/one.cpp": "int main() { return 1 < 2; }\n",
  "b/sub/two.txt": "two\n",
  "src/x.h": "#include <vector>\n",
  "src/my café.txt": "é\n",
  "pic.png": "\x89PNG",
  "data.bin": "\0\x01",
};

function repository() {
  const root = mkdtempSync(join(tmpdir(), "site pages é-"));
  for (const [path, text] of Object.entries(FILES)) {
    mkdirSync(dirname(join(root, path)), { recursive: true });
    // The image's and the binary file's bytes, each one character's.
    writeFileSync(join(root, path), text, /\.(png|bin)$/.test(path)
      ? "latin1" : "utf8");
  }
  return root;
}

const attributes = (html, name) =>
  [...html.matchAll(new RegExp(`${name}="([^"]*)"`, "g"))].map((m) => m[1]);

test("each link leads to the site's copy of what it names", (t) => {
  const root = repository();
  t.after(() => rmSync(root, { recursive: true }));
  const { written, warnings } = sitePages(root, ["README.md"]);
  assert.deepEqual([...written.keys()].sort(), [
    "README.html", "a/README.html", "b/index.html", "b/one.cpp.html",
    "b/sub/index.html", "b/sub/two.txt.html", "data.bin", "pic.png",
    "src/my café.txt.html", "src/x.h.html"]);
  const page = written.get("README.html").text;
  const links = attributes(page, "href");
  for (const wanted of ["a/README.html#second-part", "a/README.html",
    "b/index.html", "src/x.h.html", "src/my%20caf%C3%A9.txt.html",
    "#root-page", "https://example.org/a.md", "missing.md", "../outside.md",
    "data.bin", "index.html", "pages.css"]) {
    assert.ok(links.includes(wanted), `${wanted} among ${links}`);
  }
  assert.deepEqual(attributes(page, "src"), ["pic.png", "mermaid.min.js"]);
  assert.deepEqual(attributes(page, "id"),
    ["root-page", "tests", "tests-1"]);
  assert.match(page, /<title>Root page · Brimwell Coffee<\/title>/);
  assert.match(page, /<pre class="mermaid">graph LR\n {2}A --&gt; B\n<\/pre>/);
  assert.match(page, /<pre tabindex="0"><code class="language-cpp">int x = 1 &lt; 2;/);
  assert.deepEqual(warnings.map((w) => w.match(/the link (\S+)/)[1]),
    ["missing.md", "../outside.md"]);

  const part = written.get("a/README.html").text;
  assert.deepEqual(attributes(part, "href"),
    ["data:,", "../pages.css", "../index.html", "../README.html"]);
  assert.doesNotMatch(part, /mermaid/);
  assert.deepEqual(attributes(written.get("b/index.html").text, "href"),
    ["data:,", "../pages.css", "../index.html", "one.cpp.html", "sub/index.html"]);
  assert.match(written.get("b/one.cpp.html").text,
    /<pre class="source" tabindex="0"><code>int main\(\) \{ return 1 &lt; 2; \}\n<\/code><\/pre>/);
  assert.equal(written.get("pic.png").copy, join(root, "pic.png"));
});

test("a page no link leads to any more is removed", (t) => {
  const root = repository();
  const site = join(root, "built site");
  t.after(() => rmSync(root, { recursive: true }));
  const run = () => writeSite(root, site, join(root, "pages.d"),
    join(root, "pages.txt"), ["a/README.md"]);
  writeFileSync(join(root, "a/README.md"), "# A\n\n[x](../src/x.h)\n");
  run();
  assert.ok(existsSync(join(site, "src/x.h.html")));
  assert.match(readFileSync(join(root, "pages.d"), "utf8"),
    /pages\.txt: .*a\/README\.md \\\n {2}.*src\/x\.h\n$/);
  writeFileSync(join(root, "a/README.md"), "# A\n");
  run();
  assert.ok(!existsSync(join(site, "src/x.h.html")));
  assert.ok(existsSync(join(site, "a/README.html")));
});
