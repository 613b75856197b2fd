// What each design is, shown in its details: its objects in memory, a
// stepper through the calls it makes with the value each returns, the types
// that served the drink, and the copy's answer; and the control that copies
// the drink. It renders into each element [data-views=DESIGN], for each
// drink it is shown, from the modules its context gives, so a design the
// page serves shows these views with nothing here naming it. The copy's
// answer shows at once; the rest sits in a disclosure, drawn only while it
// is open, for the latest drink alone, a piece at a time, so that a burst
// of drinks costs nothing.
import { el, say, yieldToBrowser } from "./dom.js";
import { clearMemory, markObject, memoryParts, showMemory } from "./memory.js";
import { showStepper, stepperBox } from "./stepper.js";
import { showTypes } from "./types.js";

const parse = (text) => JSON.parse(text);

let unique = 0;
function id(what) {
  unique += 1;
  return `views-${what}-${unique}`;
}

function stepsText(steps) {
  return Array.isArray(steps) ? steps.join(",") : String(steps || "");
}

// The views' own look, beside the page's: the current step marked, each
// step indented by its depth, a wide diagram scrolled in its box.
function addStyle() {
  document.head.append(el("style", {}, `
    .views-steps li, .views-fields li {
      padding-left: calc(var(--depth) * 1.2em); }
    @media (max-width: 600px) {
      .views-steps li, .views-fields li {
        padding-left: calc(var(--depth) * 0.5em); } }
    .views-steps li[aria-current="step"] {
      background: #fff1b8; outline: 2px solid #8a6d00; font-weight: bold; }
    .views-position { font-weight: bold; }
    .views-here > .views-object { background: #fff1b8; font-weight: bold; }
    .views-diagram { overflow-x: auto; max-width: 100%; }
    .views-diagram:focus-visible, .views-stepper:focus-visible {
      outline: 3px solid #1a5fb4; outline-offset: 2px; }
    .views-how, .views-cap { font-size: 0.95em; }
    .views-stepper, .views-words, .views-types, .views-copy {
      overflow-wrap: anywhere; }`));
}

