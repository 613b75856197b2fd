// The page's behaviour: the drink composed with the controls, each design's
// answer from the modules, its recorded calls drawn, and its time measured.
"use strict";

// The designs shown: one region each in index.html, named by its id.
const DESIGNS = [...document.querySelectorAll(".designs > section")]
  .map((section) => section.id);

// The menu's seven orders, as the modules' steps.
const ORDERS = [
  ["decaf"],
  ["decaf", "whip"],
  ["espresso"],
  ["espresso", "milk"],
  ["espresso", "milk", "chocolate"],
  ["espresso", "milk", "chocolate", "whip"],
  ["espresso", "milk", "chocolate", "whip", "cinnamon", "off"],
];

// Each step's words in the page's own account of the drink.
const STEP_WORDS = {
  espresso: "Espresso",
  decaf: "Decaf",
  milk: "milk",
  chocolate: "chocolate syrup",
  whip: "whipped cream",
  cinnamon: "cinnamon",
  off: "cinnamon switched off",
};
const BASES = new Set(["espresso", "decaf"]);

// A diagram draws at most this many layers and messages.
const DIAGRAM_LAYERS = 16;
const DIAGRAM_MESSAGES = 64;
// Timing: rounds of one sample per design, each sample at least this long.
const ROUNDS = 15;
const SAMPLE_MS = 4;

const page = {
  answers: null, // the answering module
  calls: null, // the recording module
  limit: 0, // the most layers a drink may have, as the module says
  steps: [], // the drink: its base, then each layer and switch, in order
  layers: 0, // condiment layers in the drink
  cinnamonOn: false, // whether the most recent cinnamon layer is on
  generation: 0, // counts the drink's changes: work for an older one is dropped
  scheduled: false,
  parts: {}, // each design's elements, by design
};

// Creates an element with attributes and children (strings or nodes).
function el(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) {
    node.setAttribute(name, value);
  }
  node.append(...children);
  return node;
}

function kilobytes(bytes) {
  return bytes < 1024 ? `${bytes} bytes` : `${(bytes / 1024).toFixed(1)} KB`;
}

// Yields to the browser's event loop, unclamped (unlike a chain of timeouts).
function yieldToBrowser() {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve();
    channel.port2.postMessage(null);
  });
}

// ---- The drink -------------------------------------------------------------

// Applies one control's step; returns false where the step cannot apply.
function apply(step) {
  if (BASES.has(step)) {
    page.steps = [step];
    page.layers = 0;
    page.cinnamonOn = false;
  } else if (step === "off") {
    if (!page.cinnamonOn) return false;
    page.steps.push(step);
    page.cinnamonOn = false;
  } else {
    if (page.steps.length === 0 || page.layers >= page.limit) return false;
    page.steps.push(step);
    page.layers += 1;
    if (step === "cinnamon") page.cinnamonOn = true;
  }
  return true;
}

function order(number) {
  for (const step of ORDERS[number - 1]) apply(step);
}

// The drink in words, repeated steps counted: "Espresso, then milk ×12".
function drinkInWords(steps) {
  const runs = [];
  for (const step of steps) {
    const last = runs[runs.length - 1];
    if (last && last.step === step) last.count += 1;
    else runs.push({ step, count: 1 });
  }
  const words = runs.map(({ step, count }) =>
    count > 1 ? `${STEP_WORDS[step]} ×${count}` : STEP_WORDS[step]);
  return words.length > 1
    ? `${words[0]}, then ${words.slice(1).join(", ")}`
    : words[0];
}

// Enables what can apply to the drink as it is now.
function updateControls() {
  const noDrink = page.steps.length === 0;
  for (const button of document.querySelectorAll("button[data-step]")) {
    const step = button.dataset.step;
    button.disabled = page.answers === null ||
      (!BASES.has(step) && (noDrink || (step === "off"
        ? !page.cinnamonOn
        : page.layers >= page.limit)));
  }
  for (const button of document.querySelectorAll("button[data-order]")) {
    button.disabled = page.answers === null;
  }
}

