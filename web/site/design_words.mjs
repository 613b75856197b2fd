// The served designs as the page shows them, each in its README's own words
// as markdown-it reads them: its title's tagline ("# brewstack: a drink as a
// chain of wrappers" gives "a drink as a chain of wrappers") and the first
// paragraph of its section "## The design" (or, without one, the first
// paragraph after the title), as plain text with each inline code kept in
// backticks, which the page shows as code.
//   node design_words.mjs ROOT OUTPUT DESIGN...
// OUTPUT (served_designs_json.inc) holds the JSON text, [{design, title,
// about}, ...], as a C++ raw string: what the modules' designs() returns.
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { requirePackage } from "../page/packages.mjs";
import { headingText } from "./site_pages.mjs";

const MarkdownIt = requirePackage("markdown-it");

// An inline token's words: its text, each code span in backticks, each line
// break a space; links, emphasis and inline HTML reduced to their text.
function words(inline) {
  return inline.children.map((token) => {
    if (token.type === "code_inline") return `\`${token.content}\``;
    if (token.type === "softbreak" || token.type === "hardbreak") return " ";
    if (token.type === "image") return words(token);
    return token.type === "text" ? token.content : "";
  }).join("").replace(/\s+/g, " ").trim();
}

// The design's words, {design, title, about}, from its README's text.
export function designWords(design, text) {
  const tokens = new MarkdownIt({ html: true }).parse(text, {});
  const title = tokens.findIndex((token) =>
    token.type === "heading_open" && token.tag === "h1");
  if (title < 0) throw new Error(`${design}/README.md has no title`);
  const section = tokens.findIndex((token, i) => token.type === "heading_open" &&
    token.tag === "h2" && headingText(tokens[i + 1]) === "The design");
  // The section's first paragraph of its own (not in a list or a quote),
  // before any heading.
  const paragraph = tokens.findIndex((token, i) => i > Math.max(title, section) &&
    token.level === 0 && /^(paragraph|heading)_open$/.test(token.type));
  if (paragraph < 0 || tokens[paragraph].type !== "paragraph_open") {
    throw new Error(`${design}/README.md has no paragraph to describe it by`);
  }
  return {
    design,
    title: headingText(tokens[title + 1]).replace(/^[^:]*: /, ""),
    about: words(tokens[paragraph + 1]),
  };
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [root, output, ...designs] = process.argv.slice(2);
  const served = designs.map((design) =>
    designWords(design, readFileSync(join(root, design, "README.md"), "utf8")));
  writeFileSync(output, "// Written by web/site/design_words.mjs from the " +
    `served designs' READMEs.\nR"brew(${JSON.stringify(served)})brew"\n`);
}
