// Browser test of the page's views (web/page/src/views.js) on a harness
// page of its own, served from the built site beside the site's modules: the
// harness imports the views' module itself and gives it what the page would
// (a [data-views] element per design, the modules and Mermaid, each drink),
// and each view is checked against the modules' own answers.
//   node views_test.mjs SITE CHROMIUM PYTHON
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { control, openSite } from "../../web/page/browser.mjs";
import { INDENT_DEPTHS } from "../../web/page/src/stepper.js";

const [site, chromiumPath, python] = process.argv.slice(2);
// The page's modules, which the harness imports from the source tree.
const modules = fileURLToPath(new URL("../../web/page/src/", import.meta.url));
const require = createRequire(import.meta.url);
const answers = await require(resolve(site, "brew_answers.js"))();
// The served designs, and one whose adapter provides no views: the harness
// answers for it as brewstack does, with no objects and no returned values.
const SERVED = JSON.parse(answers.designs()).map(({ design }) => design);
const DESIGNS = [...SERVED, "brewfake"];

const HARNESS = `<!doctype html>
<html lang="en">
<head><meta charset="utf-8"><title>The views, on a harness</title></head>
<body><main>
  <div role="group" aria-label="Add a layer">
    <button type="button" data-step="milk">Milk</button>
    <button type="button" data-step="off">Switch cinnamon off</button>
  </div>
  ${DESIGNS.map((design) => `<section aria-label="${design}"><h2>${design}</h2>
    <details open><summary>${design}'s details</summary>
    <div data-views="${design}"></div></details></section>`).join("\n")}
</main>
<script src="brew_answers.js"></script>
<script src="brew_calls.js"></script>
<script src="mermaid.min.js"></script>
<script type="module">
  import { startViews } from "./src/views.js";
  mermaid.initialize({ startOnLoad: false, securityLevel: "strict" });
  const quiet = { print: () => {}, printErr: () => {} };
  const fake = (design) => (design === "brewfake" ? "brewstack" : design);
  window.context = {
    answers: createBrewAnswers({ ...quiet }).then((module) => ({
      answer: (design, steps) => module.answer(fake(design), steps),
      raw: module,
    })),
    calls: createBrewCalls({ ...quiet }).then((module) => ({
      calls: (design, steps) => {
        const recorded = JSON.parse(module.calls(fake(design), steps));
        if (design === "brewfake" && recorded.made) {
          recorded.calls.forEach((call) => delete call.returns);
        }
        return JSON.stringify(recorded);
      },
      types: (design, steps) => module.types(fake(design), steps),
      objects: (design, steps) => design === "brewfake"
        ? JSON.stringify({ made: true, objects: null,
          why: "brewfake's adapter names no objects" })
        : module.objects(design, steps),
      raw: module,
    })),
    mermaid: Promise.resolve(mermaid),
  };
  const views = startViews(window.context);
  window.drink = (steps) => views.show({ steps, results: {} });
</script>
</body></html>`;

const failures = [];
function check(condition, what) {
  if (!condition) failures.push(what);
  return condition;
}
function same(actual, wanted, what) {
  return check(JSON.stringify(actual) === JSON.stringify(wanted),
    `${what}: ${JSON.stringify(actual)}, wanted ${JSON.stringify(wanted)}`);
}

// Shows the drink of `steps`, each design's views open, and waits until
// every design's views show it.
async function drink(page, steps) {
  await page.waitForFunction(() => "drink" in window);
  await page.evaluate((wanted) => {
    for (const views of document.querySelectorAll("[data-views] details")) {
      views.open = true;
    }
    window.drink(wanted);
  }, steps);
  await page.waitForFunction((wanted) =>
    [...document.querySelectorAll("[data-views]")].every((host) =>
      host.dataset.steps === wanted && host.getAttribute("aria-busy") === "false"),
  steps, { timeout: 30000 });
}

const views = (page, design) => page.locator(`[data-views="${design}"]`);

