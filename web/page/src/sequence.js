// Each design's recorded calls as a Mermaid sequence diagram and as a list,
// drawn one design at a time, and the recording kept for the views.
import { cueOverflow, el, yieldToBrowser } from "./dom.js";
import { mermaidText, splitName } from "./names.js";

// A diagram draws at most this many layers and messages.
const DIAGRAM_LAYERS = 16;
const DIAGRAM_MESSAGES = 64;

// The Mermaid sequence diagram of recorded calls: one participant per layer
// (its depth and class), one message per call, from the layer that made it.
// Returns the text, the participants (their short and whole names), and how
// many calls it leaves out.
export function sequenceOf(calls) {
  const lines = ["sequenceDiagram", "    participant P0 as binding"];
  const messages = [];
  const participants = new Map();
  const named = [{ owner: "binding", whole: "binding" }];
  const callers = ["P0"];
  let skipBelow = Infinity;
  let drawn = 0;
  for (const call of calls) {
    if (call.depth > skipBelow) continue;
    skipBelow = Infinity;
    const { owner, whole, method } = splitName(call.name);
    const key = `${call.depth} ${whole}`;
    if (!participants.has(key)) {
      if (participants.size >= DIAGRAM_LAYERS) {
        skipBelow = call.depth;
        continue;
      }
      const id = `P${participants.size + 1}`;
      participants.set(key, id);
      named.push({ owner, whole });
      lines.push(`    participant ${id} as ${mermaidText(owner)}`);
    }
    if (drawn >= DIAGRAM_MESSAGES) break;
    const caller = callers[Math.min(call.depth, callers.length - 1)];
    messages.push(`    ${caller}->>${participants.get(key)}: ` +
      mermaidText(`${method}()`));
    callers.length = call.depth + 1;
    callers.push(participants.get(key));
    drawn += 1;
  }
  return {
    text: [...lines, ...messages].join("\n"),
    participants: named,
    left: calls.length - drawn,
  };
}

// The recorded calls as text: a list, in order, each with its depth.
function callList(calls) {
  return calls.map((call) => {
    const { whole, method } = splitName(call.name);
    return el("li", { style: `margin-left: ${Math.min(call.depth, 20)}ch` },
      `${whole}::${method}(), depth ${call.depth}`);
  });
}

// The recorded calls of the latest drink, by design, recorded once for the
// diagrams and the views alike: a long drink's recording is costly.
const recordings = { steps: null, byDesign: new Map() };
export function recordedCalls(calls, design, steps) {
  if (recordings.steps !== steps) {
    recordings.steps = steps;
    recordings.byDesign.clear();
  }
  if (!recordings.byDesign.has(design)) {
    recordings.byDesign.set(design, JSON.parse(calls.calls(design, steps)));
  }
  return recordings.byDesign.get(design);
}

// Mermaid draws one diagram at a time; each waits for the one before.
let drawing = Promise.resolve();
let drawn = 0;

// Draws the calls of each design in `made` (those that made the drink of
// `steps`), once the recording module and Mermaid have loaded; `current()`
// says whether the drink is still the page's, else the work stops.
export async function drawAll({ calls: loadCalls, mermaid: loadMermaid },
  all, steps, made, current) {
  const [calls, mermaid] = await Promise.all([loadCalls, loadMermaid]);
  if (!current()) return;
  const work = Object.entries(all).map(([design, parts]) => {
    parts.figure.hidden = false;
    if (!made.includes(design)) {
      parts.diagram.style.minHeight = "";
      parts.cap.textContent = "Nothing to draw: it cannot make this drink.";
      return Promise.resolve();
    }
    // Each design recorded and drawn in a task of its own, between which
    // the page handles what the learner does.
    const one = drawing.then(async () => {
      await yieldToBrowser();
      if (!current()) return;
      const recorded = recordedCalls(calls, design, steps);
      if (!recorded.made || recorded.calls.length === 0) {
        parts.diagram.style.minHeight = "";
        parts.cap.textContent = recorded.made
          ? "Nothing to draw: no call of its classes was recorded."
          : "Nothing to draw: it cannot make this drink.";
        return;
      }
      const { text, participants, left } = sequenceOf(recorded.calls);
      await yieldToBrowser();
      if (!current()) return;
      drawn += 1;
      const { svg } = await mermaid.render(`calls-${drawn}`, text);
      if (!current()) return;
      parts.diagram.innerHTML = svg;
      label(parts.diagram.querySelector("svg"), design, participants);
      parts.diagram.dataset.steps = steps;
      parts.diagram.style.minHeight = "";
      parts.list.replaceChildren(...callList(recorded.calls));
      parts.list.dataset.steps = steps;
      parts.cap.textContent = capText(recorded, left);
      cueOverflow(parts.diagram, parts.diagramCue);
    });
    drawing = one.catch(() => {});
    return one;
  });
  await Promise.all(work);
}

// Names a drawn diagram for a screen reader, and gives each participant
// whose name is shortened its whole type as its title.
function label(svg, design, participants) {
  svg.setAttribute("role", "img");
  svg.setAttribute("aria-label", `${design}'s calls to answer the drink, ` +
    "as a sequence diagram; the list below gives them as text");
  participants.forEach(({ owner, whole }, i) => {
    const text = svg.querySelector(`[data-et="participant"][data-id="P${i}"] ` +
      "text.actor");
    if (text && whole !== owner) {
      const title = document.createElementNS("http://www.w3.org/2000/svg",
        "title");
      title.textContent = whole;
      text.prepend(title);
    }
  });
}

function capText(recorded, left) {
  const parts = [];
  if (left > 0) {
    parts.push(`Capped: ${recorded.calls.length - left} of the ` +
      `${recorded.calls.length} calls recorded are drawn (at most ` +
      `${DIAGRAM_LAYERS} layers and ${DIAGRAM_MESSAGES} messages).`);
  }
  if (recorded.capped) {
    parts.push(`The recording stopped at its limit of ${recorded.limit} ` +
      "calls.");
  }
  return parts.join(" ");
}
