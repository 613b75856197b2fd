// The comparison table, a column for each served design, and each design's
// region below it: its README's words, its answer, the room for its views
// and for its calls drawn.
import { cueOverflow, el, withCode } from "./dom.js";

// The table shows a description of up to this many characters whole.
const DESCRIPTION_SHOWN = 160;

const ROWS = [
  ["description", "Description"],
  ["cost", "Cost"],
  ["build", "Allocations building it"],
  ["ask", "Allocations asking it"],
  ["time", "Time per question"],
];

// Adds the table and the regions of the served designs ({design, title,
// about} each); returns each design's elements, by design.
export function addDesigns(served, baseline) {
  const parts = {};
  addTable(served, baseline, parts);
  addRegions(served, parts);
  const box = document.getElementById("compare-box");
  const cue = document.getElementById("compare-cue");
  new ResizeObserver(() => cueOverflow(box, cue)).observe(box);
  return parts;
}

function addTable(served, baseline, parts) {
  const table = document.getElementById("compare");
  document.getElementById("compare-caption").textContent =
    "Each design's answer; its heap allocations as count (bytes); its " +
    `time per question as a ratio to ${baseline}'s, the baseline.`;
  const head = el("tr", {}, el("td"));
  const body = ROWS.map(([field, words]) =>
    el("tr", { "data-row": field }, el("th", { scope: "row" }, words)));
  for (const { design, title } of served) {
    head.append(el("th", { scope: "col" },
      el("a", { href: `#${design}-heading` }, design),
      el("span", { class: "tagline" }, title)));
    const cells = {};
    ROWS.forEach(([field], i) => {
      cells[field] = el("td", { "data-design": design, "data-field-row": field },
        el("span", { class: "none" }, "—"));
      body[i].append(cells[field]);
    });
    parts[design] = { cells };
  }
  table.append(el("thead", {}, head), el("tbody", {}, ...body));
}

function addRegions(served, all) {
  const designs = document.querySelector(".designs");
  for (const { design, title, about } of served) {
    const parts = all[design];
    parts.answer = el("div", { class: "answer" });
    parts.diagram = el("div", { class: "diagram scroll-box", tabindex: "0",
      role: "group", "aria-labelledby": `${design}-calls` });
    parts.diagramCue = el("p", { class: "cue", hidden: "" },
      "Scroll the diagram sideways for all of it.");
    parts.list = el("ol", { class: "call-list" });
    parts.cap = el("p", { class: "cap" });
    parts.figure = el("figure", { hidden: "" },
      el("figcaption", { id: `${design}-calls` },
        `${design}: the calls its layers make to answer, recorded from its ` +
        "classes"),
      parts.diagramCue, parts.diagram,
      el("details", {}, el("summary", {}, "The calls, as a list"), parts.list),
      parts.cap);
    parts.region = el("section", { id: design, class: "design",
      "aria-labelledby": `${design}-heading`, "aria-busy": "false" },
    el("h2", { id: `${design}-heading` }, design),
    el("p", { class: "tagline" }, title),
    el("p", { class: "about" }, ...withCode(about)),
    parts.answer,
    el("div", { "data-views": design }),
    parts.figure);
    designs.append(parts.region);
  }
}

// The design's README, which the site carries beside the page.
function readmeLink(design) {
  return el("a", { href: `${design}/README.html` }, `${design}/README.md`);
}

function heapText(heap) {
  return `${heap.count} (${heap.bytes} bytes)`;
}

// Shows one design's answer to the drink of these steps, in its column of
// the table and in its region.
export function showAnswer(parts, design, steps, result) {
  for (const cell of Object.values(parts.cells)) cell.dataset.steps = steps;
  parts.answer.dataset.steps = steps;
  const { cells } = parts;
  if (!result.made) {
    cells.description.replaceChildren(el("span", { class: "cannot" },
      "Cannot make this drink: ",
      el("span", { "data-field": "why" }, result.why), ". See ",
      readmeLink(design), "."));
    for (const field of ["cost", "build", "ask", "time"]) {
      cells[field].replaceChildren(el("span", { class: "none" }, "—"));
    }
    cells.time.replaceChildren("Not timed: it cannot make this drink.");
    parts.answer.replaceChildren();
    return;
  }
  const { description } = result;
  const cut = description.length > DESCRIPTION_SHOWN;
  cells.description.replaceChildren(cut
    ? el("span", {}, `${description.slice(0, DESCRIPTION_SHOWN - 20)}… `,
      el("a", { href: `#${design}-whole`, class: "cue" },
        `cut: its whole ${description.length} characters under ${design}`))
    : el("span", { "data-field": "description" }, description));
  cells.cost.replaceChildren(el("span", { "data-field": "cost" },
    `$${result.cost}`));
  cells.build.replaceChildren(el("span", { "data-field": "build" },
    heapText(result.build)));
  cells.ask.replaceChildren(el("span", { "data-field": "ask" },
    heapText(result.ask)));
  const answer = el("dl", {});
  if (cut) {
    answer.append(el("dt", {}, "Description, whole"),
      el("dd", {}, el("p", { class: "whole scroll-box", tabindex: "0",
        id: `${design}-whole`, "data-field": "description" }, description)));
  }
  if (result.note) {
    answer.append(el("dt", {}, "What it did"),
      el("dd", { "data-field": "note" }, result.note));
  }
  parts.answer.replaceChildren(...(answer.childElementCount ? [answer] : []));
}

// Empties a design's parts where there is no drink.
export function showNothing(parts) {
  for (const cell of Object.values(parts.cells)) {
    cell.replaceChildren(el("span", { class: "none" }, "—"));
    cell.dataset.steps = "";
    delete cell.dataset.ratio;
  }
  for (const part of [parts.answer, parts.diagram, parts.list]) {
    part.replaceChildren();
    part.dataset.steps = "";
  }
  parts.diagram.style.minHeight = "";
  parts.figure.hidden = true;
  parts.cap.textContent = "";
  parts.region.setAttribute("aria-busy", "false");
}
