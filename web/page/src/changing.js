// The site's editor.js, loaded when a learner presses `Change DESIGN's
// code`: the design's region `DESIGN's code` (a button and an editor for
// each file the page compiles, Compile and Reset), its region `DESIGN's
// compiler` (what the compiler is doing, then Clang's output and version,
// and each diagnostic, a button that moves the editor to it), and, once
// compiled, the table's column `DESIGN (your code)`, which answers every
// drink from then on. Edits are kept in the browser's localStorage until
// reset.
import { brew } from "./brew.js";
import { addCaramelButton, offerCaramel } from "./caramel.js";
import { answerDrink, compileDesign, compileLesson } from "./compiler.js";
import { el } from "./dom.js";
import { fileEditor } from "./editor.js";

const STORE = "brew-code:";
const ROWS = ["description", "cost", "build", "ask", "time"];
let manifest = null;
const states = new Map(); // each opened design's state, by design

function stored(design, path) {
  try {
    return localStorage.getItem(`${STORE}${design}:${path}`);
  } catch {
    return null; // storage refused: the edit lasts until the page closes
  }
}

function store(design, path, text, shipped) {
  try {
    const key = `${STORE}${design}:${path}`;
    if (text === shipped) localStorage.removeItem(key);
    else localStorage.setItem(key, text);
  } catch {
    // storage refused: the edit lasts until the page closes
  }
}

async function fetchText(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status}`);
  return response.text();
}

function heap({ count, bytes }) {
  return `${count} (${bytes} bytes)`;
}

// The design's column in the table, added once, beside its shipped one.
function column(design) {
  const table = document.getElementById("compare");
  let cells = [...table.querySelectorAll(`[data-yours="${design}"]`)];
  if (cells.length) {
    return Object.fromEntries(cells.filter((cell) => cell.tagName === "TD")
      .map((cell) => [cell.dataset.fieldRow, cell]));
  }
  const shippedHead = table.querySelector(`thead a[href="#${design}-heading"]`)
    .closest("th");
  shippedHead.after(el("th", { scope: "col", "data-yours": design },
    `${design} (your code)`,
    el("span", { class: "tagline" }, `compiled here by Clang, against the ` +
      "shipped code compiled by the same Clang")));
  cells = {};
  for (const field of ROWS) {
    const cell = el("td", { "data-yours": design, "data-field-row": field });
    table.querySelector(`td[data-design="${design}"][data-field-row="${field}"]`)
      .after(cell);
    cells[field] = cell;
  }
  return cells;
}

// Shows the column's answer: `yours` and `shipped` as the worker gives
// them, or `words` alone in the description.
function showColumn(design, steps, { yours = null, shipped = null, words = "" }) {
  const cells = column(design);
  for (const cell of Object.values(cells)) {
    cell.dataset.steps = steps;
    cell.replaceChildren(el("span", { class: "none" }, "—"));
  }
  if (words || !yours) {
    cells.description.replaceChildren(el("span", { "data-field": "status" }, words));
    return;
  }
  if (yours.compiled === false) {
    // A kit compiled for each drink (brewtype's) may fail for one drink
    // alone: the worker says why.
    cells.description.replaceChildren(el("span", { class: "cannot",
      "data-field": "why" }, yours.why ? `Not answered: ${yours.why}.`
      : `Your code does not compile: see ${design}'s compiler.`));
    return;
  }
  if (!yours.made) {
    cells.description.replaceChildren(el("span", { class: "cannot" },
      "Cannot make this drink: ", el("span", { "data-field": "why" }, yours.why)));
    return;
  }
  cells.description.replaceChildren(el("span", { "data-field": "description" },
    yours.description));
  cells.cost.replaceChildren(el("span", { "data-field": "cost" }, `$${yours.cost}`));
  for (const field of ["build", "ask"]) {
    cells[field].replaceChildren(el("span", { "data-field": field }, heap(yours[field])),
      el("span", { class: "shipped-by-clang" }, `; the shipped code, by the same ` +
        `Clang: ${shipped?.made ? heap(shipped[field]) : "—"}`));
  }
  cells.time.replaceChildren("Not timed: compiled by the page's Clang, not " +
    "by the build's Emscripten.");
}

