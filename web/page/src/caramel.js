// Caramel as each design's README adds it: the button `Add caramel to
// DESIGN as its README says`, which puts the README's steps
// (condiment_changes.json, read from the READMEs at build) into the design's
// files in the editor and compiles them; beside it, what the change took in
// each design; and the drink controls' Caramel button, shown once code
// compiled here can make caramel.
import { brew } from "./brew.js";
import { answerDrink } from "./compiler.js";
import { el } from "./dom.js";

let changes = null; // a promise of condiment_changes.json, fetched once

function loadChanges() {
  changes ??= fetch("condiment_changes.json").then((response) => {
    if (!response.ok) throw new Error(`condiment_changes.json: ${response.status}`);
    return response.json();
  });
  return changes;
}

// The parts of a change, as the table heads them.
const PARTS = [
  ["library", "The design's library"],
  ["kit", "Its kit"],
  ["tests", "Its tests"],
  ["program", "Its program"],
  ["others", "Elsewhere"],
];

// What one part took: "2 files: 15 lines added, 3 changed or removed".
function took(counts) {
  if (!counts) return "—";
  const files = counts.files.length;
  return `${files} ${files === 1 ? "file" : "files"}: ${counts.added} ` +
    `lines added, ${counts.changed} changed or removed`;
}

// The table of what the change took in each design, the one being changed
// first.
function tookTable(design, all) {
  const designs = [design, ...Object.keys(all).filter((each) => each !== design)];
  const rows = designs.map((each) => el("tr", { "data-took": each },
    el("th", { scope: "row" }, each),
    ...PARTS.map(([part]) => el("td", { "data-part": part,
      title: all[each].took[part]?.files.join(", ") ?? "" },
    took(all[each].took[part])))));
  const followed = designs.filter((each) => all[each].followed);
  return el("table", { class: "caramel-took" },
    el("caption", {}, "What adding caramel as its README says takes in each " +
      "design, counted from the README's steps" + (followed.length
      ? `; ${followed.join(", ")} ${followed.length === 1 ? "has" : "have"} ` +
        "them in this build's code already, counted against the code as " +
        "the steps read it back (lines a step replaced count as one)"
      : "")),
    el("thead", {}, el("tr", {}, el("th", { scope: "col" }, "Design"),
      ...PARTS.map(([, words]) => el("th", { scope: "col" }, words)))),
    el("tbody", {}, ...rows));
}

// The first line (from 1) where `after` differs from `before`.
function firstChanged(before, after) {
  const old = before.split("\n");
  const now = after.split("\n");
  let line = 0;
  while (line < now.length && old[line] === now[line]) line += 1;
  return line + 1;
}

// Adds the button and the table to the design's code section: `editors`
// by path, `choose(path)` shows a file's editor, `compile()` compiles.
export function addCaramelButton({ design, section, editors, choose, compile }) {
  const list = el("ul", { class: "caramel-changes" });
  const said = el("p", { class: "caramel-status" });
  const button = el("button", { type: "button" },
    `Add caramel to ${design} as its README says`);
  const tookRoom = el("div", {});
  const part = el("div", { class: "caramel" }, button, said, list, tookRoom);
  section.append(part);
  loadChanges().then((all) => {
    if (all[design]) tookRoom.append(tookTable(design, all));
  }, (error) => {
    said.textContent = `The README's steps did not load: ${error.message}`;
  });
  button.addEventListener("click", async () => {
    button.disabled = true;
    try {
      const all = await loadChanges();
      const files = all[design]?.files ?? {};
      list.replaceChildren();
      const elsewhere = [];
      for (const [path, text] of Object.entries(files)) {
        const editor = editors[path];
        if (!editor) {
          elsewhere.push(path);
          continue;
        }
        const line = firstChanged(editor.text(), text);
        editor.setText(text);
        const go = el("button", { type: "button" },
          `${path}, from line ${line}`);
        go.addEventListener("click", () => {
          choose(path);
          editors[path].goTo(line, 1);
        });
        list.append(el("li", {}, go));
      }
      said.textContent = `The README's steps are in ${design}'s files ` +
        "(each below, from its first change), and compiling. " +
        (elsewhere.length ? `The page compiles none of the others they ` +
          `change: ${elsewhere.join(", ")}.` : "");
      const first = Object.keys(files).find((path) => editors[path]);
      if (first) choose(first);
      await compile();
    } catch (error) {
      said.textContent = `The README's steps did not load: ${error.message}`;
    } finally {
      button.disabled = false;
    }
  });
}

// The designs whose code compiled here makes caramel.
const making = new Set();

// The drink controls' Caramel button, shown while code compiled here makes
// caramel, or a design's shipped code does: the design's, just compiled
// (`compiled` false where it did not compile, null where it was reset),
// asked for espresso,caramel.
export async function offerCaramel(design, compiled) {
  const control = document.querySelector('button[data-step="caramel"]');
  if (!control) return;
  making.delete(design);
  if (compiled) {
    const { yours } = await answerDrink(design, "espresso,caramel");
    if (yours?.made) making.add(design);
  }
  control.hidden = making.size === 0 && !brew.shippedCaramel;
}
