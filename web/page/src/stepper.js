// The stepper: a design's recorded calls one step at a time, those that
// built the drink, then those that asked it, each call entered and each
// return with the value it gave, where its function is defined, the object
// it runs on, and the frames open.
import { el, say } from "./dom.js";
import { callWords, withoutScopes } from "./names.js";
import { runsOn } from "./runs_on.js";

// A returned text longer than this is cut in a step's words, and said so.
const VALUE_SHOWN = 80;
// Steps are indented by their depth up to this one; a deeper step is
// indented as much, and says its depth in words.
export const INDENT_DEPTHS = 8;

// The stepper's box, for a design: a group the keyboard can enter, whose
// step's words are a live region while the focus is in it.
export function stepperBox(design) {
  const box = el("div", { class: "views-stepper", role: "group",
    tabindex: "0" });
  box.setAttribute("aria-label", `${design}'s calls, one step at a time`);
  const live = (on) => {
    const position = box.querySelector(".views-position");
    if (on) position?.setAttribute("aria-live", "polite");
    else position?.removeAttribute("aria-live");
  };
  box.addEventListener("focusin", () => live(true));
  box.addEventListener("focusout", (event) =>
    live(box.contains(event.relatedTarget)));
  return box;
}

// A returned value in words: a cost, or a text, cut where it is long.
function valueWords(value) {
  if (typeof value !== "string") return `$${value}`;
  return value.length > VALUE_SHOWN
    ? `"${value.slice(0, VALUE_SHOWN)}…" (cut: ${value.length} characters)`
    : `"${value}"`;
}

// The calls of one phase as steps: each call entered, then each return,
// with the frames open after it and the layer it runs on, where known.
function stepsOf(calls, phase, layers = []) {
  const steps = [];
  const open = [];
  const leave = () => {
    const { call, on } = open.pop();
    steps.push({ call, on, phase, returns: true,
      frames: open.map((frame) => frame.call) });
  };
  calls.forEach((call, i) => {
    while (open.length > call.depth) leave();
    open.push({ call, on: layers[i] || null });
    steps.push({ call, on: layers[i] || null, phase, returns: false,
      frames: open.map((frame) => frame.call) });
  });
  while (open.length) leave();
  return steps;
}

// The layer a step runs on in words: an object by its number in the
// memory view, or a layer inside one at its offset.
function onWords(on, objects) {
  const object = objects[on.object];
  return on.at === 0 && on.type === object.type
    ? `#${on.object + 1} ${withoutScopes(object.type)}`
    : `the ${withoutScopes(on.type)} at +${on.at} inside #${on.object + 1}`;
}

function stepWords(step, objects) {
  const name = callWords(step.call.name);
  const on = step.on ? ` on ${onWords(step.on, objects)}` : "";
  if (!step.returns) return `${name} is called${on}`;
  if (step.phase === "building") return `${name} returns`;
  return "returns" in step.call && step.call.returns !== null
    ? `${name}${on} returns ${valueWords(step.call.returns)}`
    : `${name}${on} returns (its adapter gives no value)`;
}

// Where a step's function is defined: its file and line, and the line.
function definedWords(call) {
  return call.defined ? `${call.defined.file}:${call.defined.line}` : "";
}

const PHASES = { building: "building the drink", asking: "asking it" };

// Shows a design's calls for the drink of `drink` (`recorded`, as the
// recording module gives them) in its stepper's box; `found`, the memory
// view's objects, names the object each call of the asking runs on, and
// `onStep(step)` is told of each step shown.
export function showStepper(box, design, drink, recorded, found = {},
  onStep = () => {}) {
  box.dataset.steps = drink;
  box.onkeydown = null;
  if (!recorded.made) {
    say(box, `No calls: ${design} cannot make this drink.`);
    return;
  }
  const objects = Array.isArray(found.objects) ? found.objects : [];
  const steps = [...stepsOf(recorded.build || [], "building"),
    ...stepsOf(recorded.calls, "asking", runsOn(recorded.calls, found))];
  if (steps.length === 0) {
    say(box, "No call of its classes was recorded.");
    return;
  }
  let at = 0;
  const previous = el("button", { type: "button" }, "Previous");
  const next = el("button", { type: "button" }, "Next");
  // The step's words are announced while the learner is in this stepper
  // alone: the page keeps one live region for its answers.
  const position = el("p", { class: "views-position" });
  const source = el("p", { class: "views-source" });
  const frames = el("ol", { class: "views-frames" });
  const list = el("ol", { class: "views-steps" },
    ...steps.map((step) => el("li",
      { style: `--depth: ${Math.min(step.call.depth, INDENT_DEPTHS)}` },
      step.call.depth > INDENT_DEPTHS ? `at depth ${step.call.depth}: ` : "",
      stepWords(step, objects),
      step.call.defined ? ` (${definedWords(step.call)})` : "")));
  const framesHeading = el("p", {}, "Frames open after this step, outermost first:");
  const listHeading = el("p", {}, "Every step, the current one marked:");
  const show = () => {
    const step = steps[at];
    position.textContent = `Step ${at + 1} of ${steps.length} ` +
      `(${PHASES[step.phase]}): ${stepWords(step, objects)}.`;
    source.replaceChildren(...(step.call.defined
      ? [`Defined at ${definedWords(step.call)}: `,
        el("code", {}, step.call.defined.text)]
      : ["Where it is defined is not known."]));
    onStep(step);
    frames.replaceChildren(...(step.frames.length
      ? step.frames.map((call) => el("li", {}, callWords(call.name)))
      : [el("li", {}, "none: the answer is back with the caller")]));
    [...list.children].forEach((item, i) => {
      if (i === at) item.setAttribute("aria-current", "step");
      else item.removeAttribute("aria-current");
    });
    previous.disabled = at === 0;
    next.disabled = at === steps.length - 1;
  };
  const go = (to) => {
    const was = document.activeElement;
    at = Math.max(0, Math.min(steps.length - 1, to));
    show();
    // A button that disables itself gives the focus to the stepper.
    if (was instanceof HTMLButtonElement && was.disabled) box.focus();
  };
  previous.addEventListener("click", () => go(at - 1));
  next.addEventListener("click", () => go(at + 1));
  if (box.contains(document.activeElement)) {
    position.setAttribute("aria-live", "polite");
  }
  box.onkeydown = (event) => {
    const moves = { ArrowLeft: at - 1, ArrowUp: at - 1, ArrowRight: at + 1,
      ArrowDown: at + 1, Home: 0, End: steps.length - 1 };
    if (!(event.key in moves)) return;
    event.preventDefault();
    go(moves[event.key]);
  };
  const capped = [[recorded.buildCapped, "building"], [recorded.capped, "asking"]]
    .filter(([stopped]) => stopped).map(([, phase]) => el("p", {},
      `The recording of the ${phase} stopped at its limit of ` +
      `${recorded.limit} calls.`));
  box.replaceChildren(
    el("div", { class: "views-buttons" }, previous, next), position, source,
    framesHeading, frames, listHeading, list, ...capped,
    el("p", { class: "views-how" }, "The steps build the drink, then ask " +
      "it. Each value is the design's own answer, asked of the layer that " +
      "returned it through the design's interface: a call's hook cannot " +
      "see what it returns. Each function's file and line are read from " +
      "the debug information of the design's code, compiled when the page " +
      "was built; the object a call of the asking runs on is the next " +
      "layer of its class that the drink's pointers and nested layers " +
      "reach, marked in the memory view."));
  show();
}