async function checkMemory(page, steps) {
  for (const design of SERVED) {
    const found = await page.evaluate(async ([d, s]) =>
      JSON.parse((await window.context.calls).raw.objects(d, s)), [design, steps]);
    const host = views(page, design);
    const figure = host.getByRole("figure");
    const name = await figure.evaluate((node) =>
      document.getElementById(node.getAttribute("aria-labelledby")).textContent);
    if (!found.made) {
      check(/cannot make this drink/.test(name), `${design}: ${name}`);
      continue;
    }
    const stack = found.objects.filter((o) => o.where === "stack").length;
    check(name.includes(`${stack} on the stack, ${found.objects.length - stack} on the heap`),
      `${design}'s memory view is named ${name}`);
    // The text alternative: each object, with each pointer to another.
    // The first 60 objects, each named; the rest counted.
    const words = await host.locator(".views-words > li > .views-object").allTextContents();
    const listed = Math.min(found.objects.length, 60);
    same(words.length, listed + (found.objects.length > listed ? 1 : 0),
      `${design}: objects in words`);
    if (found.objects.length > listed) {
      check(words[listed].startsWith(`and ${found.objects.length - listed} more objects`),
        `${design}: the objects not listed: ${words[listed]}`);
    }
    found.objects.slice(0, listed).forEach((object, i) => {
      check(words[i]?.startsWith(`#${i + 1} ${object.type} (${object.size} byte`),
        `${design}: object ${i + 1} in words: ${words[i]}`);
      for (const pointer of found.pointers.filter((p) => p.from === i)) {
        check(words[i].includes(`points to #${pointer.to + 1} `),
          `${design}: ${words[i]} lacks its pointer to #${pointer.to + 1}`);
      }
    });
    // Each listed object's fields, in the layout's order: each at its
    // offset, with the value the module read (a pointer by the object it
    // points to: its address differs from one run to the next).
    const fieldTexts = await host.locator(".views-words").evaluate((list) =>
      [...list.children].map((item) =>
        [...item.querySelectorAll(".views-fields > li")].map((field) => field.textContent)));
    found.objects.slice(0, listed).forEach((object, i) => {
      const fields = object.fields || [];
      same(fieldTexts[i]?.length, fields.length, `${design}: #${i + 1}'s fields`);
      fields.forEach((field, j) => {
        const text = fieldTexts[i]?.[j] || "";
        check(text.startsWith(`+${field.at} `) &&
          (field.value === undefined || /pointer|owner/.test(field.kind) ||
            text.includes(field.value)) &&
          (field.to === undefined || text.includes(`#${field.to + 1} `)),
        `${design}: #${i + 1}'s field ${field.name} at +${field.at}: ${text}`);
      });
    });
    const diagram = host.getByRole("img", { name: new RegExp(`${design}'s objects in memory`) });
    check(await diagram.locator("svg").count() === 1, `${design}: no memory diagram drawn`);
    // Every object drawn, or a stated part of them: every object on the
    // stack among them, an arrow for each pointer of a drawn object, and
    // the object it points to named, drawn or not.
    const boxes = await diagram.locator("svg g.node").allTextContents();
    const number = (text) => Number(text.match(/^#(\d+) /)?.[1]) - 1;
    const drawn = boxes.filter((text) => !/not drawn/.test(text)).map(number);
    const named = boxes.map(number);
    same(drawn.length, Math.min(found.objects.length, 12), `${design}: objects drawn`);
    const cap = await host.locator(".views-cap").textContent();
    same(cap.includes(`draws ${drawn.length} of the ${found.objects.length} objects`),
      drawn.length < found.objects.length, `${design}: the part drawn stated: ${cap}`);
    found.objects.forEach((object, i) => {
      if (object.where === "stack") check(drawn.includes(i), `${design}: #${i + 1} not drawn`);
    });
    const from = found.pointers.filter((p) => drawn.includes(p.from));
    for (const pointer of from) {
      check(named.includes(pointer.to), `${design}: #${pointer.from + 1} points to ` +
        `#${pointer.to + 1}, which the diagram does not name`);
    }
    const arrows = await diagram.locator("svg .edgePaths path").count();
    same(arrows, from.length, `${design}: arrows drawn`);
    // An object left out of the diagram is sent to the list where the list
    // names it (its first 60), else to nothing.
    for (const text of boxes.filter((box) => /not drawn/.test(box))) {
      same(/see the list/.test(text), number(text) < listed,
        `${design}: ${text}`);
    }
  }
}

// Each design's copy of the drink, as the module answers it, or none.
async function checkCopyAnswer(page, steps) {
  for (const design of SERVED) {
    const { made, copy } = JSON.parse(answers.answer(design, steps));
    const shown = await views(page, design).locator(".views-copy").evaluate((p) =>
      ["copy-description", "copy-cost"].map((field) =>
        p.querySelector(`[data-field="${field}"]`)?.textContent ?? null));
    same(shown, made && copy ? [copy.description, `$${copy.cost}`] : [null, null],
      `${steps}, ${design}: the copy`);
  }
}

// The stepper of brewstack's espresso, milk and whipped cream: the
// building's steps, then the asking's, each on the object it runs on,
// marked in the memory view, and each at its function's line in the file.
async function checkStepper(page) {
  const stepper = views(page, "brewstack").getByRole("group", { name: /calls, one step at a time/ });
  const position = stepper.locator(".views-position");
  const source = stepper.locator(".views-source");
  const frames = () => stepper.locator(".views-frames > li").allTextContents();
  const here = () => views(page, "brewstack").locator(".views-words > li.views-here > .views-object")
    .allTextContents();
  const recorded = JSON.parse(await page.evaluate(async () =>
    (await window.context.calls).calls("brewstack", "espresso,milk,whip")));
  const built = 2 * recorded.build.length;
  const total = built + 2 * recorded.calls.length;
  const go = async (step) => {
    await stepper.press("Home");
    for (let i = 1; i < step; i += 1) await stepper.press("ArrowRight");
  };
  same(await position.textContent(),
    `Step 1 of ${total} (building the drink): Espresso::Espresso() is called.`, "the first step");
  // A function's line in a design's file: the first that matches `pattern`
  // after the first that matches `after`.
  const lineIn = (file, after, pattern) => {
    const lines = readFileSync(new URL(`../../${file}`, import.meta.url), "utf8").split("\n");
    const at = lines.findIndex((line, i) => i > lines.findIndex((l) => after.test(l)) &&
      pattern.test(line));
    return { where: `${file}:${at + 1}`, text: lines[at].trim() };
  };
  const espresso = lineIn("brewstack/beverage.h", /class Espresso/, /Espresso\(\)/);
  same(await source.textContent(), `Defined at ${espresso.where}: ${espresso.text}`,
    "the first step's line");
  await go(built + 1);
  same(await position.textContent(), `Step ${built + 1} of ${total} (asking it): ` +
    "WhippedCreamDecorator::getDescription() is called on #5 WhippedCreamDecorator.",
  "the asking's first step");
  check((await here()).length === 1 && (await here())[0].startsWith("#5 WhippedCreamDecorator"),
    `the object of the asking's first step: ${await here()}`);
  await stepper.getByRole("button", { name: "Next", exact: true }).click();
  same(await frames(), ["WhippedCreamDecorator::getDescription()",
    "MilkDecorator::getDescription()"], "frames open at the asking's second step");
  check((await here())[0]?.startsWith("#4 MilkDecorator"), `the milk marked: ${await here()}`);
  await stepper.press("ArrowRight");
  same(await position.textContent(), `Step ${built + 3} of ${total} (asking it): ` +
    "Espresso::getDescription() is called on #2 Espresso.", "the arrow key's step");
  await stepper.press("ArrowRight");
  same(await position.textContent(), `Step ${built + 4} of ${total} (asking it): ` +
    'Espresso::getDescription() on #2 Espresso returns "Shot of espresso".', "a return");
  await stepper.press("End");
  same(await position.textContent(), `Step ${total} of ${total} (asking it): ` +
    "WhippedCreamDecorator::getCost() on #5 WhippedCreamDecorator returns $6.", "the last step");
  same(await frames(), ["none: the answer is back with the caller"], "no frame left");
  check(await stepper.getByRole("button", { name: "Next", exact: true }).isDisabled(),
    "Next is disabled at the last step");
  const current = await stepper.locator('[aria-current="step"]').allTextContents();
  same(current.map((text) => text.trim()), ["WhippedCreamDecorator::getCost() on #5 " +
    `WhippedCreamDecorator returns $6 (${lineIn("brewstack/condiments.h",
      /class WhippedCreamDecorator/, /getCost\(\)/).where})`], "the current step marked");
  await stepper.press("ArrowLeft");
  await stepper.getByRole("button", { name: "Previous", exact: true }).click();
  same(await position.textContent(), `Step ${total - 2} of ${total} (asking it): ` +
    "Espresso::getCost() on #2 Espresso returns $3.", "two steps back");
  const fake = await views(page, "brewfake").locator(".views-steps > li").allTextContents();
  check(fake.some((text) => text.includes("returns (its adapter gives no value)")),
    `brewfake's stepper: ${fake.join("; ")}`);
}

// Two layers of one class read apart: each step says the object it runs
// on, in every design whose layers are objects or layers of their own.
async function checkLayersApart(page) {
  for (const design of SERVED) {
    const items = await views(page, design).locator(".views-steps > li").allTextContents();
    const milks = items.filter((text) => /Milk[^(]*::getCost\(\) is called/.test(text));
    // A static function's step (brewvalue's recipes') names no object.
    for (const text of items.filter((line) => line.startsWith("Espresso::getDescription()"))) {
      check(design !== "brewvalue" || !/ on /.test(text), `${design}: ${text}`);
    }
    if (design === "brewswitch") continue; // one object, its milk a flag
    check(milks.length === 2 && milks[0] !== milks[1],
      `${design}: two milks' steps: ${milks.join("; ")}`);
  }
}

// The stepper of a deep drink: its indent capped, a deeper step's depth in
// its words, every call entered and left once.
async function checkDepths(page, steps) {
  const recorded = JSON.parse(await page.evaluate(async ([s]) =>
    (await window.context.calls).calls("brewstack", s), [steps]));
  const deepest = Math.max(...recorded.calls.map((call) => call.depth));
  const items = await views(page, "brewstack").locator(".views-steps > li")
    .evaluateAll((lis) => lis.map((li) => ({ text: li.textContent,
      indent: parseFloat(getComputedStyle(li).paddingLeft) /
        parseFloat(getComputedStyle(li).fontSize) })));
  const said = items.map(({ text }) => Number(text.match(/^at depth (\d+): /)?.[1] ?? -1));
  same(said.filter((depth) => depth >= 0).length,
    2 * recorded.calls.filter((call) => call.depth > INDENT_DEPTHS).length,
    `${steps}: the steps that say their depth`);
  same(Math.max(...said), deepest, `${steps}: the deepest step said`);
  const widest = Math.max(...items.map(({ indent }) => indent));
  check(widest <= INDENT_DEPTHS * 1.2 + 0.01, `${steps}: a step indented ${widest} em`);
}

// The type each design's drink is asked through, as its objects name it.
async function checkAskedThrough(page, steps) {
  for (const design of SERVED) {
    const found = await page.evaluate(async ([d, s]) =>
      JSON.parse((await window.context.calls).raw.objects(d, s)), [design, steps]);
    if (!found.made) continue;
    const holder = found.objects.find((object) => object.holds === "the drink");
    const words = await views(page, design).locator(".views-types p").first().textContent();
    check(words.startsWith(`The drink is asked through ${holder.type}`),
      `${design}'s types: ${words}`);
  }
}

async function checkTypes(page) {
  const text = async (design) => views(page, design).locator(".views-types").textContent();
  const brewtype = await text("brewtype");
  const { types } = JSON.parse(answers.brewtypeHolds());
  check(brewtype.includes(`brewtype makes a type for each drink: this module holds ${types}`),
    `brewtype's types: ${brewtype}`);
  check(brewtype.includes("brewtype::WhippedCreamDecorator<brewtype::MilkDecorator<" +
    "brewtype::Espresso> >, 1 byte."), `brewtype's drink type: ${brewtype}`);
  check((await text("brewvalue")).includes("brewvalue serves every drink with the same"),
    "brewvalue's types");
  check((await text("brewstack")).includes("in the global namespace"), "brewstack's types");
}

async function checkCopy(page) {
  const copy = control(page, "Copy the drink");
  const order = await page.evaluate(() => [...document.querySelectorAll("button")]
    .map((b) => b.textContent));
  same(order.slice(0, 3), ["Milk", "Switch cinnamon off", "Copy the drink"],
    "the copy control after the switch");
  await drink(page, "espresso,cinnamon");
  await copy.click();
  same(await page.evaluate(() => window.location.hash), "#espresso,cinnamon,copy",
    "the copy step in the address");
  await copy.focus();
  await drink(page, "espresso,cinnamon,copy,off");
  check(await copy.isDisabled(), "a drink is copied once");
  same(await page.evaluate(() => document.activeElement.textContent), "Milk",
    "the focus moves on from the disabled control");
  // Each copy's answer as the module gives it, where the design copies.
  for (const design of SERVED) {
    const { copy: made } = JSON.parse(answers.answer(design, "espresso,cinnamon,copy,off"));
    const shown = views(page, design).locator('[data-field="copy-cost"]');
    same(await shown.count() ? await shown.textContent() : null,
      made ? `$${made.cost}` : null, `${design}: the copy's cost`);
  }
  const stack = await views(page, "brewstack").locator(".views-words > li > .views-object").allTextContents();
  const named = stack.map((line) => line.match(/holding the (?:drink|copy)\); at \+0 points to (#\d+) CinnamonDecorator$/))
    .filter(Boolean).map((match) => match[1]);
  check(named.length === 2 && named[0] === named[1],
    `brewstack's one chain with two names: ${stack.join("; ")}`);
}

async function main() {
  const { page, problems, close } = await openSite({ site, chromiumPath, python });
  try {
    const harness = new URL("views_harness.html", page.url()).href;
    // The site's own page left once it has loaded all it loads.
    await page.evaluate(async () => {
      await window.brew.loaded;
    });
    await page.route(harness, (route) =>
      route.fulfill({ body: HARNESS, contentType: "text/html" }));
    await page.route(/\/src\/[a-z_]+\.js$/, (route) => route.fulfill({
      body: readFileSync(resolve(modules, new URL(route.request().url())
        .pathname.split("/").pop())), contentType: "text/javascript" }));
    await page.goto(harness);
    await drink(page, "espresso,milk,milk");
    await checkLayersApart(page);
    await drink(page, "espresso,milk,whip");
    await checkMemory(page, "espresso,milk,whip");
    await checkStepper(page);
    await checkTypes(page);
    for (const steps of ["espresso,milk,whip", "espresso,milk,chocolate"]) {
      await drink(page, steps);
      await checkAskedThrough(page, steps);
    }
    check((await views(page, "brewstack").locator(".views-how").first().textContent())
      .includes("Left out: the serving code's vector"), "brewstack's memory note");
    const fake = await views(page, "brewfake").getByRole("figure").textContent();
    check(fake.includes("No memory view: brewfake's adapter names no objects."),
      `brewfake's memory view: ${fake}`);
    for (const steps of ["decaf" + ",milk,chocolate,whip,cinnamon".repeat(3),
      "espresso,milk,chocolate,whip", "espresso" + ",milk".repeat(40),
      "espresso" + ",milk".repeat(70),
      // Copies made mid-drink, layers added after them.
      "espresso,milk,copy,whip", "espresso,cinnamon,copy,milk,off"]) {
      await drink(page, steps);
      await checkMemory(page, steps);
      await checkCopyAnswer(page, steps);
    }
    await drink(page, "espresso" + ",milk".repeat(40));
    await checkDepths(page, "espresso" + ",milk".repeat(40));
    // Two drinks in one task: the views show the last.
    await page.evaluate(() => { window.drink("decaf"); window.drink("espresso,chocolate"); });
    await drink(page, "espresso,chocolate");
    await checkMemory(page, "espresso,chocolate");
    await checkCopy(page);
    await drink(page, "");
    check((await views(page, "brewstack").textContent()).includes("No drink yet."),
      "the empty drink");
    same(problems, [], "the page's errors");
  } finally {
    await close();
  }
  if (failures.length) {
    console.error(failures.join("\n"));
    process.exit(1);
  }
  console.log("the views show each design's objects, calls and types");
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