// Called on every change of the drink. The answers follow in a microtask:
// before the browser paints or handles the next event, so that the page
// never shows an answer to an earlier drink, and a burst of clicks made in
// one task (a script's) is answered once, for its last drink.
function changed() {
  page.generation += 1;
  updateControls();
  if (!page.scheduled) {
    page.scheduled = true;
    queueMicrotask(() => {
      page.scheduled = false;
      answerAll();
    });
  }
}

// ---- Each design's answer --------------------------------------------------

// The design's README, which the site carries beside the page.
function readmeLink(design) {
  const path = `${design}/README.md`;
  return el("a", { href: `${design}/README.html` }, path);
}

function allocationRows(result) {
  return [["Building the drink", result.build], ["Asking it", result.ask]]
    .map(([what, heap]) => el("tr", {},
      el("th", { scope: "row" }, what),
      el("td", { "data-field": "count" }, String(heap.count)),
      el("td", { "data-field": "bytes" }, String(heap.bytes))));
}

// Shows one design's answer to the drink of these steps.
function showAnswer(design, steps, result) {
  const parts = page.parts[design];
  parts.answer.dataset.steps = steps;
  parts.allocations.dataset.steps = steps;
  if (!result.made) {
    parts.answer.replaceChildren(el("p", { class: "cannot" },
      "Cannot make this drink: ",
      el("span", { "data-field": "why" }, result.why), ". See ",
      readmeLink(design), "."));
    parts.allocations.replaceChildren();
    return;
  }
  const answer = el("dl", {},
    el("dt", {}, "Description"),
    el("dd", { "data-field": "description" }, result.description),
    el("dt", {}, "Cost"),
    el("dd", { "data-field": "cost" }, `$${result.cost}`));
  if (result.note) {
    answer.append(el("dt", {}, "What it did"),
      el("dd", { "data-field": "note" }, result.note));
  }
  parts.answer.replaceChildren(answer);
  parts.allocations.replaceChildren(el("table", {},
    el("caption", {}, "Heap allocations"),
    el("thead", {}, el("tr", {}, el("td"),
      el("th", { scope: "col" }, "count"),
      el("th", { scope: "col" }, "bytes"))),
    el("tbody", {}, ...allocationRows(result))));
}

// Answers the drink as it is now, in every design, then starts the slower
// work for it: the diagrams and the timing.
function answerAll() {
  const generation = page.generation;
  const steps = page.steps.join(",");
  const status = document.getElementById("drink");
  status.dataset.steps = steps;
  status.textContent = page.steps.length
    ? `${drinkInWords(page.steps)} (${page.layers} ` +
      `layer${page.layers === 1 ? "" : "s"})`
    : "No drink yet: start one with Espresso or Decaf, or pick an order.";
  document.getElementById("limit").textContent =
    `A drink has at most ${page.limit} layers` +
    (page.layers >= page.limit ? ": this one has reached it." : ".");
  if (!steps) {
    for (const design of DESIGNS) showNothing(design);
    return;
  }
  const made = [];
  for (const design of DESIGNS) {
    const parts = page.parts[design];
    const result = JSON.parse(page.answers.answer(design, steps));
    showAnswer(design, steps, result);
    if (result.made) made.push(design);
    parts.region.setAttribute("aria-busy", "true");
    parts.time.dataset.steps = steps;
    delete parts.time.dataset.ratio;
    parts.time.textContent = result.made
      ? "Time per question: measuring…"
      : "Not timed: it cannot make this drink.";
    // The diagram keeps its room while the next one is drawn.
    parts.diagram.style.minHeight = `${parts.diagram.offsetHeight}px`;
    parts.diagram.replaceChildren();
    parts.diagram.dataset.steps = steps;
    parts.cap.textContent = "";
  }
  drawAll(generation, steps, made).then(() => timeAll(generation, steps, made))
    .then(() => {
      if (generation !== page.generation) return;
      for (const design of DESIGNS) {
        page.parts[design].region.setAttribute("aria-busy", "false");
      }
    })
    .catch(fail);
}

