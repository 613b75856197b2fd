// design_words.mjs under node: a README's tagline and summary as the page
// shows them, each case a README and the words read from it.
import assert from "node:assert/strict";
import { test } from "node:test";
import { designWords } from "./design_words.mjs";

test("a README's tagline and summary, as plain text with code in backticks", () => {
  const cases = [
    ["the section's first paragraph, its lines joined",
      "# brewx: drinks as `values`\n\nIntro.\n\n## The design\n\nOne `Drink`,\nany recipe.\n\nMore.\n",
      { title: "drinks as values", about: "One `Drink`, any recipe." }],
    ["links, emphasis and HTML reduced to their text",
      "# brewx: a *chain*\n\n## The design\n\nSee [the `Drink`](d.h), **bold**, <b>tag</b> &amp; ![an image](i.png).\n",
      { title: "a chain", about: "See the `Drink`, bold, tag & an image." }],
    ["without the section, the paragraph after the title",
      "# brewx: one class\n\n- a list, not a paragraph\n\nThe class.\n\n## Other\n\nNot this.\n",
      { title: "one class", about: "The class." }],
    ["a list or a fence before the section's paragraph passed over",
      "# A title, no tagline\n\n## The design\n\n```cpp\nint x;\n```\n\n> quoted\n\nThe words.\n",
      { title: "A title, no tagline", about: "The words." }],
    ["a setext title and a hard break",
      "brewx: drinks\n=====\n\n## The design\n\nOne line  \nand the next.\n",
      { title: "drinks", about: "One line and the next." }],
  ];
  for (const [name, text, words] of cases) {
    assert.deepEqual(designWords("brewx", text), { design: "brewx", ...words }, name);
  }
});

test("a README with nothing to show is refused, naming it", () => {
  for (const text of ["No title.\n", "# brewx: t\n\n## The design\n\n## Next\n\nLater.\n"]) {
    assert.throws(() => designWords("brewx", text), /brewx\/README\.md has no/, text);
  }
});