// Starts the views. `context` gives the modules, as promises (answers,
// calls, mermaid), and may give the page's own recording
// (recorded(design, steps), null before it has one), a way to add a step
// to the drink (step(name)), and the drink it answered last ({steps,
// results}). Returns show(drink), to call with each new drink.
export function startViews(context) {
  const state = {
    generation: 0, // counts the drinks shown: work for an older one is dropped
    steps: "",
    results: {}, // the page's answers to the drink, by design, where it gave them
    parts: new Map(), // each design's elements, by host
  };

  // Adds the views' elements to a design's host, once: the copy's answer,
  // then a disclosure of the memory view, the stepper and the types. Each
  // part that shows a drink says which in its data-steps.
  function partsOf(host) {
    const known = state.parts.get(host);
    if (known) return known;
    const design = host.dataset.views;
    const heading = (what, words) => el("h3", { id: id(what) }, words);
    const parts = {
      design,
      host,
      rendered: null, // the steps the disclosure was last drawn for
      copy: el("p", { class: "views-copy" }),
      memory: memoryParts(design, id("memory-caption")),
      stepper: stepperBox(design),
      types: el("div", { class: "views-types" }),
      details: el("details", { class: "views" }),
    };
    parts.details.append(
      el("summary", {}, `What ${design} is: its objects in memory, each ` +
        "call step by step, and its types"),
      heading("memory", "Its objects in memory"), parts.memory.figure,
      heading("stepper", "Each call, step by step"), parts.stepper,
      heading("types", "The types that served the drink"), parts.types);
    parts.details.addEventListener("toggle", () => {
      if (parts.details.open && state.steps && parts.rendered !== state.steps) {
        render(parts, state.generation, state.steps).catch(console.error);
      }
    });
    host.replaceChildren(parts.copy, parts.details);
    state.parts.set(host, parts);
    return parts;
  }

  // The parts that show a drink, each marked with the drink it shows.
  function drinkParts(parts) {
    return [parts.copy, parts.memory.words, parts.memory.diagram,
      parts.stepper, parts.types];
  }

  function showCopy(parts, steps, answer) {
    parts.copy.dataset.steps = steps;
    if (!answer || !answer.made || !answer.copy) {
      parts.copy.replaceChildren();
      return;
    }
    parts.copy.replaceChildren("The copy: ",
      el("span", { "data-field": "copy-description" }, answer.copy.description),
      ", ", el("span", { "data-field": "copy-cost" }, `$${answer.copy.cost}`),
      ". The original: ", `${answer.description}, $${answer.cost}.`);
  }

  // The recorded calls: the page's own, where it shares them, else asked.
  function recordedCalls(calls, design, steps) {
    const shared = typeof context.recorded === "function"
      ? context.recorded(design, steps) : null;
    return shared || parse(calls.calls(design, steps));
  }

  // Draws a design's disclosure for the drink of `steps`, a piece per task;
  // a newer drink stops it.
  async function render(parts, generation, steps) {
    const { host, design } = parts;
    parts.rendered = steps;
    host.setAttribute("aria-busy", "true");
    const current = () => generation === state.generation;
    try {
      const calls = await context.calls;
      const found = parse(calls.objects(design, steps));
      const holder = Array.isArray(found.objects) ? found.objects.find(
        (object) => object.where === "stack" && object.holds === "the drink")
        : null;
      const pieces = [
        () => showStepper(parts.stepper, design, steps,
          recordedCalls(calls, design, steps), found,
          (step) => markObject(parts.memory, step.on)),
        () => showTypes(parts.types, design, steps,
          parse(calls.types(design, steps)), holder),
        () => showMemory(parts.memory, design, steps, found, context.mermaid,
          current),
      ];
      for (const piece of pieces) {
        await yieldToBrowser();
        if (!current()) return;
        await piece();
      }
    } catch (error) {
      if (!current()) return;
      say(parts.types, `These views failed: ${error.message || error}`);
      console.error(error);
    }
    if (current()) host.setAttribute("aria-busy", "false");
  }

  // Shows the copy's answer, from the page's answers where it gave them.
  async function copyOf(parts, generation, steps) {
    let answer = state.results[parts.design];
    if (!answer) {
      const answers = await context.answers;
      if (generation !== state.generation) return;
      answer = parse(answers.answer(parts.design, steps));
    }
    showCopy(parts, steps, answer);
  }

  // Empties the parts for the drink of `steps`, before anything is shown of
  // it: nothing of an earlier drink stays.
  function clear(parts, steps) {
    for (const part of drinkParts(parts)) part.dataset.steps = steps;
    parts.rendered = null;
    parts.copy.replaceChildren();
    clearMemory(parts.memory, steps);
    say(parts.stepper, steps ? "Recording…" : "No drink yet.");
    say(parts.types, steps ? "Listing…" : "No drink yet.");
    parts.host.hidden = !steps;
    parts.host.dataset.steps = steps;
    parts.host.setAttribute("aria-busy", String(Boolean(steps) && parts.details.open));
  }

  // ---- Copy the drink ------------------------------------------------------

  function copyControl() {
    const named = [...document.querySelectorAll("button")]
      .filter((button) => button.textContent.trim() === "Copy the drink");
    if (named.length) return { button: named[0], ours: false };
    const button = el("button", { type: "button", "data-step": "copy" },
      "Copy the drink");
    const off = [...document.querySelectorAll("button")]
      .find((b) => b.textContent.trim() === "Switch cinnamon off");
    if (off) off.after(" ", button);
    else document.querySelector("[data-views]")?.before(button);
    button.addEventListener("click", () => {
      if (!state.steps || state.steps.split(",").includes("copy")) return;
      if (typeof context.step === "function") {
        context.step("copy");
      } else {
        window.location.hash = `${state.steps},copy`;
      }
    });
    return { button, ours: true };
  }

  let copy = null;
  function updateCopyControl() {
    if (!copy || !copy.ours) return;
    const { button } = copy;
    const focused = document.activeElement === button;
    button.disabled = !state.steps || state.steps.split(",").includes("copy");
    // A button that disables itself gives the focus to the next one of its
    // group that is enabled, not to the page's body.
    if (focused && button.disabled) {
      const group = button.closest("[role=group]") || document.body;
      [...group.querySelectorAll("button")].find((b) => !b.disabled)?.focus();
    }
  }

  // A new drink: each design's parts emptied at once, then its copy's
  // answer, and its disclosure drawn where it is open.
  function show(drink) {
    const steps = stepsText(drink && drink.steps);
    state.generation += 1;
    const generation = state.generation;
    state.steps = steps;
    state.results = (drink && drink.results) || {};
    updateCopyControl();
    for (const host of document.querySelectorAll("[data-views]")) {
      const parts = partsOf(host);
      clear(parts, steps);
      if (!steps) continue;
      copyOf(parts, generation, steps).catch(console.error);
      if (parts.details.open) render(parts, generation, steps).catch(console.error);
    }
  }

  addStyle();
  copy = copyControl();
  // The drink answered before the views started: the page's last, or the
  // one in the address.
  show(context.last ??
    { steps: decodeURIComponent(window.location.hash.slice(1)) });
  return { show };
}
