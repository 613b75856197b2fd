// The page's compiler in chromium, driven by the controls' names: a
// design's code changed in its editor, compiled by npm's Clang in the
// page, answering beside the shipped code; its errors at their lines; its
// reset; what loads before a button asks; from file://, what it says.
//   node compile_test.mjs CASE SITE CHROMIUM PYTHON ROOT
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { control, openSite, region, settled } from "./browser.mjs";
import { requirePackage } from "./packages.mjs";

const [name, site, chromiumPath, python, root] = process.argv.slice(2);
const axePath = requirePackage.resolve("axe-core/axe.min.js");
const COMPILED = 120000; // ms: the first compile downloads the compiler

const failures = [];
function check(condition, what) {
  if (!condition) failures.push(what);
  return condition;
}
function same(actual, wanted, what) {
  return check(JSON.stringify(actual) === JSON.stringify(wanted),
    `${what}: ${JSON.stringify(actual)}, wanted ${JSON.stringify(wanted)}`);
}

// brewstack's milk, priced one dollar more, at its line of condiments.h.
const FILE = "brewstack/condiments.h";
const SHIPPED = readFileSync(join(root, FILE), "utf8");
const MILK = SHIPPED.indexOf("beverage->getCost() + 2;");
const PRICIER = `${SHIPPED.slice(0, MILK)}beverage->getCost() + 3;` +
  SHIPPED.slice(MILK + "beverage->getCost() + 2;".length);
// An error at a line of the same file: a name no one declared.
const ERROR_LINE = SHIPPED.slice(0, MILK).split("\n").length;
const BROKEN = PRICIER.replace("beverage->getCost() + 3;", "beverage->getCost() + nope;");

// The text of an editor, by its path.
const editor = (page, path) => page.getByRole("textbox", { name: path, exact: true });

// Opens the design's code and shows the file's editor.
async function openFile(page, design, path) {
  await control(page, `Change ${design}'s code`).click();
  await region(page, `${design}'s code`).waitFor();
  await control(page, path).click();
  await editor(page, path).waitFor();
}

// The editor's whole text, as CodeMirror holds it: it draws only the
// lines in view. Its text box's tile (the pinned @codemirror/view's) leads
// to its view.
function editorText(page, path) {
  return editor(page, path).evaluate((box) =>
    box.cmTile?.root?.view?.state.doc.toString() ??
    "no CodeMirror view found from the text box");
}

// Replaces the file's text in its editor, as a learner's paste would.
async function replaceText(page, path, text) {
  const box = editor(page, path);
  await box.click();
  await page.keyboard.press("Control+A");
  await page.keyboard.press("Delete");
  await box.evaluate((element, text) => {
    const data = new DataTransfer();
    data.setData("text/plain", text);
    element.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data,
      bubbles: true, cancelable: true }));
  }, text);
}

// The column of the design's own code, and the shipped one, by field.
function columns(page, design) {
  return page.evaluate((design) => {
    const read = (selector) => Object.fromEntries([...document.querySelectorAll(
      selector)].filter((cell) => cell.tagName === "TD").map((cell) =>
      [cell.dataset.fieldRow, { steps: cell.dataset.steps, text: cell.textContent }]));
    return {
      yours: read(`#compare [data-yours="${design}"]`),
      shipped: read(`#compare [data-design="${design}"]`),
      head: [...document.querySelectorAll("#compare thead th")].map((th) =>
        th.firstChild?.textContent ?? ""),
    };
  }, design);
}

// Waits until the design's column has answered the drink of `steps`, or
// says it does not compile.
async function answered(page, design, steps) {
  await page.waitForFunction(([design, steps]) => {
    const cell = document.querySelector(
      `#compare td[data-yours="${design}"][data-field-row="description"]`);
    return cell && cell.dataset.steps === steps &&
      cell.querySelector('[data-field="description"], [data-field="why"]');
  }, [design, steps], { timeout: COMPILED });
}

async function compose(page, steps) {
  const names = { espresso: "Espresso", decaf: "Decaf", milk: "Milk" };
  for (const step of steps.split(",")) await control(page, names[step]).click();
  await settled(page, steps);
}

// The URLs the page requested, as it requested them.
function requests(page) {
  const seen = [];
  page.on("request", (request) => seen.push(new URL(request.url()).pathname));
  return seen;
}