function showNothing(design) {
  const parts = page.parts[design];
  for (const part of [parts.answer, parts.allocations, parts.time,
    parts.diagram]) {
    part.replaceChildren();
    part.dataset.steps = "";
  }
  parts.cap.textContent = "";
  parts.region.setAttribute("aria-busy", "false");
}

// ---- Each design's calls, drawn --------------------------------------------

// Text with the characters Mermaid reads as syntax written as its entities.
function mermaidText(text) {
  const entities = { "#": "#35;", "<": "#lt;", ">": "#gt;", ";": "#59;" };
  return text.replace(/[#<>;]/g, (c) => entities[c]);
}

// A demangled function's class and name, as the READMEs' diagrams write
// them: "brewvalue::Drink::Model<brewvalue::MilkDecorator>::getCost() const"
// gives Model<MilkDecorator> and getCost. Namespaces and enclosing classes
// are dropped, and template arguments that are templates themselves are
// written "…".
function splitName(name) {
  let depth = 0;
  let end = name.length;
  const cuts = [];
  for (let i = 0; i < name.length; i += 1) {
    const c = name[i];
    if (depth === 0 && c === "(") {
      end = i;
      break;
    }
    if ("<({".includes(c)) depth += 1;
    else if (">)}".includes(c)) depth -= 1;
    else if (depth === 0 && c === ":" && name[i + 1] === ":") cuts.push(i);
  }
  const start = name.lastIndexOf(" ", cuts.length ? cuts[0] : end) + 1;
  const scopes = [];
  let from = start;
  for (const cut of cuts) {
    scopes.push(name.slice(from, cut));
    from = cut + 2;
  }
  const method = name.slice(from, end).replace(/<.*$/, "");
  const owner = scopes.filter((scope) => /^[A-Z]/.test(scope)).pop();
  return { owner: owner ? shortType(owner) : "(function)", method };
}

function shortType(type) {
  const text = type.replace(/\b[a-z_]\w*::/g, "");
  const open = text.indexOf("<");
  if (open < 0) return text;
  const inner = text.slice(open + 1, text.lastIndexOf(">"));
  return `${text.slice(0, open)}<${inner.includes("<") ? "…" : inner}>`;
}

// The Mermaid sequence diagram of recorded calls: one participant per layer
// (its depth and class), one message per call, from the layer that made it.
// Returns the text and how many calls it leaves out.
function sequenceOf(calls) {
  const lines = ["sequenceDiagram", "    participant P0 as binding"];
  const messages = [];
  const participants = new Map();
  const callers = ["P0"];
  let skipBelow = Infinity;
  let drawn = 0;
  for (const call of calls) {
    if (call.depth > skipBelow) continue;
    skipBelow = Infinity;
    const { owner, method } = splitName(call.name);
    const key = `${call.depth} ${owner}`;
    if (!participants.has(key)) {
      if (participants.size >= DIAGRAM_LAYERS) {
        skipBelow = call.depth;
        continue;
      }
      const id = `P${participants.size + 1}`;
      participants.set(key, id);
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
  return { text: [...lines, ...messages].join("\n"), left: calls.length - drawn };
}

// Mermaid draws one diagram at a time; each waits for the one before.
let drawing = Promise.resolve();
let drawn = 0;

// Draws the calls of each design that made the drink.
function drawAll(generation, steps, designs) {
  const all = DESIGNS.map((design) => {
    const parts = page.parts[design];
    const recorded = designs.includes(design)
      ? JSON.parse(page.calls.calls(design, steps))
      : { made: false };
    if (!recorded.made || recorded.calls.length === 0) {
      parts.diagram.style.minHeight = "";
      parts.cap.textContent = recorded.made
        ? "Nothing to draw: no call of its classes was recorded."
        : "Nothing to draw: it cannot make this drink.";
      return Promise.resolve();
    }
    const { text, left } = sequenceOf(recorded.calls);
    // Each diagram drawn in a task of its own, between which the page
    // handles what the learner does.
    const work = drawing.then(async () => {
      await yieldToBrowser();
      if (generation !== page.generation) return;
      drawn += 1;
      const { svg } = await mermaid.render(`calls-${drawn}`, text);
      if (generation !== page.generation) return;
      parts.diagram.innerHTML = svg;
      fit(parts.diagram.querySelector("svg"), parts.diagram.clientWidth);
      parts.diagram.dataset.steps = steps;
      parts.diagram.style.minHeight = "";
      parts.cap.textContent = capText(recorded, left);
    });
    drawing = work.catch(() => {});
    return work;
  });
  return Promise.all(all);
}

// Shrinks a wide diagram to its room, to no less than 60% of its size: a
// wider one scrolls sideways.
function fit(svg, room) {
  const natural = svg.viewBox.baseVal.width;
  if (natural <= room) return;
  svg.setAttribute("width", String(Math.max(room, natural * 0.6)));
  svg.removeAttribute("height");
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

// ---- Each design's time ----------------------------------------------------

// The time of one sample: the drink built once, asked `repetitions` times.
function sample(design, steps, repetitions) {
  const start = performance.now();
  page.sink = (page.sink + page.answers.ask(design, steps, repetitions)) | 0;
  return performance.now() - start;
}

function quantile(sorted, q) {
  const at = (sorted.length - 1) * q;
  const low = Math.floor(at);
  const high = Math.ceil(at);
  return sorted[low] + (sorted[high] - sorted[low]) * (at - low);
}

function ratio(value) {
  return `×${value < 10 ? value.toFixed(2) : value.toFixed(1)}`;
}

// How many times to ask the drink in one sample for the sample to last
// SAMPLE_MS: grown until two samples in a row confirm it (the first calls
// also compile), or null if the drink changes meanwhile.
async function repetitionsFor(generation, design, steps) {
  let count = 1;
  for (let tries = 0; tries < 40; tries += 1) {
    const elapsed = sample(design, steps, count);
    if (elapsed >= SAMPLE_MS &&
      sample(design, steps, count) >= SAMPLE_MS / 2) break;
    count = elapsed > 0.5
      ? Math.ceil((count * SAMPLE_MS * 1.2) / elapsed)
      : count * 8;
    await yieldToBrowser();
    if (generation !== page.generation) return null;
  }
  return count;
}

// Times the designs that made the drink, in rounds that take one sample of
// each in turn, and shows each one's time as a ratio to the fastest.
async function timeAll(generation, steps, designs) {
  if (designs.length === 0 || generation !== page.generation) return;
  const repetitions = {};
  for (const design of designs) {
    repetitions[design] = await repetitionsFor(generation, design, steps);
    if (repetitions[design] === null) return;
  }
  const perQuestion = Object.fromEntries(designs.map((d) => [d, []]));
  for (let round = 0; round < ROUNDS; round += 1) {
    for (const design of designs) {
      page.parts[design].time.textContent =
        `Time per question: measuring, round ${round + 1} of ${ROUNDS}…`;
    }
    for (let i = 0; i < designs.length; i += 1) {
      const design = designs[(round + i) % designs.length];
      perQuestion[design].push(
        sample(design, steps, repetitions[design]) / repetitions[design]);
      await yieldToBrowser();
      if (generation !== page.generation) return;
    }
  }
  showTimes(steps, perQuestion);
}

// Shows each design's time per question over the fastest's, round by round:
// the median, and the middle half of the rounds as its spread.
function showTimes(steps, perQuestion) {
  const designs = Object.keys(perQuestion);
  const median = (d) => quantile([...perQuestion[d]].sort((a, b) => a - b), 0.5);
  const fastest = designs.reduce((a, b) => (median(b) < median(a) ? b : a));
  for (const design of designs) {
    const time = page.parts[design].time;
    time.dataset.steps = steps;
    if (designs.length === 1) {
      time.textContent = "Time per question: no other design made this " +
        "drink to compare it with.";
      continue;
    }
    const ratios = perQuestion[design]
      .map((t, round) => t / perQuestion[fastest][round])
      .sort((a, b) => a - b);
    time.dataset.ratio = quantile(ratios, 0.5).toFixed(3);
    time.textContent = design === fastest
      ? "Time per question: the fastest of the designs that made it; the " +
        "others are given as multiples of its time."
      : `Time per question: ${ratio(quantile(ratios, 0.5))} ${fastest}'s ` +
        `(the middle half of ${ROUNDS} rounds: ` +
        `${ratio(quantile(ratios, 0.25))} to ${ratio(quantile(ratios, 0.75))}).`;
  }
}

// ---- Setting up ------------------------------------------------------------

function fail(error) {
  const status = document.getElementById("drink");
  status.textContent = `The page failed: ${error.message || error}`;
  console.error(error);
}

// Adds the elements each design's results are shown in, below its heading.
function addParts() {
  for (const design of DESIGNS) {
    const region = document.getElementById(design);
    const parts = {
      region,
      answer: el("div", { class: "answer" }),
      allocations: el("div", { class: "allocations" }),
      time: el("p", { class: "time" }),
      diagram: el("div", { class: "diagram" }),
      cap: el("p", { class: "cap" }),
    };
    region.append(parts.answer, parts.allocations, parts.time,
      el("figure", {}, el("figcaption", {},
        "The calls its layers make to answer, recorded from its classes"),
        parts.diagram, parts.cap));
    page.parts[design] = parts;
  }
}

function describeSite() {
  const { brew_answers: answers, brew_calls: calls } = brewModuleSizes;
  document.getElementById("sizes").textContent =
    "Sizes, measured when this site was built: brew_answers.js " +
    `${kilobytes(answers.js)}, carrying its ${kilobytes(answers.wasm)} .wasm ` +
    `inside; brew_calls.js ${kilobytes(calls.js)}, carrying its ` +
    `${kilobytes(calls.wasm)} .wasm inside, of which the names of its ` +
    `functions, which the recording reports, are ${kilobytes(calls.names)}.`;
  document.getElementById("offline").textContent =
    "Offline: the page needs no network and no server code, so any static " +
    "host serves its folder. Its modules carry their WebAssembly inside " +
    "their .js, so it also opens straight from its folder (file://), where " +
    "a browser would fetch no separate .wasm.";
}

// What the page's brewtype holds, and what that adds to the answering
// module, against a build that holds brewtype's two bases alone.
function describeBrewtype(holds) {
  document.getElementById("brewtype-holds").textContent =
    `${holds.note[0].toUpperCase()}${holds.note.slice(1)}: ` +
    `${holds.types} drink types in all, which add ` +
    `${kilobytes(brewModuleSizes.brewtypeDrinks.wasm)} to brew_answers' ` +
    ".wasm (against a build that holds brewtype's two bases alone).";
}

async function start() {
  addParts();
  describeSite();
  for (const button of document.querySelectorAll("button[data-step]")) {
    button.addEventListener("click", () => {
      if (apply(button.dataset.step)) changed();
    });
  }
  for (const button of document.querySelectorAll("button[data-order]")) {
    button.addEventListener("click", () => {
      order(Number(button.dataset.order));
      changed();
    });
  }
  updateControls();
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
  // Each module makes the object it is given its own: one each.
  const quiet = () => ({ print: () => {}, printErr: () => {} });
  [page.answers, page.calls] = await Promise.all([
    createBrewAnswers(quiet()), createBrewCalls(quiet())]);
  page.limit = page.answers.maxLayers();
  page.sink = 0;
  describeBrewtype(JSON.parse(page.answers.brewtypeHolds()));
  changed();
}

start().catch(fail);
