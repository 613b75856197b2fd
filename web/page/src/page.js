// The page: the drink composed with the controls or read from the address,
// answered by every served design at once, then its calls drawn and its
// time measured; after the first answer, the rest loaded beside it.
import { brew } from "./brew.js";
import { addChangeButtons } from "./change.js";
import { deferred, loadScript } from "./dom.js";
import { Drink, drinkInWords } from "./drink.js";
import { describeBrewtype, describeSite } from "./notes.js";
import { drawAll, recordedCalls } from "./sequence.js";
import { addDesigns, showAnswer, showNothing } from "./table.js";
import { timeAll } from "./timing.js";

const page = {
  answers: null, // the answering module
  drink: null, // the drink, once the module has loaded
  designs: [], // the served designs, as the module lists them
  baseline: null, // the design whose time the others' are given against
  parts: {}, // each design's elements, by design
  generation: 0, // counts the drink's changes: work for an older one is dropped
  scheduled: false,
  fromAddress: false, // whether the drink to answer was read from the address
  addressWhy: "", // why the address's drink could not be made, if it could not
  answeredOnce: false,
  repeatWhy: "", // why Repeat added fewer layers than asked, until the next drink
  // The recording module and Mermaid, loaded after the first answer.
  later: { calls: deferred(), mermaid: deferred(), all: deferred() },
};

function fail(error) {
  const status = document.getElementById("drink");
  status.textContent = `The page failed: ${error.message || error}`;
  console.error(error);
}

// Shows the drink the address names, as the learner opened or went back to.
// A fragment that names an element of the page (a design's heading, a
// description's whole text) is a link within it: the page scrolls there
// and the drink stays as it is.
function followAddress() {
  const named = page.drink.elementInAddress();
  if (named) {
    named.scrollIntoView();
    if (page.answeredOnce) return;
    // Opened at such a link: the page answers no drink, its address kept.
    page.fromAddress = true;
    changed();
    return;
  }
  const drink = page.drink.inAddress();
  if (drink.steps.join(",") === page.drink.steps.join(",") && !drink.why &&
    page.answeredOnce) return;
  page.drink.steps = drink.steps;
  page.drink.layers = drink.layers;
  page.addressWhy = drink.why;
  page.fromAddress = true;
  changed();
}

// Enables what can apply to the drink as it is now; where the control that
// has the focus is disabled, the focus moves to the nearest one that is not.
function updateControls() {
  const focused = document.activeElement;
  const { drink } = page;
  const loaded = drink !== null;
  for (const button of document.querySelectorAll("button[data-step]")) {
    button.disabled = !loaded || drink.withStep(button.dataset.step) === null;
  }
  for (const button of document.querySelectorAll("button[data-order]")) {
    button.disabled = !loaded;
  }
  const canRepeat = loaded && drink.canRepeat();
  const count = document.getElementById("repeat-count");
  count.disabled = !canRepeat;
  count.max = String(Math.max(1, drink.limit - drink.layers));
  document.getElementById("repeat").disabled = !canRepeat;
  if (focused && focused.disabled) {
    const group = [...focused.closest("[role=group]").querySelectorAll(
      "button, input")];
    const at = group.indexOf(focused);
    const nearest = [...group.slice(at + 1), ...group.slice(0, at).reverse()]
      .find((control) => !control.disabled) ??
      document.querySelector(".controls button:not(:disabled)");
    nearest?.focus();
  }
}

// Called on every change of the drink. The answers follow in a microtask:
// before the browser paints or handles the next event, so that the page
// never shows an answer to an earlier drink, and a burst of clicks made in
// one task (a script's) is answered once, for its last drink.
function changed() {
  page.generation += 1;
  if (!page.scheduled) {
    page.scheduled = true;
    queueMicrotask(() => {
      page.scheduled = false;
      try {
        answerAll();
      } catch (error) {
        fail(error);
      }
    });
  }
}

// Tells the live region each design's cost, or that it cannot make it.
function announce(steps, results) {
  const said = steps.length
    ? `${drinkInWords(steps)}: ` + page.designs.map((design) =>
      (results[design].made ? `${design} $${results[design].cost}`
        : `${design} cannot make it`)).join(", ") + "."
    : document.getElementById("drink").textContent;
  document.getElementById("announce").textContent = said;
}

// What the status line says of the drink as it is now.
function sayDrink(fromAddress) {
  const { drink } = page;
  const status = document.getElementById("drink");
  status.dataset.steps = drink.steps.join(",");
  if (drink.steps.length) {
    page.addressWhy = "";
    status.textContent = `${drinkInWords(drink.steps)} (${drink.layers} ` +
      `layer${drink.layers === 1 ? "" : "s"})`;
  } else {
    status.textContent = (page.addressWhy && fromAddress
      ? `The address names no drink: ${page.addressWhy}. ` : "") +
      "No drink yet: start one with Espresso or Decaf, or pick an order.";
  }
  document.getElementById("limit").textContent =
    `A drink has at most ${drink.limit} layers` +
    (drink.layers >= drink.limit ? ": this one has reached it." : ".");
}