const CASES = {
  // A price changed in brewstack answers in its own column, the shipped
  // one unchanged, for every drink composed from then on; kept over a
  // reload; Reset brings the shipped code back.
  async price(page) {
    await settled(page, "espresso,milk");
    await openFile(page, "brewstack", FILE);
    same(await editorText(page, FILE), SHIPPED, "the editor's text, at first");
    await replaceText(page, FILE, PRICIER);
    same(await editorText(page, FILE), PRICIER, "the editor's text, edited");
    await control(page, "Compile brewstack").click();
    await answered(page, "brewstack", "espresso,milk");
    let got = await columns(page, "brewstack");
    check(got.head.includes("brewstack (your code)"), `the column's heading: ${got.head}`);
    same(got.yours.cost.text, "$6", "your brewstack's espresso with milk");
    same(got.shipped.cost.text, "$5", "the shipped brewstack's espresso with milk");
    check(/^\d+ \(\d+ bytes\); the shipped code, by the same Clang: \d+ \(\d+ bytes\)$/
      .test(got.yours.build.text), `your allocations: ${got.yours.build.text}`);
    check((await region(page, "brewstack's compiler").textContent())
      .includes("clang version"), "the compiler's version shown");
    check((await page.locator("#announce").textContent())
      .endsWith("brewstack (your code) $6."), "the live region's words");
    await control(page, "Milk").click();
    await settled(page, "espresso,milk,milk");
    await answered(page, "brewstack", "espresso,milk,milk");
    got = await columns(page, "brewstack");
    same([got.yours.cost.text, got.shipped.cost.text], ["$9", "$7"],
      "espresso with milk twice, yours and shipped");
    await page.reload();
    await settled(page, "espresso,milk,milk");
    await openFile(page, "brewstack", FILE);
    same(await editorText(page, FILE), PRICIER, "the edit, after a reload");
    await control(page, "Reset brewstack's code").click();
    same(await editorText(page, FILE), SHIPPED, "the editor's text, reset");
    same(Object.keys((await columns(page, "brewstack")).yours), [],
      "your column, once reset");
    await page.reload();
    await settled(page, "espresso,milk,milk");
    await openFile(page, "brewstack", FILE);
    same(await editorText(page, FILE), SHIPPED, "the reset, after a reload");
  },

  // An error at its line: marked in the editor, listed as a button that
  // moves the editor there and leaves the drink; no stale answer.
  async error(page) {
    await settled(page, "espresso,milk");
    await openFile(page, "brewstack", FILE);
    await replaceText(page, FILE, PRICIER);
    await control(page, "Compile brewstack").click();
    await answered(page, "brewstack", "espresso,milk");
    await replaceText(page, FILE, BROKEN);
    await control(page, "Compile brewstack").click();
    const listed = page.getByRole("button", { name: new RegExp(
      `^${FILE.replace(".", "\\.")}:${ERROR_LINE}:\\d+: error: .*nope`) });
    await listed.waitFor({ timeout: COMPILED }).catch(async (error) => {
      failures.push(`the compiler said: ${await region(page, "brewstack's compiler").textContent()}`);
      throw error;
    });
    await answered(page, "brewstack", "espresso,milk");
    const got = await columns(page, "brewstack");
    same(got.yours.description.text, "Your code does not compile: see brewstack's compiler.",
      "your column, not compiled");
    check(!got.yours.cost.text.includes("$"), `a stale cost: ${got.yours.cost.text}`);
    check(await page.locator(".cm-lintRange-error").count() > 0, "the error marked");
    // Clang's output read in its region without scrolling sideways.
    const output = region(page, "brewstack's compiler").locator("pre").first();
    check(await output.evaluate((pre) => pre.scrollWidth <= pre.clientWidth + 1),
      "Clang's output wider than its region");
    // The editor's cursor elsewhere, then moved to the error by its button.
    await editor(page, FILE).click();
    await page.keyboard.press("Control+Home");
    const address = page.url();
    await listed.click();
    const line = await page.evaluate(() => {
      const active = document.activeElement;
      const selected = window.getSelection().anchorNode;
      const lineOf = (node) => (node.nodeType === 1 ? node : node.parentElement)
        ?.closest(".cm-line");
      const lines = [...active.querySelectorAll(".cm-line")];
      return { focused: active.getAttribute("aria-label"),
        line: lines.indexOf(lineOf(selected)) };
    });
    same(line.focused, FILE, "the editor focused by the diagnostic's button");
    check(line.line >= 0, "the cursor on a line shown");
    const cursorLine = await editor(page, FILE).locator(".cm-activeLine").textContent();
    check(cursorLine.includes("nope"), `the line the cursor is on: ${cursorLine}`);
    same(await page.locator("#drink").getAttribute("data-steps"), "espresso,milk",
      "the drink, after the diagnostic's button");
    same(page.url(), address, "the address, after the diagnostic's button");
    await control(page, "Milk").click();
    await settled(page, "espresso,milk,milk");
    await answered(page, "brewstack", "espresso,milk,milk");
    const after = await columns(page, "brewstack");
    check(!after.yours.cost.text.includes("$"), `a stale cost for the next drink: ${after.yours.cost.text}`);
  },

  // axe-core clean with an editor open and an edit compiled.
  async access(page) {
    await settled(page, "espresso,milk");
    await openFile(page, "brewstack", FILE);
    await control(page, "Compile brewstack").click();
    await answered(page, "brewstack", "espresso,milk");
    await page.addScriptTag({ path: axePath });
    same(await page.evaluate(async () => (await window.axe.run(document)).violations
      .map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(" ")}`)), [],
    "axe-core's violations");
  },

  // Nothing of the compiler, the editor or the shim before a button asks;
  // the editor at Change, the compiler at Compile.
  async lazy(page, seen) {
    await settled(page, "espresso,milk");
    await page.evaluate(() => window.brew.loaded);
    const asked = (pattern) => seen.filter((path) => pattern.test(path));
    const compiler = /\/compiler\/clang\/|compile_worker\.js$/;
    same(asked(/\/compiler\/|compile_worker\.js$|editor\.js$/), [],
      "what was fetched before a button asked");
    await openFile(page, "brewstack", FILE);
    check(asked(/editor\.js$/).length === 1, "the editor fetched at Change");
    same(asked(compiler), [], "the compiler fetched at Change");
    await control(page, "Compile brewstack").click();
    await answered(page, "brewstack", "espresso,milk");
    // The README's figure of what the first compile downloads holds.
    const readme = readFileSync(join(root, "README.md"), "utf8");
    const over = Number(readme.match(/downloading the compiler \(over (\d+) MB/)?.[1]);
    const { compiler: weighed } = await page.evaluate(() => window.brew.sizes);
    check(over > 0 && weighed.bytes > over * 1e6,
      `the README's "over ${over} MB" against the compiler's ${weighed.bytes} bytes`);
    check(asked(/\/compiler\/clang\/llvm\.core\.wasm$/).length === 1 &&
      asked(/compile_worker\.js$/).length === 1, `the compiler fetched at Compile: ${asked(compiler)}`);
  },

  // From file://: the button says the page must be served, with the
  // README's command.
  async file(page) {
    await settled(page, "espresso,milk");
    await control(page, "Change brewstack's code").click();
    const readme = readFileSync(join(root, "README.md"), "utf8");
    const command = readme.match(/^python3 -m http\.server .*$/m)?.[0];
    const said = await region(page, "brewstack").locator("[data-change] p").first().textContent();
    check(command && said.includes(command), `what it said: ${said}; the README's command: ${command}`);
    check(said.includes("served"), `what it said: ${said}`);
  },
};

if (!(name in CASES)) {
  console.error(`no case ${name}: one of ${Object.keys(CASES).join(", ")}`);
  process.exit(2);
}
let seen = [];
const opened = await openSite({ site, chromiumPath, python, file: name === "file",
  hash: "#espresso,milk", prepare: async (page) => { seen = requests(page); } });
try {
  await CASES[name](opened.page, seen);
} catch (error) {
  failures.push(`stopped: ${error.stack}`);
} finally {
  same(opened.problems, [], "what the page logged");
  await opened.close();
}
for (const failure of failures) console.log(`FAIL ${failure}`);
console.log(`compile.${name}: ${failures.length} failed`);
process.exit(failures.length ? 1 : 0);
