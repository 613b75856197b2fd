// The page's behaviour: the drink composed with the controls or read from
// the address, each served design's answer from the modules side by side,
// its recorded calls drawn, and its time measured.
"use strict";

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

// Each step's words in the page's own account of the drink; a step not
// here is written as it is named.
const STEP_WORDS = {
  espresso: "Espresso",
  decaf: "Decaf",
  milk: "milk",
  chocolate: "chocolate syrup",
  whip: "whipped cream",
  cinnamon: "cinnamon",
  off: "cinnamon switched off",
  copy: "copied",
};

// A diagram draws at most this many layers and messages.
const DIAGRAM_LAYERS = 16;
const DIAGRAM_MESSAGES = 64;
// The table shows a description of up to this many characters whole.
const DESCRIPTION_SHOWN = 160;
// Timing: rounds of one sample per design, each sample at least this long.
const ROUNDS = 15;
const SAMPLE_MS = 4;

// A promise with its resolve and reject, for what loads later.
function deferred() {
  const later = {};
  later.promise = new Promise((resolve, reject) => {
    later.resolve = resolve;
    later.reject = reject;
  });
  return later;
}

const page = {
  answers: null, // the answering module
  calls: null, // the recording module, once loaded
  designs: [], // the served designs, as the module lists them
  baseline: null, // the design whose time the others' are given against
  limit: 0, // the most layers a drink may have, as the module says
  steps: [], // the drink: its base, then each layer and switch, in order
  layers: 0, // condiment layers in the drink
  generation: 0, // counts the drink's changes: work for an older one is dropped
  scheduled: false,
  fromAddress: false, // whether the drink to answer was read from the address
  addressWhy: "", // why the address's drink could not be made, if it could not
  answeredOnce: false,
  parts: {}, // each design's elements, by design
  kinds: new Map(), // each step's kind, as the module reads it
  sink: 0,
  // The recording module and Mermaid, loaded after the first answer.
  later: { calls: deferred(), mermaid: deferred(), all: deferred() },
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

// Text with `code` spans, as a README writes them, as nodes.
function withCode(text) {
  return text.split(/`([^`]*)`/).map((part, i) =>
    (i % 2 ? el("code", {}, part) : part));
}

// Yields to the browser's event loop, unclamped (unlike a chain of timeouts).
function yieldToBrowser() {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve();
    channel.port2.postMessage(null);
  });
}

// Loads a classic script beside the page; resolves when it has run.
function loadScript(src) {
  return new Promise((resolve, reject) => {
    const script = el("script", { src });
    script.onload = () => resolve();
    script.onerror = () => reject(new Error(`${src} did not load`));
    document.body.append(script);
  });
}

// ---- The drink -------------------------------------------------------------

// How the module reads these steps: {made, layers} or {made: false, why}.
function read(steps) {
  return JSON.parse(page.answers.read(steps.join(",")));
}

// A step's kind, as the module reads it: "base" where it starts a drink,
// "layer" where it adds one, else "switch".
function kindOf(step) {
  if (!page.kinds.has(step)) {
    let kind = "switch";
    if (read([step]).made) kind = "base";
    else if (page.steps.length && read([page.steps[0], step]).layers === 1) {
      kind = "layer";
    }
    if (kind !== "switch" || page.steps.length) page.kinds.set(step, kind);
    return kind;
  }
  return page.kinds.get(step);
}

// The drink with one more step, or null where the module refuses it.
function withStep(step) {
  if (kindOf(step) === "base") return { steps: [step], layers: 0 };
  if (page.steps.length === 0) return null;
  const steps = [...page.steps, step];
  const drink = read(steps);
  return drink.made ? { steps, layers: drink.layers } : null;
}

// Applies one control's step; returns false where the step cannot apply.
function apply(step) {
  const next = withStep(step);
  if (!next) return false;
  page.steps = next.steps;
  page.layers = next.layers;
  return true;
}

function order(number) {
  for (const step of ORDERS[number - 1]) apply(step);
}

// The condiment most recently added, or null.
function lastCondiment() {
  for (let i = page.steps.length - 1; i > 0; i -= 1) {
    if (kindOf(page.steps[i]) === "layer") return page.steps[i];
  }
  return null;
}

// Adds the last condiment `times` more times, as many as the limit allows.
function repeat(times) {
  const step = lastCondiment();
  const count = Math.min(times, page.limit - page.layers);
  if (!step || !(count >= 1)) return false;
  const steps = [...page.steps, ...Array(count).fill(step)];
  const drink = read(steps);
  if (!drink.made) return false;
  page.steps = steps;
  page.layers = drink.layers;
  return true;
}

// The drink in words, repeated steps counted: "Espresso, then milk ×12".
function drinkInWords(steps) {
  const runs = [];
  for (const step of steps) {
    const last = runs[runs.length - 1];
    if (last && last.step === step) last.count += 1;
    else runs.push({ step, count: 1 });
  }
  const words = runs.map(({ step, count }) => {
    const word = STEP_WORDS[step] ?? step;
    return count > 1 ? `${word} ×${count}` : word;
  });
  return words.length > 1
    ? `${words[0]}, then ${words.slice(1).join(", ")}`
    : words[0];
}

// The drink the address names (#espresso,milk,milk), read by the module:
// its steps, or none and why.
function drinkInAddress() {
  const fragment = location.hash.slice(1);
  if (!fragment) return { steps: [], layers: 0, why: "" };
  let text;
  try {
    text = decodeURIComponent(fragment);
  } catch {
    return { steps: [], layers: 0, why: "it is not text" };
  }
  const steps = text.split(",");
  const drink = read(steps);
  return drink.made ? { steps, layers: drink.layers, why: "" }
    : { steps: [], layers: 0, why: drink.why };
}

// Shows the drink the address names, as the learner opened or went back to.
function followAddress() {
  const drink = drinkInAddress();
  if (drink.steps.join(",") === page.steps.join(",") && !drink.why &&
    page.answeredOnce) return;
  page.steps = drink.steps;
  page.layers = drink.layers;
  page.addressWhy = drink.why;
  page.fromAddress = true;
  changed();
}

// Keeps the drink answered in the address: one history entry per drink
// answered, none for one the address itself gave.
function recordInAddress() {
  const wanted = page.steps.length ? `#${page.steps.join(",")}` : "";
  const now = location.hash;
  if (page.fromAddress || decodeURIComponent(now) === wanted) return;
  history.pushState(null, "", wanted || location.pathname + location.search);
}

