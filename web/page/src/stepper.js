// The stepper: a design's recorded calls one step at a time, each call
// entered and each return with the value it gave, and the frames open.
import { el, say } from "./dom.js";
import { callWords } from "./names.js";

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

// The calls as steps: each call entered, then each return, with the
// frames open after it.
function stepsOf(calls) {
  const steps = [];
  const open = [];
  const leave = () => {
    const call = open.pop();
    steps.push({ call, returns: true, frames: [...open] });
  };
  for (const call of calls) {
    while (open.length > call.depth) leave();
    open.push(call);
    steps.push({ call, returns: false, frames: [...open] });
  }
  while (open.length) leave();
  return steps;
}

function stepWords(step) {
  const name = callWords(step.call.name);
  if (!step.returns) return `${name} is called`;
  return "returns" in step.call && step.call.returns !== null
    ? `${name} returns ${valueWords(step.call.returns)}`
    : `${name} returns (its adapter gives no value)`;
}

// Shows a design's calls for the drink of `drink` (`recorded`, as the
// recording module gives them) in its stepper's box.
export function showStepper(box, design, drink, recorded) {
  box.dataset.steps = drink;
  box.onkeydown = null;
  if (!recorded.made) {
    say(box, `No calls: ${design} cannot make this drink.`);
    return;
  }
  const steps = stepsOf(recorded.calls);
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
  const frames = el("ol", { class: "views-frames" });
  const list = el("ol", { class: "views-steps" },
    ...steps.map((step) => el("li",
      { style: `--depth: ${Math.min(step.call.depth, INDENT_DEPTHS)}` },
      step.call.depth > INDENT_DEPTHS ? `at depth ${step.call.depth}: ` : "",
      stepWords(step))));
  const framesHeading = el("p", {}, "Frames open after this step, outermost first:");
  const listHeading = el("p", {}, "Every step, the current one marked:");
  const show = () => {
    const step = steps[at];
    position.textContent = `Step ${at + 1} of ${steps.length}: ` +
      `${stepWords(step)}.`;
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
  const capped = recorded.capped
    ? [el("p", {}, `The recording stopped at its limit of ${recorded.limit} calls.`)]
    : [];
  box.replaceChildren(
    el("div", { class: "views-buttons" }, previous, next), position,
    framesHeading, frames, listHeading, list, ...capped,
    el("p", { class: "views-how" }, "Each value is the design's own answer, " +
      "asked of the layer that returned it through the design's interface: " +
      "a call's hook cannot see what it returns."));
  show();
}