// Tells the live region the column's answer, after the others', while the
// drink is still the one it answered.
function announce(design, steps, yours) {
  const live = document.getElementById("announce");
  if (document.getElementById("drink").dataset.steps !== steps) return;
  const said = yours.compiled === false ? "does not compile"
    : yours.made ? `$${yours.cost}` : "cannot make it";
  live.textContent = `${live.textContent} ${design} (your code) ${said}.`;
}

// The current drink's steps, as the page shows it.
function currentSteps() {
  return document.getElementById("drink").dataset.steps ?? "";
}

// Answers the drink of `steps` with the design's compiled code.
async function answerWith(state, steps) {
  const { design } = state;
  const request = ++state.request;
  if (!steps) {
    showColumn(design, steps, { words: "No drink yet." });
    return;
  }
  showColumn(design, steps, { words: "answering…" });
  let reply;
  try {
    reply = await answerDrink(design, steps);
  } catch (error) {
    if (request === state.request) {
      showColumn(design, steps, { words: `Not answered: the compiler failed: ${error.message}` });
    }
    throw error;
  }
  const { yours, shipped } = reply;
  if (request !== state.request) return;
  showColumn(design, steps, { yours, shipped });
  announce(design, steps, yours);
}

function counted(count, noun) {
  return `${count} ${noun}${count === 1 ? "" : "s"}`;
}

function sayCompiler(state, text) {
  state.status.textContent = text;
}

// Lists Clang's diagnostics, each a button that moves the editor there,
// and marks them in their files' editors.
function showDiagnostics(state, found) {
  state.diagnostics.replaceChildren();
  const shown = found.filter(({ level }) => level !== "note");
  for (const [path, editor] of Object.entries(state.editors)) {
    editor.mark(shown.filter(({ file }) => file === path));
  }
  for (const diagnostic of shown) {
    const where = `${diagnostic.file}:${diagnostic.line}:${diagnostic.column}`;
    const words = `${where}: ${diagnostic.level}: ${diagnostic.message}`;
    const editor = state.editors[diagnostic.file];
    state.diagnostics.append(el("li", {}, editor
      ? button(words, () => {
        choose(state, diagnostic.file);
        editor.goTo(diagnostic.line, diagnostic.column);
      }) : words));
  }
  state.diagnosticsHeading.hidden = shown.length === 0;
}

async function compile(state) {
  const { design } = state;
  const files = Object.fromEntries(Object.entries(state.editors).map(
    ([path, editor]) => [path, editor.text()]));
  const steps = currentSteps();
  const request = ++state.request;
  state.compiled = null;
  state.compileButton.disabled = true;
  showColumn(design, steps, { words: "compiling…" });
  sayCompiler(state, "Compiling…");
  state.output.textContent = "";
  try {
    const reply = await compileDesign(design, files, steps, (progress) => {
      sayCompiler(state, progress.doing === "downloading"
        ? `Downloading the compiler: ${progress.done} of ${progress.total} bytes…`
        : `Compiling ${design}'s library and kit…`);
    });
    state.compiled = reply.ok;
    state.output.textContent = `${reply.version}\n${reply.output || ""}`;
    showDiagnostics(state, reply.diagnostics);
    sayCompiler(state, reply.ok
      ? `Compiled cleanly in ${reply.seconds.toFixed(1)} s, with the project's ` +
        "warnings as errors."
      : `Did not compile: ${counted(reply.diagnostics.filter(({ level }) =>
        level === "error").length, "error")}, listed below.`);
    if (request !== state.request) return;
    offerCaramel(design, reply.ok).catch((error) => console.error(error));
    if (!reply.ok) {
      showColumn(design, steps, { yours: { compiled: false } });
      announce(design, steps, { compiled: false });
    } else if (reply.answers) {
      showColumn(design, steps, reply.answers);
      announce(design, steps, reply.answers.yours);
    } else {
      showColumn(design, steps, { words: "No drink yet." });
    }
  } catch (error) {
    sayCompiler(state, `The compiler failed: ${error.message}`);
    showColumn(design, steps, { words: "Not compiled: the compiler failed." });
  } finally {
    state.compileButton.disabled = false;
  }
}

function reset(state) {
  for (const [path, editor] of Object.entries(state.editors)) {
    editor.setText(state.shipped[path]);
    store(state.design, path, state.shipped[path], state.shipped[path]);
    editor.mark([]);
  }
  state.request += 1;
  state.compiled = null;
  offerCaramel(state.design, null).catch((error) => console.error(error));
  for (const cell of document.querySelectorAll(`[data-yours="${state.design}"]`)) {
    cell.remove();
  }
  showDiagnostics(state, []);
  state.output.textContent = "";
  sayCompiler(state, "Back to the shipped code: compile it to answer with it.");
}

