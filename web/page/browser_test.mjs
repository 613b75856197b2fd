// The page's browser tests: drinks composed through the page's controls, by
// their names, and each design's answer read from its region, checked
// against the same modules run here under node, and the menu's orders
// against the programs' transcripts.
//   node browser_test.mjs CASE SITE CHROMIUM PYTHON ROOT DESIGNS
// CASE is one of the keys of CASES; ROOT is the repository; DESIGNS is the
// build's designs.json, each design's facts. The designs are those the
// module serves; each needs expectations of its own here (EXPECTED).
import { existsSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { control, openSite, region, settled } from "./browser.mjs";

const [name, site, chromiumPath, python, root, designsJson] =
  process.argv.slice(2);
const expected = join(root, "tests", "expected");
const BUTTONS = {
  espresso: "Espresso",
  decaf: "Decaf",
  milk: "Milk",
  chocolate: "Chocolate syrup",
  whip: "Whipped cream",
  cinnamon: "Cinnamon",
  off: "Switch cinnamon off",
};
// Each layer's class, which the diagram must draw.
const CLASSES = {
  espresso: "Espresso",
  decaf: "Decaf",
  milk: "MilkDecorator",
  chocolate: "ChocolateSyrupDecorator",
  whip: "WhippedCreamDecorator",
  cinnamon: "CinnamonDecorator",
};
// Each served design's expectations of its own: the classes its diagram
// must draw for the drink's layers (a step each, its base first), and, for
// a design whose program prints no menu, the drink its program prints.
const layerClasses = (layers) => layers.map((layer) => CLASSES[layer]);
const EXPECTED = {
  brewstack: { classes: layerClasses },
  brewswitch: { classes: () => ["FlaggedEspresso"],
    program: "espresso,milk,chocolate" },
  brewvalue: { classes: (layers) => ["Drink", ...layerClasses(layers)] },
  brewtype: { classes: layerClasses },
};
const ORDERS = [
  "decaf", "decaf,whip", "espresso", "espresso,milk",
  "espresso,milk,chocolate", "espresso,milk,chocolate,whip",
  "espresso,milk,chocolate,whip,cinnamon,off",
];
const WORDS = {
  milk: [", with milk", 2],
  chocolate: [", with chocolate syrup", 1],
  whip: [", with whipped cream", 1],
  cinnamon: [", with cinnamon powder", 1],
};
// Drinks off the menu, and brewstack's answer to each: every condiment's
// words and price, but a cinnamon's once it is switched off.
const OFF_MENU = [
  ["milk twice on decaf", "decaf,milk,milk"],
  ["decaf, its cinnamon switched off", "decaf,cinnamon,off"],
  ["cinnamon switched off under milk", "espresso,cinnamon,milk,off"],
  ["chocolate syrup alone", "espresso,chocolate"],
  ["chocolate syrup, then milk", "espresso,chocolate,milk"],
  ["five condiments", "espresso,milk,milk,milk,milk,whip"],
  ["twelve layers", `espresso${",milk,chocolate,whip,cinnamon".repeat(3)}`],
];

function brewstackAnswer(steps) {
  const [base, ...rest] = steps.split(",");
  const layers = [];
  for (const step of rest) {
    if (step !== "off") layers.push({ step, on: true });
    else layers.findLast((layer) => layer.step === "cinnamon").on = false;
  }
  return layers.filter((layer) => layer.on).reduce(
    ([text, cost], { step }) => [text + WORDS[step][0], cost + WORDS[step][1]],
    base === "espresso" ? ["Shot of espresso", 3] : ["Cup of decaf coffee", 2]);
}

const failures = [];
function check(condition, what) {
  if (!condition) failures.push(what);
  return condition;
}
function same(actual, wanted, what) {
  return check(JSON.stringify(actual) === JSON.stringify(wanted),
    `${what}: ${JSON.stringify(actual)}, wanted ${JSON.stringify(wanted)}`);
}

// The site's modules, each one .js with its .wasm inside, as the page
// loads them.
const require = createRequire(import.meta.url);
const load = (module) => require(resolve(site, `${module}.js`))();
const answers = await load("brew_answers");
const recorder = await load("brew_calls");
const SERVED = JSON.parse(answers.designs());
const DESIGNS = SERVED.map(({ design }) => design);
const BASELINE = DESIGNS[0];
const FACTS = Object.fromEntries(JSON.parse(readFileSync(designsJson, "utf8")).designs
  .map((facts) => [facts.name, facts]));
for (const design of DESIGNS) {
  check(design in EXPECTED, `${design}: the module serves it, but ` +
    "browser_test.mjs has no expectations of its own for it (EXPECTED)");
}

// One design's results, as its column of the table and its region show
// them.
function shown(page, design) {
  return page.evaluate((design) => {
    const section = document.getElementById(design);
    const cells = Object.fromEntries([...document.querySelectorAll(
      `#compare [data-design="${design}"]`)].map((cell) =>
      [cell.dataset.fieldRow, cell]));
    const text = (where, field) =>
      where.querySelector(`[data-field="${field}"]`)?.textContent ?? null;
    const heap = (field) => {
      const said = text(cells[field], field)?.match(/^(\d+) \((\d+) bytes\)$/);
      return said ? { count: Number(said[1]), bytes: Number(said[2]) } : null;
    };
    const svg = section.querySelector(".diagram svg");
    const named = (id) => {
      const actor = svg.querySelector(`[data-et="participant"][data-id="${id}"] text.actor`);
      return actor?.querySelector("title")?.textContent ??
        actor?.textContent ?? id;
    };
    const drawnIds = svg ? [...svg.querySelectorAll('[data-et="participant"]')]
      .map((g) => g.dataset.id).sort((a, b) => a.slice(1) - b.slice(1)) : [];
    const lines = svg ? [...svg.querySelectorAll('line[data-et="message"]')] : [];
    const texts = svg ? [...svg.querySelectorAll("text.messageText")] : [];
    return {
      steps: cells.description.dataset.steps,
      description: text(section, "description") ??
        text(cells.description, "description"),
      cut: cells.description.querySelector(".cue")?.textContent ?? null,
      cost: text(cells.cost, "cost"),
      note: text(section, "note"),
      why: text(cells.description, "why"),
      readme: cells.description.querySelector(".cannot a")?.getAttribute("href") ?? null,
      build: heap("build"),
      ask: heap("ask"),
      empty: ["cost", "build", "ask"].filter((f) => cells[f].textContent === "—"),
      shortParticipants: drawnIds.map((id) => svg.querySelector(
        `[data-et="participant"][data-id="${id}"] text.actor`).lastChild.textContent),
      participants: drawnIds.map(named),
      messages: texts.map((t) => t.textContent),
      arrows: lines.map((line, i) => `${named(line.dataset.from)} -> ` +
        `${named(line.dataset.to)}: ${texts[i]?.textContent}`),
      list: [...section.querySelectorAll(".call-list li")].map((li) => li.textContent),
      cap: section.querySelector(".cap").textContent,
      time: cells.time.textContent,
      ratio: cells.time.dataset.ratio ?? null,
    };
  }, design);
}

// What a link of the page leads to, as the browser would load it: from the
// site's server, or from a file when the page is opened from one; null for
// nothing.
async function linked(page, href) {
  const url = new URL(href, page.url());
  if (url.protocol === "file:") {
    const path = fileURLToPath(url);
    return existsSync(path) ? readFileSync(path, "utf8") : null;
  }
  const response = await page.request.get(url.href);
  return response.ok() ? response.text() : null;
}

// Checks every design's results for the drink of these steps against the
// module's answer and recording under node, and the controls' states
// against what the module accepts next.
async function checkDrink(page, steps, what) {
  for (const design of DESIGNS) {
    const at = `${what}, ${design}`;
    const got = await shown(page, design);
    const want = JSON.parse(answers.answer(design, steps));
    same(got.steps, steps, `${at}: the drink answered`);
    if (!want.made) {
      same(got.why, want.why, `${at}: why it cannot make it`);
      const readme = readFileSync(join(root, design, "README.md"), "utf8");
      const text = got.readme && await linked(page, got.readme);
      check(text === readme, `${at}: README link ${got.readme} leads to ` +
        `${text ? "another text" : "nothing"}`);
      check(got.time.startsWith("Not timed"), `${at}: timed: ${got.time}`);
      same([got.note, got.empty], [null, ["cost", "build", "ask"]],
        `${at}: the note and figures of a drink it did not make`);
      same([got.messages, got.list], [[], []], `${at}: calls drawn or listed`);
      continue;
    }
    same(got.description, want.description, `${at}: description`);
    same(got.cut !== null, want.description.length > 160,
      `${at}: the table's description cut, and said so: ${got.cut}`);
    same(got.cost, `$${want.cost}`, `${at}: cost`);
    same(got.note, want.note || null, `${at}: what it did`);
    same(got.build, want.build, `${at}: allocations building it`);
    same(got.ask, want.ask, `${at}: allocations asking it`);
    if (design === BASELINE) same(got.ratio, "1.000", `${at}: the baseline's ratio`);
    else {
      check(got.ratio !== null && Number(got.ratio) > 0 ||
        /cannot make this drink/.test(got.time), `${at}: time ${got.time}`);
    }
    checkDiagram(got, JSON.parse(recorder.calls(design, steps)), steps, at,
      design);
  }
  await checkControls(page, steps, what);
}

// A drawn diagram: every recorded call as a message, each layer of the
// drink among its participants; or capped, and said so; every recorded
// call listed as text, with its depth. The menu's orders are drawn whole,
// a thousand layers capped.
function checkDiagram(got, recorded, steps, at, design) {
  if (!check(recorded.made, `${at}: made, but not recorded`)) return;
  const capped = /Capped/.test(got.cap);
  const layers = steps.split(",").filter((step) => step !== "off");
  check(got.messages.length > 0 && got.messages.every((m) => m.endsWith("()")),
    `${at}: messages ${got.messages}`);
  same(/stopped at its limit/.test(got.cap), recorded.capped,
    `${at}: the recording said stopped at its limit (${got.cap})`);
  same(got.list.length, recorded.calls.length, `${at}: calls listed`);
  same(got.list.map((item) => item.match(/depth (\d+)$/)?.[1]),
    recorded.calls.map((call) => String(call.depth)), `${at}: the listed depths`);
  if (ORDERS.includes(steps) || layers.length > 100) {
    same(capped, layers.length > 100, `${at}: capped (${got.cap})`);
  }
  if (capped) {
    check(got.messages.length < recorded.calls.length,
      `${at}: capped, yet all ${recorded.calls.length} calls drawn`);
    return;
  }
  same(got.messages.length, recorded.calls.length, `${at}: messages drawn`);
  for (const name of EXPECTED[design]?.classes(layers) ?? []) {
    check(got.participants.some((p) => p.includes(name)),
      `${at}: no participant ${name} in ${got.participants}`);
  }
}

// Each control enabled exactly where the module accepts its step next (a
// base always); the repeat control where the drink has a condiment below
// the limit.
async function checkControls(page, steps, what) {
  const states = await page.evaluate(() => Object.fromEntries(
    [...document.querySelectorAll("button[data-step], #repeat")].map(
      (button) => [button.dataset.step ?? "repeat", button.disabled])));
  const drink = JSON.parse(answers.read(steps));
  const wanted = {};
  for (const step of Object.keys(BUTTONS)) {
    wanted[step] = !(JSON.parse(answers.read(step)).made ||
      (steps !== "" && JSON.parse(answers.read(`${steps},${step}`)).made));
  }
  const condiment = steps.split(",").slice(1).some((step) =>
    step !== "off" && step in WORDS);
  wanted.repeat = !(drink.made && condiment &&
    drink.layers < answers.maxLayers());
  same(states, wanted, `${what}: the controls disabled`);
}

// Composes the drink through the base and condiment buttons.
async function compose(page, steps) {
  for (const step of steps.split(",")) await control(page, BUTTONS[step]).click();
  await settled(page, steps);
}

// The transcripts' answers: each order's description and cost.
function transcript() {
  const text = readFileSync(join(expected, "seven_orders.stdout"), "utf8");
  const orders = [...text.matchAll(/You ordered: (.*)\ncost of the drink is: (\$\d+)/g)];
  return { orders: orders.map(([, d, c]) => ({ description: d, cost: c })) };
}

// The one drink a program prints that prints no menu: its description
// line, then its cost.
function programsDrink(design) {
  const [description, cost] = readFileSync(
    join(expected, `${FACTS[design].transcript}.stdout`), "utf8").split("\n");
  return { description, cost: `$${cost.match(/\d+$/)[0]}` };
}

const CASES = {
  // The seven orders, by their buttons and composed: each design's answer,
  // and the transcripts' for those that print the menu.
  async orders(page) {
    const { orders } = transcript();
    same(orders.length, 7, "orders in the transcript");
    for (const [i, steps] of ORDERS.entries()) {
      await control(page, `Order ${i + 1}`).click();
      await settled(page, steps);
      await checkDrink(page, steps, `Order ${i + 1}`);
      for (const design of DESIGNS) {
        const got = await shown(page, design);
        const { program } = EXPECTED[design] ?? {};
        if (FACTS[design].transcript === "seven_orders") {
          same({ description: got.description, cost: got.cost }, orders[i],
            `Order ${i + 1}, ${design}: the transcript's answer`);
        } else if (steps === program) {
          same({ description: got.description, cost: got.cost },
            programsDrink(design),
            `Order ${i + 1}, ${design}: its program's answer`);
        }
      }
      await compose(page, steps);
      await checkDrink(page, steps, `order ${i + 1} composed`);
    }
  },

  // Drinks off the menu, composed: each design's answer, and brewstack's as
  // its rules give it.
  async off_menu(page) {
    for (const [what, steps] of OFF_MENU) {
      await compose(page, steps);
      await checkDrink(page, steps, what);
      const [description, cost] = brewstackAnswer(steps);
      const got = await shown(page, "brewstack");
      same([got.description, got.cost], [description, `$${cost}`],
        `${what}: brewstack's rules`);
    }
  },

  // A burst of clicks in one script, past the page's limit of layers: the
  // page states its limit, stops there, stays responsive, and answers the
  // drink it stopped at.
  async unwanted(page) {
    const limit = answers.maxLayers();
    check(limit >= 1000, `the module's limit: ${limit}`);
    await control(page, "Espresso").click();
    await settled(page, "espresso");
    check((await page.locator("#limit").textContent()).includes(String(limit)),
      "the limit is stated");
    await page.evaluate(() => {
      window.longest = 0;
      new PerformanceObserver((list) => {
        for (const task of list.getEntries()) {
          window.longest = Math.max(window.longest, task.duration);
        }
      }).observe({ type: "longtask" });
    });
    const clicks = limit + 5;
    const burst = await control(page, "Milk").evaluate((button, count) => {
      const start = performance.now();
      for (let i = 0; i < count; i += 1) button.click();
      return performance.now() - start;
    }, clicks);
    const steps = `espresso${",milk".repeat(limit)}`;
    await settled(page, steps, 120000);
    await checkDrink(page, steps, `${clicks} clicks on Milk`);
    check(await control(page, "Milk").isDisabled(), "Milk at the limit");
    check((await page.locator("#limit").textContent()).includes("reached"),
      "the limit is said reached");
    const longest = await page.evaluate(() => window.longest);
    console.log(`${clicks} clicks took ${burst.toFixed(0)} ms; the longest ` +
      `task after them, ${longest.toFixed(0)} ms`);
    check(longest < 500, `a task of ${longest} ms after the burst`);
  },

  // Drinks changed while the page still draws and times the one before:
  // from each change on, no part of a design's results belongs to an earlier
  // drink.
  async stale(page) {
    await page.evaluate(() => {
      window.stale = [];
      const check = () => {
        const current = document.getElementById("drink").dataset.steps;
        for (const part of document.querySelectorAll("main [data-steps]")) {
          if (part.dataset.steps !== current) {
            window.stale.push(`${part.closest("section").id} ` +
              `${part.className || part.dataset.design}: ` +
              `${part.dataset.steps}, now ${current}`);
          }
        }
      };
      new MutationObserver(check).observe(document.querySelector("main"),
        { subtree: true, childList: true, attributes: true, characterData: true });
    });
    // Clicked by a script, with pauses of none to 40 ms between them, and
    // once while the drink is timed: each drink is answered, and its
    // diagrams or timing left unfinished.
    await page.evaluate(async (names) => {
      const buttons = Object.fromEntries([...document.querySelectorAll(
        "button")].map((button) => [button.textContent, button]));
      const timing = () => [...document.querySelectorAll('[data-field-row="time"]')]
        .some((time) => /round \d+ of/.test(time.textContent));
      for (const [i, name] of names.entries()) {
        if (name === "timing") {
          while (!timing()) await new Promise((r) => setTimeout(r, 2));
          continue;
        }
        buttons[name].click();
        const pause = [0, 5, 40][i % 3];
        await new Promise((resolve) => setTimeout(resolve, pause));
      }
    }, ["Order 6", "Order 2", "Espresso", "Cinnamon", "Milk",
      "Switch cinnamon off", "Chocolate syrup", "Order 5", "timing",
      "Order 7", "Decaf", "Milk"]);
    await settled(page, "decaf,milk");
    await checkDrink(page, "decaf,milk", "the last drink of a burst");
    same(await page.evaluate(() => window.stale), [], "parts of earlier drinks");
  },

  // From file://, as the page says it works: its modules carry their
  // WebAssembly inside.
  async file(page) {
    await control(page, "Order 6").click();
    await settled(page, ORDERS[5]);
    await checkDrink(page, ORDERS[5], "Order 6 from file://");
  },
};

if (!(name in CASES)) {
  console.error(`no case ${name}: one of ${Object.keys(CASES).join(", ")}`);
  process.exit(2);
}
const opened = await openSite({ site, chromiumPath, python, file: name === "file" });
try {
  await CASES[name](opened.page);
} catch (error) {
  failures.push(`stopped: ${error.stack}`);
} finally {
  same(opened.problems, [], "what the page logged");
  await opened.close();
}
for (const failure of failures) console.log(`FAIL ${failure}`);
console.log(`browser.${name}: ${failures.length} failed`);
process.exit(failures.length ? 1 : 0);
