// The memory view: a design's objects for the drink, on the stack and on
// the heap, each with its fields, and the pointers between them, drawn and
// said in words.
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
  memory.here = null;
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

// The objects a diagram draws, by their numbers in the list: all of them,
// or, past DRAWN_OBJECTS, those the stack reaches first, following each
// pointer from the objects that hold the drink, so that the drink's own
// pointers are drawn.
export function drawnObjects(found) {
  const count = found.objects.length;
  if (count <= DRAWN_OBJECTS) return found.objects.map((_, i) => i);
  const order = found.objects.map((object, i) => [object, i])
    .filter(([object]) => object.where === "stack").map(([, i]) => i);
  for (let at = 0; at < order.length; at += 1) {
    for (const pointer of found.pointers) {
      if (pointer.from === order[at] && !order.includes(pointer.to)) {
        order.push(pointer.to);
      }
    }
  }
  const rest = found.objects.map((_, i) => i).filter((i) => !order.includes(i));
  return [...order, ...rest].slice(0, DRAWN_OBJECTS).sort((a, b) => a - b);
}

// The Mermaid flowchart of the drawn objects: the stack and the heap apart,
// an arrow for each of their pointers, labelled with where in its object it
// sits; an object one points to that is not drawn is named in a box of its
// own, so that no arrow leads nowhere.
function flowchartOf(found, drawn) {
  const box = (object, i) => {
    const where = object.where === "stack" ? object.holds : `+${object.offset}`;
    return `    o${i}["#${i + 1} ${mermaidText(withoutScopes(object.type))}<br/>` +
      `${bytes(object.size)} · ${mermaidText(where)}"]`;
  };
  // Drawn at its own size, never shrunk to its box: no label under 13 px.
  const lines = ['%%{init: {"flowchart": {"useMaxWidth": false}, ' +
    '"themeVariables": {"fontSize": "13px"}}}%%', "flowchart LR"];
  for (const [where, title] of [["stack", "Stack"], ["heap", "Heap"]]) {
    const inside = drawn.filter((i) => found.objects[i].where === where);
    if (inside.length === 0) continue;
    lines.push(`  subgraph ${where}["${title}"]`, "    direction TB",
      ...inside.map((i) => box(found.objects[i], i)), "  end");
  }
  const named = new Set();
  for (const pointer of found.pointers) {
    if (!drawn.includes(pointer.from)) continue;
    if (!drawn.includes(pointer.to) && !named.has(pointer.to)) {
      named.add(pointer.to);
      lines.push(`  o${pointer.to}["#${pointer.to + 1} ` +
        `${mermaidText(withoutScopes(found.objects[pointer.to].type))}<br/>` +
        `not drawn${pointer.to < LISTED_OBJECTS ? ": see the list" : ""}"]`);
    }
    lines.push(`  o${pointer.from} -->|"+${pointer.at}"| o${pointer.to}`);
  }
  return lines.join("\n");
}

// A field in words: its offset in its object, its name and type, and the
// value it holds; a base or a layer inside the object, with its size.
export function fieldWords(field, objects) {
  const type = field.type === "_Bool" ? "bool" : field.type;
  const target = field.to === undefined ? ""
    : `, points to #${field.to + 1} ${objects[field.to].type}`;
  switch (field.kind) {
    case "vptr":
      return `+${field.at} vptr: ${field.value}`;
    case "base":
      return `+${field.at} its base ${type} (${bytes(field.size)})`;
    case "layer":
      return `+${field.at} ${field.name}: a ${type} inside it ` +
        `(${bytes(field.size)})`;
    case "text":
      return `+${field.at} ${field.name} (${type}): "${field.value}", ` +
        (field.textWhere === "on the heap"
          ? `its text on the heap${target.replace(", points to", ", in")}`
          : "its text inside the string itself");
    default:
      return `+${field.at} ${field.name || "the pointer"} (${type}): ` +
        `${field.value}${target}`;
  }
}

function fieldsList(object, objects) {
  return el("ul", { class: "views-fields" }, ...object.fields.map((field) =>
    el("li", { style: `--depth: ${field.depth}` }, fieldWords(field, objects))));
}

function showObjectsInWords(memory, found) {
  const items = found.objects.slice(0, LISTED_OBJECTS).map((object, i) => {
    const out = found.pointers.filter((pointer) => pointer.from === i)
      .map((pointer) => `at +${pointer.at} points to ` +
        `#${pointer.to + 1} ${found.objects[pointer.to].type}`);
    return el("li", {}, el("span", { class: "views-object" },
      objectWords(object, i + 1) +
      (out.length ? `; ${out.join("; ")}` : "; points to nothing of the drink")),
      ...(object.fields ? [fieldsList(object, found.objects)] : []));
  });
  if (found.objects.length > LISTED_OBJECTS) {
    items.push(el("li", {}, el("span", { class: "views-object" },
      `and ${found.objects.length - LISTED_OBJECTS} more objects on the ` +
      "heap, each pointing to the one after it")));
  }
  memory.words.replaceChildren(...items);
  markObject(memory, memory.here);
}

// Marks the object the stepper's current step runs on (`on`, as runsOn
// gives it; null for none) in the list of objects, in words.
export function markObject(memory, on) {
  memory.here = on || null;
  for (const item of memory.words.querySelectorAll(".views-here")) {
    item.classList.remove("views-here");
    item.querySelector(".views-here-words")?.remove();
  }
  const item = on ? memory.words.children[on.object] : null;
  if (!item) return;
  item.classList.add("views-here");
  item.querySelector(".views-object").after(el("span",
    { class: "views-here-words" }, on.at === 0
      ? " (the stepper's current step runs on this object)"
      : ` (the stepper's current step runs on the layer at +${on.at} in it)`));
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
    "condiment's words, is not drawn. Each field is at its offset in " +
    "32-bit WebAssembly, as the compiler laid out its class when the page " +
    "was built. Heap offsets jump and run out of order because the " +
    "allocator reuses blocks freed earlier, wherever they were." +
    (found.note ? ` ${found.note[0].toUpperCase()}${found.note.slice(1)}.` : "");
  const drawn = drawnObjects(found);
  if (drawn.length < found.objects.length) {
    memory.cap.textContent = `The diagram draws ${drawn.length} of the ` +
      `${found.objects.length} objects: those the stack reaches first ` +
      `through their pointers (${numbers(drawn)}), and names each one they ` +
      "point to that it does not draw.";
  }
  const drawer = await mermaid;
  if (!current()) return;
  const { svg } = await drawer.render(`views-memory-${nextDiagram()}`,
    flowchartOf(found, drawn));
  if (!current()) return;
  memory.diagram.dataset.steps = steps;
  memory.diagram.innerHTML = svg;
  const svgElement = memory.diagram.querySelector("svg");
  svgElement.setAttribute("aria-hidden", "true");
  svgElement.removeAttribute("role");
  cueOverflow(memory.diagram, memory.cue);
}

// Object numbers in words, runs joined: "#1, #2, #5 to #9".
function numbers(list) {
  const runs = [];
  for (const i of list) {
    const last = runs[runs.length - 1];
    if (last && last[1] === i - 1) last[1] = i;
    else runs.push([i, i]);
  }
  return runs.map(([from, to]) => (from === to ? `#${from + 1}`
    : `#${from + 1} to #${to + 1}`)).join(", ");
}

// Names each Mermaid diagram drawn.
let diagrams = 0;
function nextDiagram() {
  diagrams += 1;
  return diagrams;
}