function button(words, onClick, attributes = {}) {
  const made = el("button", { type: "button", ...attributes }, words);
  made.addEventListener("click", onClick);
  return made;
}

// Shows the file's editor, its button pressed.
function choose(state, path) {
  for (const [each, box] of Object.entries(state.boxes)) box.hidden = each !== path;
  for (const [each, tab] of Object.entries(state.tabs)) {
    tab.setAttribute("aria-pressed", String(each === path));
  }
}

async function build(design, room) {
  manifest ??= fetchText("compiler/manifest.json").then(JSON.parse);
  const { files } = (await manifest).designs[design];
  const shipped = Object.fromEntries(await Promise.all(files.map(async (path) =>
    [path, await fetchText(`compiler/src/${path}`)])));
  const state = { design, shipped, editors: {}, boxes: {}, tabs: {}, request: 0,
    compiled: null };
  const codeHeading = el("h3", { id: `${design}-code-heading` }, `${design}'s code`);
  const tabs = el("div", { role: "group", "aria-label": `${design}'s files` });
  const boxes = el("div", { class: "editors" });
  for (const path of files) {
    state.tabs[path] = button(path, () => choose(state, path), { "aria-pressed": "false" });
    tabs.append(state.tabs[path]);
    state.boxes[path] = el("div", { class: "editor" });
    boxes.append(state.boxes[path]);
    const text = stored(design, path) ?? shipped[path];
    const editor = fileEditor(state.boxes[path], path, text, () =>
      store(design, path, editor.text(), shipped[path]));
    state.editors[path] = editor;
  }
  state.compileButton = button(`Compile ${design}`, () => compile(state));
  state.code = el("section", { class: "code", "aria-labelledby": codeHeading.id },
    codeHeading,
    el("p", {}, "Each file of its library and kit that the page compiles; " +
      "your changes stay in this browser until you reset them."),
    tabs, boxes,
    el("div", { class: "code-actions" }, state.compileButton,
      button(`Reset ${design}'s code`, () => reset(state))));
  const compilerHeading = el("h3", { id: `${design}-compiler-heading` },
    `${design}'s compiler`);
  state.status = el("p", { class: "compiler-status" },
    "Not compiled yet: Compile downloads the compiler the first time.");
  state.output = el("pre", { class: "compiler-output" });
  state.diagnosticsHeading = el("h4", { hidden: "" }, "Diagnostics");
  state.diagnostics = el("ul", { class: "diagnostics" });
  state.compiler = el("section", { class: "compiler",
    "aria-labelledby": compilerHeading.id }, compilerHeading, state.status,
  el("p", {}, "Clang here is npm's @yowasp/clang, whose libc++ allocates " +
    "differently from Emscripten's: your code's allocations are compared " +
    "with the shipped code compiled by this same Clang."),
  state.output, state.diagnosticsHeading, state.diagnostics);
  addCaramelButton({ design, section: state.code, editors: state.editors,
    choose: (path) => choose(state, path), compile: () => compile(state) });
  room.append(state.code, state.compiler);
  choose(state, files[0]);
  return state;
}

brew.changing = {
  // For the lessons' section (lessons.js): an editor of one file, and the
  // compile of a lesson's file.
  fileEditor,
  compileLesson,
  // Opens the design's code in `room`, or closes it when open.
  async open(design, room, opener) {
    if (states.has(design)) {
      const state = await states.get(design);
      const open = state.code.hidden;
      state.code.hidden = !open;
      state.compiler.hidden = !open;
      opener.setAttribute("aria-expanded", String(open));
      return;
    }
    states.set(design, build(design, room));
    await states.get(design);
    opener.setAttribute("aria-expanded", "true");
  },
  // Answers the page's latest drink with each design compiled here.
  show(last) {
    for (const pending of states.values()) {
      pending.then((state) => {
        const steps = last.steps.join(",");
        if (state.compiled) return answerWith(state, steps);
        if (state.compiled === false) {
          showColumn(state.design, steps, { yours: { compiled: false } });
          if (steps) announce(state.design, steps, { compiled: false });
        }
        return null;
      }).catch((error) => console.error(error));
    }
  },
};