// Enables what can apply to the drink as it is now; where the control that
// has the focus is disabled, the focus moves to the nearest one that is not.
function updateControls() {
  const focused = document.activeElement;
  const loaded = page.answers !== null;
  for (const button of document.querySelectorAll("button[data-step]")) {
    button.disabled = !loaded || withStep(button.dataset.step) === null;
  }
  for (const button of document.querySelectorAll("button[data-order]")) {
    button.disabled = !loaded;
  }
  const canRepeat = loaded && lastCondiment() !== null &&
    page.layers < page.limit;
  const count = document.getElementById("repeat-count");
  count.disabled = !canRepeat;
  count.max = String(Math.max(1, page.limit - page.layers));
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

// ---- Each design's answer --------------------------------------------------

// The design's README, which the site carries beside the page.
function readmeLink(design) {
  const path = `${design}/README.md`;
  return el("a", { href: `${design}/README.html` }, path);
}

function heapText(heap) {
  return `${heap.count} (${heap.bytes} bytes)`;
}

// Shows one design's answer to the drink of these steps, in its column of
// the table and in its region.
function showAnswer(design, steps, result) {
  const parts = page.parts[design];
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

// Tells the live region each design's cost, or that it cannot make it.
function announce(results) {
  const said = page.steps.length
    ? `${drinkInWords(page.steps)}: ` + page.designs.map((design) =>
      (results[design].made ? `${design} $${results[design].cost}`
        : `${design} cannot make it`)).join(", ") + "."
    : document.getElementById("drink").textContent;
  document.getElementById("announce").textContent = said;
}

// Answers the drink as it is now, in every design, then starts the slower
// work for it: the diagrams and the timing.
function answerAll() {
  updateControls();
  recordInAddress();
  const { fromAddress } = page;
  page.fromAddress = false;
  const generation = page.generation;
  const steps = page.steps.join(",");
  const status = document.getElementById("drink");
  status.dataset.steps = steps;
  if (page.steps.length) {
    page.addressWhy = "";
    status.textContent = `${drinkInWords(page.steps)} (${page.layers} ` +
      `layer${page.layers === 1 ? "" : "s"})`;
  } else {
    status.textContent = (page.addressWhy && fromAddress
      ? `The address names no drink: ${page.addressWhy}. ` : "") +
      "No drink yet: start one with Espresso or Decaf, or pick an order.";
  }
  document.getElementById("limit").textContent =
    `A drink has at most ${page.limit} layers` +
    (page.layers >= page.limit ? ": this one has reached it." : ".");
  const results = {};
  const made = [];
  for (const design of page.designs) {
    const parts = page.parts[design];
    if (!steps) {
      showNothing(design);
      continue;
    }
    const result = JSON.parse(page.answers.answer(design, steps));
    results[design] = result;
    showAnswer(design, steps, result);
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
  announce(results);
  // The latest drink, for the views, whether they load before it or after.
  window.brew.last = { steps: [...page.steps], results };
  document.dispatchEvent(new CustomEvent("brew-drink",
    { detail: window.brew.last }));
  if (!page.answeredOnce) {
    page.answeredOnce = true;
    performance.mark("brew-first-answer"); // for web/page/first_answer.mjs
    loadTheRest();
  }
  if (!steps) return;
  drawAll(generation, steps, made)
    .then(() => timeAll(generation, steps, made))
    .then(() => {
      if (generation !== page.generation) return;
      for (const design of page.designs) {
        page.parts[design].region.setAttribute("aria-busy", "false");
      }
    })
    .catch(fail);
}

function showNothing(design) {
  const parts = page.parts[design];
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

// ---- Each design's calls, drawn --------------------------------------------

// Text with the characters Mermaid reads as syntax written as its entities.
function mermaidText(text) {
  const entities = { "#": "#35;", "<": "#lt;", ">": "#gt;", ";": "#59;" };
  return text.replace(/[#<>;]/g, (c) => entities[c]);
}

// A demangled function's class and name, as the READMEs' diagrams write
// them: "brewvalue::Drink::Model<brewvalue::MilkDecorator>::getCost() const"
// gives the class Model<Milk> (whole: Model<MilkDecorator>) and getCost.
// Namespaces and enclosing classes are dropped.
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
  const scope = scopes.filter((s) => /^[A-Z]/.test(s)).pop();
  if (!scope) return { owner: "(function)", whole: "(function)", method };
  const whole = scope.replace(/\b[a-z_]\w*::/g, "").replace(/>\s+>/g, ">>")
    .replace(/>\s+>/g, ">>");
  return { owner: shortType(whole), whole, method };
}

// A class template's type in short, its nesting kept: each name of it
// without "Decorator", and to its first word, where it has template
// arguments: WhippedCreamDecorator<MilkDecorator<Espresso>> is
// Whipped<Milk<Espresso>>. A class that is no template keeps its name.
function shortType(type) {
  if (!type.includes("<")) return type;
  return type.replace(/[A-Za-z_]\w*/g, (name) =>
    name.replace(/Decorator$/, "").match(/^[A-Z]?[a-z0-9_]*/)[0] || name);
}

// The Mermaid sequence diagram of recorded calls: one participant per layer
// (its depth and class), one message per call, from the layer that made it.
// Returns the text, the participants (their short and whole names), and how
// many calls it leaves out.
function sequenceOf(calls) {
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

// Mermaid draws one diagram at a time; each waits for the one before.
let drawing = Promise.resolve();
let drawn = 0;

// The recorded calls of the latest drink, by design, recorded once for the
// diagrams and the views alike: a long drink's recording is costly.
const recordings = { steps: null, byDesign: new Map() };
function recordedCalls(calls, design, steps) {
  if (recordings.steps !== steps) {
    recordings.steps = steps;
    recordings.byDesign.clear();
  }
  if (!recordings.byDesign.has(design)) {
    recordings.byDesign.set(design, JSON.parse(calls.calls(design, steps)));
  }
  return recordings.byDesign.get(design);
}

// Draws the calls of each design that made the drink, once the recording
// module and Mermaid have loaded.
async function drawAll(generation, steps, designs) {
  const [calls, mermaid] = await Promise.all([window.brew.calls,
    window.brew.mermaid]);
  if (generation !== page.generation) return;
  const all = page.designs.map((design) => {
    const parts = page.parts[design];
    parts.figure.hidden = false;
    if (!designs.includes(design)) {
      parts.diagram.style.minHeight = "";
      parts.cap.textContent = "Nothing to draw: it cannot make this drink.";
      return Promise.resolve();
    }
    // Each design recorded and drawn in a task of its own, between which
    // the page handles what the learner does.
    const work = drawing.then(async () => {
      await yieldToBrowser();
      if (generation !== page.generation) return;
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
      if (generation !== page.generation) return;
      drawn += 1;
      const { svg } = await mermaid.render(`calls-${drawn}`, text);
      if (generation !== page.generation) return;
      parts.diagram.innerHTML = svg;
      label(parts.diagram.querySelector("svg"), design, participants);
      parts.diagram.dataset.steps = steps;
      parts.diagram.style.minHeight = "";
      parts.list.replaceChildren(...callList(recorded.calls));
      parts.list.dataset.steps = steps;
      parts.cap.textContent = capText(recorded, left);
      cueOverflow(parts.diagram, parts.diagramCue);
    });
    drawing = work.catch(() => {});
    return work;
  });
  await Promise.all(all);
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

// Shows a box's cue while its content is wider than the box.
function cueOverflow(box, cue) {
  cue.hidden = box.scrollWidth <= box.clientWidth + 1;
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

// Each design's time per question against the baseline's, from samples
// taken in rounds: samples[design][round] is {ms, repetitions}. For each
// round, the design's time per question over the baseline's; of those, the
// median and the middle half, as {median, low, high}, by design.
function timeRatios(samples, baseline) {
  const perQuestion = (design) =>
    samples[design].map(({ ms, repetitions }) => ms / repetitions);
  const base = perQuestion(baseline);
  return Object.fromEntries(Object.keys(samples).map((design) => {
    const ratios = perQuestion(design).map((t, round) => t / base[round])
      .sort((a, b) => a - b);
    return [design, {
      median: quantile(ratios, 0.5),
      low: quantile(ratios, 0.25),
      high: quantile(ratios, 0.75),
    }];
  }));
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
// each in turn, and shows each one's time as a ratio to the baseline's.
async function timeAll(generation, steps, designs) {
  if (designs.length === 0 || generation !== page.generation) return;
  if (!designs.includes(page.baseline)) {
    for (const design of designs) {
      page.parts[design].cells.time.textContent =
        `Not timed: ${page.baseline}, which the times are given against, ` +
        "cannot make this drink.";
    }
    return;
  }
  const repetitions = {};
  for (const design of designs) {
    repetitions[design] = await repetitionsFor(generation, design, steps);
    if (repetitions[design] === null) return;
  }
  const samples = Object.fromEntries(designs.map((d) => [d, []]));
  for (let round = 0; round < ROUNDS; round += 1) {
    for (const design of designs) {
      page.parts[design].cells.time.textContent =
        `measuring, round ${round + 1} of ${ROUNDS}…`;
    }
    for (let i = 0; i < designs.length; i += 1) {
      const design = designs[(round + i) % designs.length];
      samples[design].push({
        ms: sample(design, steps, repetitions[design]),
        repetitions: repetitions[design],
      });
      await yieldToBrowser();
      if (generation !== page.generation) return;
    }
  }
  showTimes(steps, timeRatios(samples, page.baseline));
}

// Shows each design's time per question over the baseline's: the median of
// the rounds, and their middle half as its spread.
function showTimes(steps, ratios) {
  for (const [design, { median, low, high }] of Object.entries(ratios)) {
    const cell = page.parts[design].cells.time;
    cell.dataset.steps = steps;
    cell.dataset.ratio = median.toFixed(3);
    cell.textContent = design === page.baseline
      ? "×1 (the baseline)"
      : `${ratio(median)} (middle half of ${ROUNDS} rounds: ` +
        `${ratio(low)} to ${ratio(high)})`;
  }
}

// ---- Setting up ------------------------------------------------------------

function fail(error) {
  const status = document.getElementById("drink");
  status.textContent = `The page failed: ${error.message || error}`;
  console.error(error);
}

// The comparison table, a column for each served design.
function addTable(served) {
  const table = document.getElementById("compare");
  document.getElementById("compare-caption").textContent =
    "Each design's answer; its heap allocations as count (bytes); its " +
    `time per question as a ratio to ${page.baseline}'s, the baseline.`;
  const rows = [
    ["description", "Description"],
    ["cost", "Cost"],
    ["build", "Allocations building it"],
    ["ask", "Allocations asking it"],
    ["time", "Time per question"],
  ];
  const head = el("tr", {}, el("td"));
  const body = rows.map(([field, words]) =>
    el("tr", { "data-row": field }, el("th", { scope: "row" }, words)));
  for (const { design, title } of served) {
    head.append(el("th", { scope: "col" },
      el("a", { href: `#${design}-heading` }, design),
      el("span", { class: "tagline" }, title)));
    const cells = {};
    rows.forEach(([field], i) => {
      cells[field] = el("td", { "data-design": design, "data-field-row": field },
        el("span", { class: "none" }, "—"));
      body[i].append(cells[field]);
    });
    page.parts[design] = { cells };
  }
  table.append(el("thead", {}, head), el("tbody", {}, ...body));
}

// Each design's region below the table: its README's words, its note, the
// room for its views, and its calls drawn and listed.
function addRegions(served) {
  const designs = document.querySelector(".designs");
  for (const { design, title, about } of served) {
    const parts = page.parts[design];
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

// The table's cue while it is wider than its box.
function watchTable() {
  const box = document.getElementById("compare-box");
  const cue = document.getElementById("compare-cue");
  new ResizeObserver(() => cueOverflow(box, cue)).observe(box);
}

// The site's sizes, as measured when it was built.
function describeSite(sizes) {
  const { before, whole, modules } = sizes;
  const amount = ({ bytes, gzipped }) =>
    `${kilobytes(bytes)} (${kilobytes(gzipped)} gzipped)`;
  document.getElementById("sizes").textContent =
    ` Measured when this site was built: before its first answer the page ` +
    `loads ${before.files.join(", ")}: ${amount(before)}; the whole site ` +
    `is ${amount(whole)}. The answering module carries its ` +
    `${kilobytes(modules.brew_answers.wasm)} .wasm inside; the recording ` +
    `module, ${kilobytes(modules.brew_calls.wasm)}, of which the names of ` +
    `its functions, which the recording reports, are ` +
    `${kilobytes(modules.brew_calls.names)}.`;
}

// What the page's brewtype holds, and what that adds to the answering
// module, against a build that holds brewtype's two bases alone.
function describeBrewtype(holds, sizes) {
  const item = document.getElementById("brewtype-holds");
  item.textContent = `${holds.note[0].toUpperCase()}${holds.note.slice(1)}: ` +
    `${holds.types} drink types in all, which add ` +
    `${kilobytes(sizes.brewtypeDrinks.wasm)} to brew_answers' .wasm ` +
    "(against a build that holds brewtype's two bases alone).";
  item.hidden = false;
}

// After the first answer: the sizes, Mermaid, the recording module, and
// the views where the site has them.
function loadTheRest() {
  const quiet = { print: () => {}, printErr: () => {} };
  const sizes = loadScript("brew_sizes.js").then(() => {
    describeSite(brewSiteSizes);
    describeBrewtype(JSON.parse(page.answers.brewtypeHolds()), brewSiteSizes);
    return brewSiteSizes;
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
    .then((calls) => {
      page.calls = calls;
      return calls;
    }).then(page.later.calls.resolve, page.later.calls.reject);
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
  window.brew = {
    answers,
    calls: page.later.calls.promise,
    mermaid: page.later.mermaid.promise,
    // Settles once the page has loaded all it loads after its first answer.
    loaded: page.later.all.promise,
    // A design's recorded calls for the drink of `steps`, once the
    // recording module has loaded; null before.
    recorded: (design, steps) =>
      (page.calls ? recordedCalls(page.calls, design, steps) : null),
  };
  page.answers = await answers;
  page.limit = page.answers.maxLayers();
  const designs = JSON.parse(page.answers.designs());
  page.designs = designs.map(({ design }) => design);
  page.baseline = page.designs[0];
  addTable(designs);
  addRegions(designs);
  watchTable();
  // Any button of a step, wherever on the page (the views may add some),
  // applies it, as the module reads it.
  document.addEventListener("click", (event) => {
    const button = event.target.closest("button[data-step]");
    if (button && !button.disabled && apply(button.dataset.step)) changed();
  });
  for (const button of document.querySelectorAll("button[data-order]")) {
    button.addEventListener("click", () => {
      order(Number(button.dataset.order));
      changed();
    });
  }
  document.getElementById("repeat").addEventListener("click", () => {
    const count = Math.floor(Number(
      document.getElementById("repeat-count").value));
    if (repeat(count)) changed();
  });
  window.addEventListener("popstate", followAddress);
  window.addEventListener("hashchange", followAddress);
  followAddress();
}

// The page's arithmetic and drawing, for its tests to check by given cases.
window.brewPage = { timeRatios, sequenceOf, shortType, drinkInWords };

start().catch(fail);
