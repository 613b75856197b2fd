// What each design is, shown in its details: its objects in memory, a
// stepper through the calls it makes with the value each returns, the types
// that served the drink, and the copy's answer; and the control that copies
// the drink. page.js loads this script after the first answer. It renders
// into each element [data-views=DESIGN] on each "brew-drink" event, from the
// modules that window.brew gives, so a design the page serves shows these
// views with nothing here naming it. The copy's answer shows at once; the
// rest sits in a disclosure, drawn only while it is open, for the latest
// drink alone, a piece at a time, so that a burst of drinks costs nothing.
(function views() {
  "use strict";

  // The most objects a memory diagram draws, and the most listed in words.
  const DRAWN_OBJECTS = 12;
  const LISTED_OBJECTS = 60;
  // A returned text longer than this is cut in a step's words, and said so.
  const VALUE_SHOWN = 80;

  const state = {
    generation: 0, // counts the drinks shown: work for an older one is dropped
    steps: "",
    results: {}, // the page's answers to the drink, by design, where it gave them
    drawn: 0, // names each Mermaid diagram drawn
    parts: new Map(), // each design's elements, by host
  };

  // Yields to the browser's event loop, unclamped.
  function yieldToBrowser() {
    return new Promise((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve();
      channel.port2.postMessage(null);
    });
  }

  // Creates an element with attributes and children (strings or nodes).
  function el(tag, attributes = {}, ...children) {
    const node = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes)) {
      node.setAttribute(name, value);
    }
    node.append(...children);
    return node;
  }

  function bytes(count) {
    return `${count} byte${count === 1 ? "" : "s"}`;
  }

  // A type without its namespaces and enclosing classes, for a diagram's
  // box: "brewvalue::Drink::Model<brewvalue::MilkDecorator>" gives
  // "Model<MilkDecorator>"; the full type stays in the words.
  function shortType(type) {
    return type.replace(/\b[a-z_]\w*::/g, "").replace(/\bDrink::(?=Model<)/g, "");
  }

  // Text with the characters Mermaid reads as syntax written as its
  // entities.
  function mermaidText(text) {
    const entities = { "#": "#35;", "<": "#lt;", ">": "#gt;", '"': "#quot;",
      ";": "#59;" };
    return text.replace(/[#<>";]/g, (c) => entities[c]);
  }

  // ---- Each design's parts ---------------------------------------------

  let unique = 0;
  function id(what) {
    unique += 1;
    return `views-${what}-${unique}`;
  }

  // Adds the views' elements to a design's host, once: the copy's answer,
  // then a disclosure of the memory view, the stepper and the types. Each
  // part that shows a drink says which in its data-steps.
  function partsOf(host) {
    const design = host.dataset.views;
    const known = state.parts.get(host);
    if (known) return known;
    const heading = (what, words) => el("h3", { id: id(what) }, words);
    const parts = {
      design,
      host,
      rendered: null, // the steps the disclosure was last drawn for
      copy: el("p", { class: "views-copy" }),
      memoryCaption: el("figcaption", { id: id("memory-caption") }),
      memoryDiagram: el("div", { class: "views-diagram", role: "img",
        tabindex: "0" }),
      memoryWords: el("ul", { class: "views-words" }),
      memoryCue: el("p", { class: "cue", hidden: "" },
        "Scroll the diagram sideways for all of it."),
      memoryCap: el("p", { class: "views-cap" }),
      memoryNote: el("p", { class: "views-how" }),
      stepper: el("div", { class: "views-stepper", role: "group",
        tabindex: "0" }),
      types: el("div", { class: "views-types" }),
      details: el("details", { class: "views" }),
    };
    parts.memoryDiagram.setAttribute("aria-label",
      `Diagram of ${design}'s objects in memory; the list after it says ` +
      "the same in words");
    const figure = el("figure", { class: "views-memory",
      "aria-labelledby": parts.memoryCaption.id },
    parts.memoryCaption, parts.memoryCue, parts.memoryDiagram, parts.memoryCap,
    parts.memoryWords, parts.memoryNote);
    parts.details.append(
      el("summary", {}, `What ${design} is: its objects in memory, each ` +
        "call step by step, and its types"),
      heading("memory", "Its objects in memory"), figure,
      heading("stepper", "Each call, step by step"), parts.stepper,
      heading("types", "The types that served the drink"), parts.types);
    parts.details.addEventListener("toggle", () => {
      if (parts.details.open && state.steps && parts.rendered !== state.steps) {
        render(parts, state.generation, state.steps).catch(console.error);
      }
    });
    host.replaceChildren(parts.copy, parts.details);
    parts.stepper.setAttribute("aria-label",
      `${design}'s calls, one step at a time`);
    // The step's words are a live region while the focus is in the stepper.
    const live = (on) => {
      const position = parts.stepper.querySelector(".views-position");
      if (on) position?.setAttribute("aria-live", "polite");
      else position?.removeAttribute("aria-live");
    };
    parts.stepper.addEventListener("focusin", () => live(true));
    parts.stepper.addEventListener("focusout", (event) =>
      live(parts.stepper.contains(event.relatedTarget)));
    new ResizeObserver(() => cueOverflow(parts)).observe(parts.memoryDiagram);
    state.parts.set(host, parts);
    return parts;
  }

  // The parts that show a drink, each marked with the drink it shows.
  function drinkParts(parts) {
    return [parts.copy, parts.memoryWords, parts.memoryDiagram, parts.stepper,
      parts.types];
  }

  function shows(part, steps) {
    part.dataset.steps = steps;
  }

  function say(part, text) {
    part.replaceChildren(el("p", {}, text));
  }

  // ---- The objects in memory -------------------------------------------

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
      return `    o${i}["#${i + 1} ${mermaidText(shortType(object.type))}<br/>` +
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

  function showObjectsInWords(parts, found) {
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
    parts.memoryWords.replaceChildren(...items);
  }

  async function showMemory(generation, parts, steps, found) {
    shows(parts.memoryWords, steps);
    shows(parts.memoryDiagram, steps);
    parts.memoryDiagram.replaceChildren();
    parts.memoryWords.replaceChildren();
    parts.memoryCap.textContent = "";
    parts.memoryNote.textContent = "";
    if (!found.made) {
      parts.memoryCaption.textContent =
        `Nothing in memory: ${parts.design} cannot make this drink.`;
      return;
    }
    if (!Array.isArray(found.objects)) {
      parts.memoryCaption.textContent = `No memory view: ${found.why}.`;
      return;
    }
    const stack = found.objects.filter((o) => o.where === "stack").length;
    const heap = found.objects.length - stack;
    parts.memoryCaption.textContent = `${parts.design}'s objects: ${stack} ` +
      `on the stack, ${heap} on the heap (offsets from the drink's lowest ` +
      `block), and ${found.pointers.length} pointer` +
      `${found.pointers.length === 1 ? "" : "s"} between them.`;
    showObjectsInWords(parts, found);
    parts.memoryNote.textContent = "Recorded from the module itself: its " +
      "operator new records each block allocated while the drink was built, " +
      "with its address and size; the serving code names the object that " +
      "holds the drink. A pointer is a 4-byte word of one object that holds " +
      "an address inside another, so a pointer to static data, such as a " +
      "condiment's words, is not drawn." +
      (found.note ? ` ${found.note[0].toUpperCase()}${found.note.slice(1)}.` : "");
    if (found.objects.length > DRAWN_OBJECTS) {
      parts.memoryCap.textContent = `The diagram draws the first ` +
        `${DRAWN_OBJECTS} of the ${found.objects.length} objects.`;
    }
    const mermaid = await window.brew.mermaid;
    if (generation !== state.generation) return;
    state.drawn += 1;
    const { svg } = await mermaid.render(`views-memory-${state.drawn}`,
      flowchartOf(found));
    if (generation !== state.generation) return;
    shows(parts.memoryDiagram, steps);
    parts.memoryDiagram.innerHTML = svg;
    const drawn = parts.memoryDiagram.querySelector("svg");
    drawn.setAttribute("aria-hidden", "true");
    drawn.removeAttribute("role");
    cueOverflow(parts);
  }

  // Shows the memory diagram's cue while it is wider than its box.
  function cueOverflow(parts) {
    const box = parts.memoryDiagram;
    parts.memoryCue.hidden = box.scrollWidth <= box.clientWidth + 1;
  }

  // ---- The stepper -----------------------------------------------------

  // A recorded call's class and function, without namespaces: the words of
  // a step.
  function callWords(name) {
    return shortType(name.replace(/\s*const$/, ""));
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

  function showStepper(parts, drink, recorded) {
    const box = parts.stepper;
    shows(box, drink);
    box.onkeydown = null;
    if (!recorded.made) {
      say(box, `No calls: ${parts.design} cannot make this drink.`);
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
      ...steps.map((step) => el("li", { style: `--depth: ${step.call.depth}` },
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

  // ---- The types ---------------------------------------------------------

  function showTypes(parts, steps, types) {
    const box = parts.types;
    shows(box, steps);
    if (!types.made) {
      say(box, `No types: ${parts.design} cannot make this drink.`);
      return;
    }
    const design = parts.design;
    const children = [];
    const size = types.size === null || types.size === undefined
      ? "" : `, ${bytes(types.size)}`;
    children.push(el("p", {}, "The drink is asked through ",
      el("code", {}, types.drink || "(no call recorded)"), `${size}.`));
    if (Array.isArray(types.moduleClasses)) {
      children.push(el("p", {}, types.shared
        ? `${design}'s classes are in the global namespace, with those of ` +
          `any other design there: ${types.inModule} classes in all, which ` +
          "serve every drink those designs make."
        : `${design} serves every drink with the same ` +
          `${types.inModule} classes, all of them in this module.`));
    } else {
      children.push(el("p", {}, `${design} makes a type for each drink: ` +
        `this module holds ${types.inModule} of ${design}'s classes, one for ` +
        "each drink it can make, each compiled from its templates."));
    }
    children.push(el("p", {}, `The classes that served this drink, with the ` +
      "member functions the compiler made for each:"));
    children.push(el("ul", {}, ...types.classes.map((type) =>
      el("li", {}, el("code", {}, type.name), ": ",
        type.functions.length ? type.functions.join(", ") : "no functions"))));
    box.replaceChildren(...children);
  }

  // ---- Each drink --------------------------------------------------------

  function showCopy(parts, steps, answer) {
    shows(parts.copy, steps);
    if (!answer || !answer.made || !answer.copy) {
      parts.copy.replaceChildren();
      return;
    }
    parts.copy.replaceChildren("The copy: ",
      el("span", { "data-field": "copy-description" }, answer.copy.description),
      ", ", el("span", { "data-field": "copy-cost" }, `$${answer.copy.cost}`),
      ". The original: ", `${answer.description}, $${answer.cost}.`);
  }

  const parse = (text) => JSON.parse(text);

  // The recorded calls: the page's own, where it shares them, else asked.
  function recordedCalls(calls, design, steps) {
    const shared = typeof window.brew.recorded === "function"
      ? window.brew.recorded(design, steps) : null;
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
      const [answers, calls] = await Promise.all([window.brew.answers,
        window.brew.calls]);
      const pieces = [
        () => showStepper(parts, steps, recordedCalls(calls, design, steps)),
        () => showTypes(parts, steps, parse(calls.types(design, steps))),
        () => showMemory(generation, parts, steps,
          parse(answers.objects(design, steps))),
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
      const answers = await window.brew.answers;
      if (generation !== state.generation) return;
      answer = parse(answers.answer(parts.design, steps));
    }
    showCopy(parts, steps, answer);
  }

  // Empties the parts for the drink of `steps`, before anything is shown of
  // it: nothing of an earlier drink stays.
  function clear(parts, steps) {
    for (const part of drinkParts(parts)) shows(part, steps);
    parts.rendered = null;
    parts.copy.replaceChildren();
    parts.memoryCaption.textContent = steps ? "Drawing…" : "No drink yet.";
    parts.memoryDiagram.replaceChildren();
    parts.memoryCue.hidden = true;
    parts.memoryWords.replaceChildren();
    parts.memoryCap.textContent = "";
    parts.memoryNote.textContent = "";
    say(parts.stepper, steps ? "Recording…" : "No drink yet.");
    say(parts.types, steps ? "Listing…" : "No drink yet.");
    parts.host.hidden = !steps;
    parts.host.dataset.steps = steps;
    parts.host.setAttribute("aria-busy", String(Boolean(steps) && parts.details.open));
  }

  // A new drink: each design's parts emptied at once, then its copy's
  // answer, and its disclosure drawn where it is open.
  function show(steps, results = {}) {
    state.generation += 1;
    const generation = state.generation;
    state.steps = steps;
    state.results = results;
    updateCopyControl();
    for (const host of document.querySelectorAll("[data-views]")) {
      const parts = partsOf(host);
      clear(parts, steps);
      if (!steps) continue;
      copyOf(parts, generation, steps).catch(console.error);
      if (parts.details.open) render(parts, generation, steps).catch(console.error);
    }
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
      if (typeof window.brew.step === "function") {
        window.brew.step("copy");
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

  // ---- Starting ----------------------------------------------------------

  // The views' own look, beside the page's: the current step marked, each
  // step indented by its depth, a wide diagram scrolled in its box.
  function addStyle() {
    document.head.append(el("style", {}, `
      .views-steps li { padding-left: calc(var(--depth) * 1.2em); }
      @media (max-width: 600px) {
        .views-steps li { padding-left: calc(var(--depth) * 0.5em); } }
      .views-steps li[aria-current="step"] {
        background: #fff1b8; outline: 2px solid #8a6d00; font-weight: bold; }
      .views-position { font-weight: bold; }
      .views-diagram { overflow-x: auto; max-width: 100%; }
      .views-diagram:focus-visible, .views-stepper:focus-visible {
        outline: 3px solid #1a5fb4; outline-offset: 2px; }
      .views-how, .views-cap { font-size: 0.95em; }
      .views-stepper, .views-words, .views-types, .views-copy {
        overflow-wrap: anywhere; }`));
  }

  function stepsText(steps) {
    return Array.isArray(steps) ? steps.join(",") : String(steps || "");
  }

  function start() {
    addStyle();
    copy = copyControl();
    document.addEventListener("brew-drink", (event) => {
      show(stepsText(event.detail && event.detail.steps),
        (event.detail && event.detail.results) || {});
    });
    // The drink answered before this script loaded: the page's last, or the
    // one in the address.
    const last = window.brew.last;
    const steps = last ? stepsText(last.steps)
      : decodeURIComponent(window.location.hash.slice(1));
    show(steps, (last && last.results) || {});
  }

  start();
}());
