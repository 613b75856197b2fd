// The memory view: a design's objects for the drink, on the stack and on
// the heap, and the pointers between them, drawn and said in words.
import { bytes, cueOverflow, el } from "./dom.js";
import { mermaidText, withoutScopes } from "./names.js";

// The most objects a memory diagram draws, and the most listed in words.
const DRAWN_OBJECTS = 12;
const LISTED_OBJECTS = 60;

// The memory view's elements, for a design: its caption, diagram, words,
// cue, cap and note.
export function memoryParts(design, id) {
  const parts = {
    caption: el("figcaption", { id }),
    diagram: el("div", { class: "views-diagram", role: "img", tabindex: "0" }),
    words: el("ul", { class: "views-words" }),
    cue: el("p", { class: "cue", hidden: "" },
      "Scroll the diagram sideways for all of it."),
    cap: el("p", { class: "views-cap" }),
    note: el("p", { class: "views-how" }),
  };
  parts.diagram.setAttribute("aria-label",
    `Diagram of ${design}'s objects in memory; the list after it says ` +
    "the same in words");
  parts.figure = el("figure", { class: "views-memory", "aria-labelledby": id },
    parts.caption, parts.cue, parts.diagram, parts.cap, parts.words,
    parts.note);
  new ResizeObserver(() => cueOverflow(parts.diagram, parts.cue))
    .observe(parts.diagram);
  return parts;
}

// Empties the view for the drink of `steps`.
export function clearMemory(memory, steps) {
  memory.caption.textContent = steps ? "Drawing…" : "No drink yet.";
  memory.diagram.replaceChildren();
  memory.cue.hidden = true;
  memory.words.replaceChildren();
  memory.cap.textContent = "";
  memory.note.textContent = "";
}

// Each object's name in words: its type, and where it is.
function objectWords(object, number) {
  const where = object.where === "stack"
    ? `on the stack, holding ${object.holds}`
    : `on the heap at +${object.offset}`;
  return `#${number} ${object.type} (${bytes(object.size)}, ${where})`;
}

// The Mermaid flowchart of the objects: the stack and the heap apart, an
// arrow for each pointer, labelled with where in its object it sits.
function flowchartOf(found) {
  const shown = found.objects.slice(0, DRAWN_OBJECTS);
  const box = (object, i) => {
    const where = object.where === "stack" ? object.holds : `+${object.offset}`;
    return `    o${i}["#${i + 1} ${mermaidText(withoutScopes(object.type))}<br/>` +
      `${bytes(object.size)} · ${mermaidText(where)}"]`;
  };
  // Drawn at its own size, never shrunk to its box: no label under 13 px.
  const lines = ['%%{init: {"flowchart": {"useMaxWidth": false}, ' +
    '"themeVariables": {"fontSize": "13px"}}}%%', "flowchart LR"];
  for (const [where, title] of [["stack", "Stack"], ["heap", "Heap"]]) {
    const inside = shown.map((object, i) => [object, i])
      .filter(([object]) => object.where === where);
    if (inside.length === 0) continue;
    lines.push(`  subgraph ${where}["${title}"]`, "    direction TB",
      ...inside.map(([object, i]) => box(object, i)), "  end");
  }
  for (const pointer of found.pointers) {
    if (pointer.from < shown.length && pointer.to < shown.length) {
      lines.push(`  o${pointer.from} -->|"+${pointer.at}"| o${pointer.to}`);
    }
  }
  return lines.join("\n");
}

function showObjectsInWords(memory, found) {
  const items = found.objects.slice(0, LISTED_OBJECTS).map((object, i) => {
    const out = found.pointers.filter((pointer) => pointer.from === i)
      .map((pointer) => `at +${pointer.at} points to ` +
        `#${pointer.to + 1} ${found.objects[pointer.to].type}`);
    return el("li", {}, objectWords(object, i + 1) +
      (out.length ? `; ${out.join("; ")}` : "; points to nothing of the drink"));
  });
  if (found.objects.length > LISTED_OBJECTS) {
    items.push(el("li", {}, `and ${found.objects.length - LISTED_OBJECTS} ` +
      "more objects on the heap, each pointing to the one after it"));
  }
  memory.words.replaceChildren(...items);
}

// Shows a design's objects for the drink of `steps` (`found`, as the
// answering module names them), drawn by `mermaid`; `current()` says
// whether the drink is still the one shown.
export async function showMemory(memory, design, steps, found, mermaid,
  current) {
  memory.words.dataset.steps = steps;
  memory.diagram.dataset.steps = steps;
  memory.diagram.replaceChildren();
  memory.words.replaceChildren();
  memory.cap.textContent = "";
  memory.note.textContent = "";
  if (!found.made) {
    memory.caption.textContent =
      `Nothing in memory: ${design} cannot make this drink.`;
    return;
  }
  if (!Array.isArray(found.objects)) {
    memory.caption.textContent = `No memory view: ${found.why}.`;
    return;
  }
  const stack = found.objects.filter((o) => o.where === "stack").length;
  const heap = found.objects.length - stack;
  memory.caption.textContent = `${design}'s objects: ${stack} ` +
    `on the stack, ${heap} on the heap (offsets from the drink's lowest ` +
    `block), and ${found.pointers.length} pointer` +
    `${found.pointers.length === 1 ? "" : "s"} between them.`;
  showObjectsInWords(memory, found);
  memory.note.textContent = "Recorded from the module itself: its " +
    "operator new records each block allocated while the drink was built, " +
    "with its address and size; the serving code names the object that " +
    "holds the drink. A pointer is a 4-byte word of one object that holds " +
    "an address inside another, so a pointer to static data, such as a " +
    "condiment's words, is not drawn." +
    (found.note ? ` ${found.note[0].toUpperCase()}${found.note.slice(1)}.` : "");
  if (found.objects.length > DRAWN_OBJECTS) {
    memory.cap.textContent = `The diagram draws the first ` +
      `${DRAWN_OBJECTS} of the ${found.objects.length} objects.`;
  }
  const drawer = await mermaid;
  if (!current()) return;
  const { svg } = await drawer.render(`views-memory-${nextDiagram()}`,
    flowchartOf(found));
  if (!current()) return;
  memory.diagram.dataset.steps = steps;
  memory.diagram.innerHTML = svg;
  const drawn = memory.diagram.querySelector("svg");
  drawn.setAttribute("aria-hidden", "true");
  drawn.removeAttribute("role");
  cueOverflow(memory.diagram, memory.cue);
}

// Names each Mermaid diagram drawn.
let diagrams = 0;
function nextDiagram() {
  diagrams += 1;
  return diagrams;
}