// Answers the drink as it is now, in every design, then starts the slower
// work for it: the diagrams and the timing.
function answerAll() {
  updateControls();
  const { fromAddress } = page;
  page.fromAddress = false;
  if (!fromAddress) page.drink.recordInAddress();
  const generation = page.generation;
  const current = () => generation === page.generation;
  const steps = page.drink.steps.join(",");
  sayDrink(fromAddress);
  document.getElementById("repeat-why").textContent = page.repeatWhy;
  page.repeatWhy = "";
  const results = {};
  const made = [];
  for (const design of page.designs) {
    const parts = page.parts[design];
    if (!steps) {
      showNothing(parts);
      continue;
    }
    const result = JSON.parse(page.answers.answer(design, steps));
    results[design] = result;
    showAnswer(parts, design, steps, result);
    if (result.made) made.push(design);
    parts.region.setAttribute("aria-busy", "true");
    delete parts.cells.time.dataset.ratio;
    if (result.made) parts.cells.time.textContent = "measuring…";
    // The diagram keeps its room while the next one is drawn.
    parts.diagram.style.minHeight = `${parts.diagram.offsetHeight}px`;
    parts.diagram.replaceChildren();
    parts.diagram.dataset.steps = steps;
    parts.list.replaceChildren();
    parts.list.dataset.steps = steps;
    parts.cap.textContent = "";
  }
  announce(page.drink.steps, results);
  // The latest drink, for the views, whether they load before it or after.
  brew.last = { steps: [...page.drink.steps], results };
  brew.views?.show(brew.last);
  brew.changing?.show(brew.last);
  if (!page.answeredOnce) {
    page.answeredOnce = true;
    performance.mark("brew-first-answer"); // for web/page/first_answer.mjs
    loadTheRest();
  }
  if (!steps) return;
  const cells = Object.fromEntries(page.designs.map((design) =>
    [design, page.parts[design].cells.time]));
  drawAll(brew, page.parts, steps, made, current)
    .then(() => timeAll({ answers: page.answers, baseline: page.baseline,
      cells, steps, made, current }))
    .then(() => {
      if (!current()) return;
      for (const design of page.designs) {
        page.parts[design].region.setAttribute("aria-busy", "false");
      }
    })
    .catch(fail);
}

// After the first answer: the sizes, Mermaid, the recording module, and
// the views and lessons where the site has them.
function loadTheRest() {
  const quiet = { print: () => {}, printErr: () => {} };
  const sizes = loadScript("brew_sizes.js").then(() => {
    describeSite(brew.sizes);
    describeBrewtype(JSON.parse(page.answers.brewtypeHolds()), brew.sizes);
    return brew.sizes;
  });
  sizes.catch(fail);
  loadScript("mermaid.min.js").then(() => {
    mermaid.initialize({
      startOnLoad: false,
      securityLevel: "strict",
      sequence: {
        mirrorActors: false,
        useMaxWidth: false,
        actorMargin: 16,
        width: 80,
        height: 40,
        messageMargin: 24,
        actorFontSize: 13,
        messageFontSize: 13,
      },
    });
    return mermaid;
  }).then(page.later.mermaid.resolve, page.later.mermaid.reject);
  loadScript("brew_calls.js").then(() => createBrewCalls({ ...quiet }))
    .then(page.later.calls.resolve, page.later.calls.reject);
  // The views and the lessons, where this site carries them: a page
  // without them works.
  const scripts = sizes.then(({ files }) => Promise.all(["views.js", "lessons.js"]
    .filter((script) => files.includes(script)).map(loadScript)))
    .catch((error) => console.warn(error.message));
  Promise.allSettled([sizes, page.later.mermaid.promise,
    page.later.calls.promise, scripts]).then(() => page.later.all.resolve());
}

async function start() {
  const answers = createBrewAnswers({ print: () => {}, printErr: () => {} });
  let calls = null;
  page.later.calls.promise.then((module) => { calls = module; }, () => {});
  Object.assign(brew, {
    answers,
    calls: page.later.calls.promise,
    mermaid: page.later.mermaid.promise,
    loaded: page.later.all.promise,
    recorded: (design, steps) =>
      (calls ? recordedCalls(calls, design, steps) : null),
  });
  page.answers = await answers;
  page.drink = new Drink(page.answers);
  const designs = JSON.parse(page.answers.designs());
  page.designs = designs.map(({ design }) => design);
  page.baseline = page.designs[0];
  page.parts = addDesigns(designs, page.baseline);
  // The Caramel control, shown from the start where a design's own code
  // makes caramel (its README's steps followed in this build).
  brew.shippedCaramel = page.designs.some((design) =>
    JSON.parse(page.answers.answer(design, "espresso,caramel")).made);
  document.querySelector('button[data-step="caramel"]').hidden =
    !brew.shippedCaramel;
  addChangeButtons(page.parts);
  // Any button of a step, wherever on the page (the views may add some),
  // applies it, as the module reads it.
  document.addEventListener("click", (event) => {
    const button = event.target.closest("button[data-step]");
    if (button && !button.disabled && page.drink.apply(button.dataset.step)) {
      changed();
    }
  });
  for (const button of document.querySelectorAll("button[data-order]")) {
    button.addEventListener("click", () => {
      page.drink.order(Number(button.dataset.order));
      changed();
    });
  }
  document.getElementById("repeat").addEventListener("click", () => {
    const asked = document.getElementById("repeat-count").value;
    const { repeated, why } = page.drink.repeat(asked);
    page.repeatWhy = why;
    if (repeated) changed();
    else document.getElementById("repeat-why").textContent = why;
  });
  window.addEventListener("popstate", followAddress);
  window.addEventListener("hashchange", followAddress);
  followAddress();
}

start().catch(fail);
