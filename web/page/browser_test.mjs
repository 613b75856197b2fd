// The page's browser tests: drinks composed through the page's controls, by
// their names, and each design's answer read from its region, checked
// against the same modules run here under node, and the menu's orders
// against the programs' transcripts.
//   node browser_test.mjs CASE[.file] SITE CHROMIUM PYTHON ROOT DESIGNS
// CASE is one of the keys of CASES, run on the page served, or opened from
// its file with ".file"; ROOT is the repository; DESIGNS is the
// build's designs.json, each design's facts. The designs are those the
// module serves, each expected to answer as the module does under node.
import { existsSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { control, openSite, region, settled } from "./browser.mjs";
import { requirePackage } from "./packages.mjs";
import { timeRatios } from "./src/timing.js";

const axePath = requirePackage.resolve("axe-core/axe.min.js");

const [which, site, chromiumPath, python, root, designsJson] =
  process.argv.slice(2);
const [name, from] = which.split(".");
const expected = join(root, "tests", "expected");
const BUTTONS = {
  espresso: "Espresso",
  decaf: "Decaf",
  milk: "Milk",
  chocolate: "Chocolate syrup",
  whip: "Whipped cream",
  cinnamon: "Cinnamon",
  off: "Switch cinnamon off",
  copy: "Copy the drink",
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
    const short = (id) => svg.querySelector(
      `[data-et="participant"][data-id="${id}"] text.actor`)?.lastChild.textContent ?? id;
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
      shortParticipants: drawnIds.map(short),
      participants: drawnIds.map(named),
      messages: texts.map((t) => t.textContent),
      arrows: lines.map((line, i) => `${short(line.dataset.from)} -> ` +
        `${short(line.dataset.to)}: ${texts[i]?.textContent}`),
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
  // The drink's words: its layers and the limit, as the module counts them.
  const { layers } = JSON.parse(answers.read(steps));
  const limit = answers.maxLayers();
  const words = await page.evaluate(() => ["drink", "limit"].map((id) =>
    document.getElementById(id).textContent));
  same([words[0].match(/\((\d+) layers?\)$/)?.[1], words[1]],
    [String(layers), `A drink has at most ${limit} layers` +
      (layers >= limit ? ": this one has reached it." : ".")],
    `${what}: the drink's layers and the limit in words`);
  for (const design of DESIGNS) {
    const at = `${what}, ${design}`;
    const got = await shown(page, design);
    const want = JSON.parse(answers.answer(design, steps));
    same(got.steps, steps, `${at}: the drink answered`);
    if (!want.made) {
      same(got.why, want.why, `${at}: why it cannot make it`);
      const readme = readFileSync(join(site, design, "README.html"), "utf8");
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
    checkDiagram(got, JSON.parse(recorder.calls(design, steps)), steps, at);
  }
  await checkControls(page, steps, what);
}

// A drawn diagram: every recorded call as a message, the class of each
// among its participants; or capped, and said so; every recorded call
// listed as text, with its depth. The menu's orders are drawn whole, a
// thousand layers capped.
function checkDiagram(got, recorded, steps, at) {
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
  // A call's class is its name up to its function, without namespaces.
  const unscoped = (name) => name.replace(/\b[a-z_]\w*::/g, "")
    .replace(/>\s+>/g, ">>").replace(/>\s+>/g, ">>");
  for (const call of recorded.calls) {
    const name = unscoped(call.name);
    check(got.participants.some((p) => name.includes(`${p}::`)),
      `${at}: ${call.name} drawn in none of ${got.participants}`);
  }
}

// Each control enabled exactly where the module accepts its step next (a
// base always); the repeat control where the drink has a condiment below
// the limit.
async function checkControls(page, steps, what) {
  const states = await page.evaluate(() => Object.fromEntries(
    [...document.querySelectorAll("button[data-step]:not([hidden]), #repeat")].map(
      (button) => [button.dataset.step ?? "repeat", button.disabled])));
  const drink = JSON.parse(answers.read(steps));
  const wanted = {};
  // Caramel's control among them where it is shown (browser.address checks
  // when it is).
  for (const step of [...Object.keys(BUTTONS), ...("caramel" in states ? ["caramel"] : [])]) {
    wanted[step] = !(JSON.parse(answers.read(step)).made ||
      (steps !== "" && JSON.parse(answers.read(`${steps},${step}`)).made));
  }
  const condiment = steps.split(",").slice(1).some((step) =>
    step !== "off" && step in WORDS);
  wanted.repeat = !(drink.made && condiment &&
    drink.layers < answers.maxLayers());
  const sorted = (states) => Object.fromEntries(Object.entries(states).sort());
  same(sorted(states), sorted(wanted), `${what}: the controls disabled`);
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

// Drinks whose diagrams are checked whole: each participant, and each
// message from its caller to its callee. brewvalue's nested Drinks stay
// apart; brewtype's lifelines keep the nesting of their types.
const milkOnEspresso = {
  brewstack: [["binding", "MilkDecorator", "Espresso"], [
    "binding -> MilkDecorator: getDescription()",
    "MilkDecorator -> Espresso: getDescription()",
    "binding -> MilkDecorator: getCost()",
    "MilkDecorator -> Espresso: getCost()"]],
  brewswitch: [["binding", "FlaggedEspresso"], [
    "binding -> FlaggedEspresso: getDescription()",
    "binding -> FlaggedEspresso: getCost()"]],
  brewvalue: [["binding", "Drink", "Model<Milk>", "FixedCondiment", "Drink",
    "Model<Espresso>", "Espresso"], ["getDescription()", "getCost()"].flatMap(
    (question) => [
      `binding -> Drink: ${question}`,
      `Drink -> Model<Milk>: ${question}`,
      `Model<Milk> -> FixedCondiment: ${question}`,
      `FixedCondiment -> Drink: ${question}`,
      `Drink -> Model<Espresso>: ${question}`,
      `Model<Espresso> -> Espresso: ${question}`])],
  brewtype: [["binding", "Milk<Espresso>", "Espresso"], [
    "binding -> Milk<Espresso>: getDescription()",
    "Milk<Espresso> -> Espresso: getDescription()",
    "binding -> Milk<Espresso>: getCost()",
    "Milk<Espresso> -> Espresso: getCost()"]],
};
const down = (chain, question) => chain.slice(1).map((callee, i) =>
  `${chain[i]} -> ${callee}: ${question}`);
const both = (chain) => [chain, [...down(chain, "getDescription()"),
  ...down(chain, "getCost()")]];
const DIAGRAMS = [
  ["espresso,milk", milkOnEspresso],
  ["decaf,cinnamon,milk,off", {
    brewstack: both(["binding", "MilkDecorator", "CinnamonDecorator", "Decaf"]),
    brewtype: both(["binding", "Milk<Cinnamon<Decaf>>", "Cinnamon<Decaf>", "Decaf"]),
  }],
  ["espresso,milk,chocolate,whip", {
    brewtype: both(["binding", "Whipped<Chocolate<Milk<Espresso>>>",
      "Chocolate<Milk<Espresso>>", "Milk<Espresso>", "Espresso"]),
  }],
];

// Sequences of drinks, each composed with the controls and checked whole
// after each: what a drink leaves must not show in the next.
const SEQUENCES = [
  ["a drink a design cannot make after one it could",
    ["espresso,milk", "espresso,whip", "espresso,milk,milk"]],
  ["a long drink, then a short one",
    [`espresso${",whip".repeat(110)}`, "espresso,milk"]],
  ["a new base after a cinnamon", ["espresso,cinnamon", "decaf", "espresso"]],
  ["the seventh order, then milk twice", [ORDERS[6], "decaf,milk,milk"]],
];

// The drink in the page's words, repeated steps counted.
const DRINK_WORDS = [
  ["decaf,milk,milk", "Decaf, then milk ×2 (2 layers)"],
  ["espresso,cinnamon,off", "Espresso, then cinnamon, cinnamon switched off (1 layer)"],
  ["espresso,milk,chocolate,milk", "Espresso, then milk, chocolate syrup, milk (3 layers)"],
];

// Fragments of the address that name no drink: the page shows none, and
// says why, in the module's words where it reads them.
const BAD_ADDRESSES = [
  ["espresso,bogus", "espresso,bogus"],
  ["milk", "milk"],
  ["espresso,,milk", "espresso,,milk"],
  [`espresso${",milk".repeat(1001)}`, `espresso${",milk".repeat(1001)}`],
  ["%E0%A4%A", null],
];

// Values of Times that repeat nothing, and the reason the page gives.
const BAD_TIMES = [
  ["0", '"0" is not one'],
  ["", "it is empty"],
  ["-3", '"-3" is not one'],
  ["2.5", '"2.5" is not one'],
];

// Links within the page, on a drink: a design's name in the table's head,
// and a long description's link to its whole text.
const IN_PAGE_LINKS = [
  ["espresso,milk,chocolate", "#compare thead a >> nth=2"],
  [`espresso${",milk".repeat(20)}`, "#compare a.cue"],
];

// The accessibility checks of axe-core on the page as it is now: the rules
// it breaks, with the elements that break them.
async function axeViolations(page) {
  if (!await page.evaluate(() => "axe" in window)) {
    await page.addScriptTag({ path: axePath });
  }
  // From file:// axe cannot fetch the style sheets it would read again
  // (for css-orientation-lock): it reads the page as drawn alone.
  return page.evaluate(async () => (await window.axe.run(document,
    { preload: location.protocol !== "file:" })).violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(" ")}`));
}

// Opens each design's views, once the page has loaded them: they are drawn
// only while open.
async function openViews(page) {
  await page.waitForFunction(() =>
    document.querySelectorAll("[data-views] details").length > 0);
  await page.evaluate(() => {
    for (const views of document.querySelectorAll("[data-views] details")) {
      views.open = true;
    }
  });
}

// Opens the Lessons section and runs each lesson that runs here, as it is.
async function runLessons(page) {
  await page.getByText("Show the lessons", { exact: true }).click();
  await page.waitForFunction(() =>
    document.getElementById("lessons").dataset.ready === "true");
  const runs = page.locator("#lessons button", { hasText: /^Run \S+$/ });
  for (let i = 0; i < await runs.count(); i += 1) {
    await runs.nth(i).click();
    await page.waitForFunction((at) => {
      const report = document.querySelectorAll(".lesson-report")[at];
      return report.dataset.state === "done" || report.dataset.state === "failed";
    }, i, { timeout: 60000 });
  }
}

// Waits until the page has loaded what it loads after its first answer,
// so that leaving it aborts no request.
const loadedAll = (page) => page.evaluate(async () => {
  await window.brew.loaded;
});

// What the live region says, as the page should say it: each design's cost,
// or that it cannot make the drink.
function summary(steps, words) {
  return `${words}: ` + DESIGNS.map((design) => {
    const answer = JSON.parse(answers.answer(design, steps));
    return answer.made ? `${design} $${answer.cost}` : `${design} cannot make it`;
  }).join(", ") + ".";
}

// Text as a README writes it, for comparing its words: code spans and
// links as their text, white space as one space.
const plain = (text) => text.replace(/\[([^\]]*)\]\([^)]*\)/g, "$1")
  .replace(/`/g, "").replace(/\s+/g, " ");

const CASES = {
  // The seven orders, by their buttons and composed: each design's answer,
  // and the transcripts' for those that print the menu.
  async orders(page) {
    const { orders } = transcript();
    same(orders.length, 7, "orders in the transcript");
    // What each design whose program prints no menu answered to each order.
    const answered = Object.fromEntries(DESIGNS.map((design) => [design, []]));
    for (const [i, steps] of ORDERS.entries()) {
      await control(page, `Order ${i + 1}`).click();
      await settled(page, steps);
      await checkDrink(page, steps, `Order ${i + 1}`);
      for (const design of DESIGNS) {
        const got = await shown(page, design);
        const answer = { description: got.description, cost: got.cost };
        if (FACTS[design].transcript === "seven_orders") {
          same(answer, orders[i],
            `Order ${i + 1}, ${design}: the transcript's answer`);
        } else {
          answered[design].push(answer);
        }
      }
      await compose(page, steps);
      await checkDrink(page, steps, `order ${i + 1} composed`);
    }
    // The drink such a program prints is one of the orders, answered alike.
    for (const [design, answers] of Object.entries(answered)) {
      if (FACTS[design].transcript === "seven_orders") continue;
      const program = programsDrink(design);
      const order = answers.findIndex((answer) =>
        answer.description === program.description);
      check(order >= 0, `${design}: no order answered as its program's ` +
        `drink, ${JSON.stringify(program)}`);
      if (order >= 0) {
        same(answers[order], program, `Order ${order + 1}, ${design}: its ` +
          "program's answer");
      }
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
    await openViews(page);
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

  // Drinks changed while the page still draws and times the one before,
  // with the views closed, then open: from each change on, no part of a
  // design's results belongs to an earlier drink.
  async stale(page) {
    // Mermaid made to yield while it draws, as a later version may: a
    // diagram of an earlier drink would then land after a newer click.
    await page.evaluate(async () => {
      const mermaid = await window.brew.mermaid;
      const render = mermaid.render.bind(mermaid);
      window.drawing = 0;
      mermaid.render = async (...args) => {
        window.drawing += 1;
        try {
          await new Promise((resolve) => setTimeout(resolve, 15));
          return await render(...args);
        } finally {
          window.drawing -= 1;
        }
      };
    });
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
    for (const views of ["closed", "open"]) {
      if (views === "open") await openViews(page);
      // Clicked by a script, with pauses of none to 40 ms between them,
      // once while a diagram draws and once while the drink is timed: each
      // drink is answered, and its diagrams or timing left unfinished.
      await page.evaluate(async (names) => {
        const buttons = Object.fromEntries([...document.querySelectorAll(
          "button")].map((button) => [button.textContent, button]));
        const timing = () => [...document.querySelectorAll('[data-field-row="time"]')]
          .some((time) => /round \d+ of/.test(time.textContent));
        const until = async (ready) => {
          while (!ready()) await new Promise((r) => setTimeout(r, 1));
        };
        for (const [i, name] of names.entries()) {
          if (name === "timing") await until(timing);
          else if (name === "drawing") await until(() => window.drawing > 0);
          else {
            buttons[name].click();
            const pause = [0, 5, 40][i % 3];
            await new Promise((resolve) => setTimeout(resolve, pause));
          }
        }
      }, ["Order 6", "Order 2", "Espresso", "Cinnamon", "Milk", "drawing",
        "Switch cinnamon off", "Chocolate syrup", "Order 5", "timing",
        "Order 7", "drawing", "Decaf", "Milk"]);
      await settled(page, "decaf,milk");
      await checkDrink(page, "decaf,milk", `the last drink of a burst, views ${views}`);
      same(await page.evaluate(() => window.stale.splice(0)), [],
        `parts of earlier drinks, views ${views}`);
    }
  },

  // Each design's details: its objects in memory and the copy's answer, as
  // the module gives them (brewstack's copy a second name of its one chain,
  // brewvalue's and brewtype's objects of their own), and its stepper
  // walked with the arrow keys.
  async details(page) {
    const steps = "espresso,cinnamon,copy,off";
    await settled(page, steps);
    await openViews(page);
    await settled(page, steps);
    const copies = {};
    for (const design of DESIGNS) {
      const views = page.locator(`[data-views="${design}"]`);
      const answer = JSON.parse(answers.answer(design, steps));
      const found = JSON.parse(answers.objects(design, steps));
      const caption = await views.locator("figcaption").textContent();
      if (!answer.made) {
        check(caption.includes("cannot make this drink"), `${design}: ${caption}`);
        same(await views.locator(".views-copy").textContent(), "",
          `${design}: a copy of a drink it cannot make`);
        continue;
      }
      copies[design] = await views.locator(".views-copy").evaluate((copy) =>
        [copy.querySelector('[data-field="copy-cost"]')?.textContent,
          copy.textContent]);
      same(copies[design][0], `$${answer.copy.cost}`, `${design}: the copy's cost`);
      check(copies[design][1].includes(`${answer.copy.description}, ` +
        `$${answer.copy.cost}. The original: ${answer.description}, $${answer.cost}.`),
      `${design}: the copy's answer: ${copies[design][1]}`);
      const words = await views.locator(".views-words > li > .views-object").allTextContents();
      same(words.length, found.objects.length, `${design}: objects in words`);
      found.objects.forEach((object, i) => {
        check(words[i]?.startsWith(`#${i + 1} ${object.type} (${object.size} byte`),
          `${design}: object ${i + 1} in words: ${words[i]}`);
        const to = found.pointers.filter((p) => p.from === i)
          .map((p) => `points to #${p.to + 1} `);
        check(to.every((pointer) => words[i].includes(pointer)) &&
          (to.length > 0 || words[i].endsWith("points to nothing of the drink")),
        `${design}: ${words[i]}, wanted ${to.join(", ") || "no pointer"}`);
      });
      const arrows = await views.locator(".views-diagram svg .edgePaths path").count();
      same(arrows, found.pointers.length, `${design}: the memory diagram's arrows`);
      // Drawn at its own size: no label under 13 px; wider than its box, cued.
      const drawn = await views.locator(".views-diagram").evaluate((box) => {
        const svg = box.querySelector("svg");
        const scale = svg.getBoundingClientRect().width / svg.viewBox.baseVal.width;
        return {
          smallest: Math.min(...[...svg.querySelectorAll("text, foreignObject *")]
            .filter((text) => text.textContent.trim())
            .map((text) => parseFloat(getComputedStyle(text).fontSize) * scale)),
          cued: box.scrollWidth > box.clientWidth
            ? !box.previousElementSibling.hidden : true,
        };
      });
      check(drawn.smallest >= 13 && drawn.cued,
        `${design}: the memory diagram's smallest label ${drawn.smallest} px, ` +
        `its scrolling cued: ${drawn.cued}`);
      // The drink and its copy, on the stack: what each points to.
      const held = ["the drink", "the copy"].map((holds) => {
        const at = found.objects.findIndex((o) => o.holds === holds);
        return words[at]?.match(/points to (#\d+)/)?.[1] ?? `#${at + 1} itself`;
      });
      copies[design].push(held[0] === held[1]);
      if (design === "brewstack") {
        same(held[0], held[1], "brewstack: the drink and its copy name one chain");
      } else {
        check(held[0] !== held[1], `${design}: the copy is no object of its own: ${held}`);
      }
      // Its stepper by the arrow keys, its last step the drink's cost.
      const recorded = JSON.parse(recorder.calls(design, steps));
      const stepper = views.getByRole("group", { name: `${design}'s calls, one step at a time` });
      const position = stepper.locator(".views-position");
      await stepper.focus();
      same(await position.getAttribute("aria-live"), "polite",
        `${design}: the step announced while in the stepper`);
      const total = 2 * (recorded.build.length + recorded.calls.length);
      await stepper.press("End");
      check((await position.textContent()).startsWith(`Step ${total} of ${total} (asking it): `) &&
        (await position.textContent()).endsWith(`returns $${answer.cost}.`),
      `${design}: the last step: ${await position.textContent()}`);
      await stepper.press("Home");
      await stepper.press("ArrowRight");
      await stepper.press("ArrowDown");
      check((await position.textContent()).startsWith(`Step 3 of ${total} (`),
        `${design}: two steps by the arrow keys: ${await position.textContent()}`);
      same((await stepper.locator('[aria-current="step"]').allTextContents()).length, 1,
        `${design}: the current step marked`);
    }
    // The copy, made before the cinnamon is switched off: one that names
    // the original's chain is switched off with it; a copy of its own keeps
    // its cinnamon, a dollar more.
    for (const [design, [cost, text, shared]] of Object.entries(copies)) {
      const original = Number(text.match(/The original: .*, \$(\d+)\.$/)?.[1]);
      same(cost, `$${original + (shared ? 0 : 1)}`,
        `${design}: the copy's cost against the original's $${original}`);
    }
    const stepper = page.getByRole("group", { name: "brewstack's calls, one step at a time" });
    // Its asking's third step, after its building's twelve.
    await stepper.press("End");
    for (let i = 0; i < 5; i += 1) await stepper.press("ArrowLeft");
    same(await stepper.locator(".views-position").textContent(),
      "Step 15 of 20 (asking it): Espresso::getDescription() on #3 Espresso " +
      'returns "Shot of espresso".', "brewstack's asking's third step");
    await stepper.press("ArrowLeft");
    same(await stepper.locator(".views-frames > li").allTextContents(),
      ["CinnamonDecorator::getDescription()", "Espresso::getDescription()"],
      "brewstack's frames open at its asking's second step");
    // Disclosures closed on one drink, another drink, Back, and opened:
    // they show the drink gone back to, drawn.
    await page.evaluate(() => {
      for (const views of document.querySelectorAll("[data-views] details")) {
        views.open = false;
      }
    });
    await control(page, "Order 4").click();
    await settled(page, ORDERS[3]);
    await page.goBack();
    await settled(page, steps);
    await openViews(page);
    await settled(page, steps);
    for (const design of DESIGNS) {
      const views = page.locator(`[data-views="${design}"]`);
      const shownNow = await views.evaluate((host) => [".views-stepper",
        ".views-types", ".views-memory figcaption"].map((part) =>
        host.querySelector(part).textContent.slice(0, 40)));
      check(!shownNow.some((text) => /^(Recording|Listing|Drawing)…/.test(text)),
        `${design}: opened after Back, its views still show ${shownNow}`);
    }
  },

  // From file://, as the page says it works: its modules carry their
  // WebAssembly inside, and the address keeps the drink there too.
  async file(page) {
    await settled(page, ORDERS[4]);
    await checkDrink(page, ORDERS[4], "Order 5 from its address, from file://");
    await control(page, "Order 6").click();
    await settled(page, ORDERS[5]);
    await checkDrink(page, ORDERS[5], "Order 6 from file://");
    await page.goBack();
    await settled(page, ORDERS[4]);
    same(new URL(page.url()).hash, `#${ORDERS[4]}`, "back, from file://");
  },

  // The drink in the address: opened from it, kept on reload, one history
  // entry per drink answered; a fragment that names no drink refused.
  async address(page) {
    const steps = "decaf,milk,milk";
    await settled(page, steps);
    await checkDrink(page, steps, "opened from its address");
    await loadedAll(page);
    await page.reload();
    await settled(page, steps);
    await checkDrink(page, steps, "reloaded");
    const entries = await page.evaluate(() => history.length);
    await control(page, "Order 6").click();
    await settled(page, ORDERS[5]);
    await control(page, "Order 2").click();
    await settled(page, ORDERS[1]);
    await page.evaluate((names) => {
      const buttons = Object.fromEntries([...document.querySelectorAll(
        "button")].map((button) => [button.textContent, button]));
      for (const name of names) buttons[name].click();
    }, ["Espresso", "Milk", "Milk", "Cinnamon"]);
    await settled(page, "espresso,milk,milk,cinnamon");
    same(await page.evaluate(() => history.length) - entries, 3,
      "history entries for two orders and a burst of clicks");
    same(new URL(page.url()).hash, "#espresso,milk,milk,cinnamon", "the address");
    for (const [move, wanted] of [["goBack", ORDERS[1]], ["goBack", ORDERS[5]],
      ["goForward", ORDERS[1]], ["goBack", ORDERS[5]], ["goBack", steps]]) {
      await page[move]();
      await settled(page, wanted);
      await checkDrink(page, wanted, `${move} to ${wanted}`);
    }
    for (const [fragment, read] of BAD_ADDRESSES) {
      await page.goto(`${page.url().split("#")[0]}#${fragment}`);
      await settled(page, "");
      const said = await page.locator("#drink").textContent();
      const why = read === null ? "it is not text" : JSON.parse(answers.read(read)).why;
      check(said.startsWith(`The address names no drink: ${why}.`),
        `#${fragment.slice(0, 30)}: ${said}`);
      await checkControls(page, "", `#${fragment.slice(0, 30)}`);
    }
    // Caramel is on the menu: a shipped design without it says so, its why
    // its kit's; the control offers it only where a shipped design makes it
    // (its README's steps followed in this build).
    await page.goto(`${page.url().split("#")[0]}#espresso,milk,caramel`);
    await settled(page, "espresso,milk,caramel");
    let making = 0;
    for (const design of DESIGNS) {
      const { why } = await shown(page, design);
      const answer = JSON.parse(answers.answer(design, "espresso,milk,caramel"));
      same(why, answer.why ?? null, `${design}: espresso,milk,caramel`);
      if (answer.made) making += 1;
      else check(/no caramel/.test(why), `${design} refuses caramel: ${why}`);
    }
    same(await control(page, "Caramel").count(), making ? 1 : 0,
      `a Caramel button, with ${making} shipped designs that make caramel`);
    // Opened at a link within the page: no drink, and all of it loaded.
    await page.goto(`${page.url().split("#")[0]}#brewstack-heading`);
    await page.reload();
    await settled(page, "");
    check((await page.locator("#drink").textContent()).startsWith("No drink yet"),
      "opened at #brewstack-heading: the drink's words");
    await loadedAll(page);
    same(new URL(page.url()).hash, "#brewstack-heading", "opened at #brewstack-heading: the address");
    // Links within the page: each scrolls to what it names, and the drink,
    // its answers and its words stay as they were.
    for (const [steps, link] of IN_PAGE_LINKS) {
      await page.goto(`${page.url().split("#")[0]}#${steps}`);
      await settled(page, steps);
      const before = await page.locator("#drink").textContent();
      await page.locator(link).first().click();
      const target = new URL(page.url()).hash;
      await page.waitForFunction((id) => {
        const top = document.getElementById(id)?.getBoundingClientRect().top;
        return top !== undefined && top >= -1 && top < innerHeight;
      }, decodeURIComponent(target.slice(1)), { timeout: 5000 })
        .catch(() => failures.push(`${link} on ${steps}: ${target} not scrolled to`));
      await settled(page, steps);
      same(await page.locator("#drink").textContent(), before,
        `${link} on ${steps}: the drink's words`);
      await checkDrink(page, steps, `${link} on ${steps}`);
    }
  },

  // The repeat control: the last condiment again, as many times as asked,
  // up to the limit; and the focus kept where a pressed button disables
  // itself.
  async repeat(page) {
    await control(page, "Espresso").click();
    await settled(page, "espresso");
    await checkControls(page, "espresso", "no condiment yet");
    await control(page, "Milk").click();
    await page.getByLabel("Times").fill("24");
    await control(page, "Repeat the last condiment").click();
    await settled(page, `espresso${",milk".repeat(25)}`);
    await checkDrink(page, `espresso${",milk".repeat(25)}`, "milk, then 24 more");
    const limit = answers.maxLayers();
    // Times out of range: nothing repeated, and the reason said beside it.
    for (const [times, reason] of BAD_TIMES) {
      await page.getByLabel("Times").fill(times);
      await control(page, "Repeat the last condiment").click();
      await settled(page, `espresso${",milk".repeat(25)}`);
      same(await page.locator("#repeat-why").textContent(),
        `Nothing repeated: Times takes a whole number from 1 to ${limit - 25}, ` +
        `and ${reason}.`, `Times ${JSON.stringify(times)}`);
    }
    await page.getByLabel("Times").fill("5000");
    await control(page, "Repeat the last condiment").click();
    await settled(page, `espresso${",milk".repeat(limit)}`, 120000);
    same(await page.locator("#drink").textContent(),
      `Espresso, then milk ×${limit} (${limit} layers)`, "repeated to the limit");
    same(await page.locator("#repeat-why").textContent(),
      `Repeated ${limit - 25} times, not 5000: a drink has at most ${limit} ` +
      "layers, and this one has reached it.", "Times past the limit");
    const focused = () => page.evaluate(() => {
      const at = document.activeElement;
      return at === document.body ? "the body" : `${at.textContent}${at.disabled ? " (disabled)" : ""}`;
    });
    same(await focused(), "Espresso", "the focus after Repeat disabled itself");
    await page.keyboard.press("Enter");
    await settled(page, "espresso");
    await checkDrink(page, "espresso", "a new espresso after the limit");
    same(await page.locator("#repeat-why").textContent(), "",
      "the reason gone with the next drink");
    await control(page, "Cinnamon").click();
    await settled(page, "espresso,cinnamon");
    await control(page, "Switch cinnamon off").focus();
    await page.keyboard.press("Enter");
    await settled(page, "espresso,cinnamon,off");
    // The next control of its group, as Tab would reach it.
    same(await focused(), "Copy the drink", "the focus after Switch cinnamon off");
    await page.getByLabel("Times").fill("2");
    await control(page, "Repeat the last condiment").click();
    await settled(page, "espresso,cinnamon,off,cinnamon,cinnamon");
    await checkDrink(page, "espresso,cinnamon,off,cinnamon,cinnamon",
      "cinnamon repeated after its switch");
    // The last control of its group: the focus goes back to the nearest
    // enabled one before it.
    await control(page, "Copy the drink").focus();
    await page.keyboard.press("Enter");
    await settled(page, "espresso,cinnamon,off,cinnamon,cinnamon,copy");
    same(await focused(), "Switch cinnamon off", "the focus after Copy the drink");
  },

  // For every learner: axe-core finds nothing at either width, for an
  // empty page, the sixth order, a drink a design cannot make and a
  // 30-layer drink; the answers announced; the diagrams named and listed;
  // the controls reached by keyboard alone; a message without JavaScript.
  async access(page) {
    const drinks = [
      ["", async () => {}],
      [ORDERS[5], () => control(page, "Order 6").click()],
      [ORDERS[0], () => control(page, "Order 1").click()],
      [`espresso${",milk".repeat(30)}`, async () => {
        await control(page, "Espresso").click();
        await control(page, "Milk").click();
        await page.getByLabel("Times").fill("29");
        await control(page, "Repeat the last condiment").click();
      }],
    ];
    for (const width of [1400, 390]) {
      await page.setViewportSize({ width, height: 900 });
      await loadedAll(page);
      await page.goto(page.url().split("#")[0]);
      // The views and the lessons open, the lessons run, so that what they
      // show is checked too.
      await openViews(page);
      await runLessons(page);
      for (const [steps, compose] of drinks) {
        await compose();
        await settled(page, steps);
        same(await axeViolations(page), [], `axe at ${width} px, ${steps || "no drink"}`);
      }
    }
    await control(page, "Order 6").click();
    await settled(page, ORDERS[5]);
    // The page's one live region for its answers; each lesson's report has
    // its own status line.
    same(await page.locator(":is([role=status], [aria-live]):not(#lessons *)")
      .count(), 1, "live regions");
    same(await page.locator("#announce").textContent(),
      summary(ORDERS[5], "Espresso, then milk, chocolate syrup, whipped cream"),
      "what the live region says");
    for (const design of DESIGNS) {
      // The calls' diagram: the memory view is another image of the region.
      const figure = region(page, design).locator(".diagram").getByRole("img");
      if (!JSON.parse(answers.answer(design, ORDERS[5])).made) continue;
      check((await figure.getAttribute("aria-label"))?.startsWith(`${design}'s calls`),
        `${design}: the diagram's name`);
      await region(page, design).getByText("The calls, as a list").click();
      check(await region(page, design).locator(".call-list li").first().isVisible(),
        `${design}: the calls as a list`);
    }
    // Keyboard alone: Tab from the top reaches the controls in order.
    await loadedAll(page);
    await page.goto(page.url().split("#")[0]);
    await settled(page, "");
    const reached = [];
    for (let i = 0; i < 20 && !reached.includes("Order 6"); i += 1) {
      await page.keyboard.press("Tab");
      reached.push(await page.evaluate(() => document.activeElement.textContent));
    }
    same(reached.slice(0, 2), ["Espresso", "Decaf"], "the first controls by Tab");
    await page.keyboard.press("Enter");
    await settled(page, ORDERS[5]);
    const context = await page.context().browser().newContext({ javaScriptEnabled: false });
    const bare = await context.newPage();
    await bare.goto(page.url());
    check((await bare.locator("main").textContent()).includes("This page needs JavaScript"),
      "the message without JavaScript");
    await context.close();
  },

  // At a glance: the table right under the controls, on the first screen;
  // its columns and the regions those of the module's designs, in their
  // READMEs' words; diagrams never shrunk, their boxes focusable; nothing
  // empty before a drink; at 390 px, every answer in its box.
  async layout(page) {
    await page.setViewportSize({ width: 1400, height: 900 });
    await settled(page, "");
    await page.evaluate(async () => {
      await window.brew.loaded;
    });
    // The notes' figures, against what the module does: the most layers a
    // drink may have, and the most condiments of the drinks brewtype holds.
    const notes = await page.evaluate(() => ["limit", "brewtype-holds"].map((id) =>
      document.getElementById(id).textContent));
    const most = Number(notes[0].match(/at most (\d+) layers/)?.[1]);
    same([JSON.parse(answers.read(`espresso${",milk".repeat(most)}`)).made,
      JSON.parse(answers.read(`espresso${",milk".repeat(most + 1)}`)).made],
    [true, false], `the limit of ${most} layers: a drink of as many, and one more`);
    if (DESIGNS.includes("brewtype")) {
      const condiments = Number(notes[1].match(/up to (\d+) condiments/)?.[1]);
      same([condiments, condiments + 1].map((count) => JSON.parse(answers.answer(
        "brewtype", `espresso${",milk".repeat(count)}`)).made), [true, false],
      `brewtype's note, drinks of up to ${condiments} condiments: one of as many, and one more`);
    }
    // The designs' disclosures of a drink; the lessons' stand without one.
    same(await page.locator("figure:visible, figcaption:visible, " +
      ".designs details:visible").count(), 0,
    "figures or disclosures shown before a drink");
    same(await page.locator("#compare thead th").allTextContents(),
      SERVED.map(({ design, title }) => `${design}${title}`), "the table's columns");
    same(await page.locator(".designs > section").evaluateAll((sections) =>
      sections.map((section) => section.id)), DESIGNS, "the regions");
    for (const { design, title, about } of SERVED) {
      const readme = plain(readFileSync(join(root, design, "README.md"), "utf8"));
      const words = await region(page, design).locator(".tagline, .about").allTextContents();
      same(words, [title, plain(about)], `${design}: its words`);
      check(readme.includes(plain(about)) && readme.includes(`${design}: ${title}`),
        `${design}: its words are not its README's`);
    }
    await control(page, "Order 6").click();
    await settled(page, ORDERS[5]);
    const bottom = await page.locator("#compare-box").evaluate((box) =>
      box.getBoundingClientRect().bottom + window.scrollY);
    check(bottom <= 900, `the table ends at ${bottom} px of a 900 px screen`);
    for (const design of DESIGNS) {
      const sizes = await region(page, design).locator(".diagram").evaluate((box) => {
        const svg = box.querySelector("svg");
        if (!svg) return null;
        const scale = svg.getBoundingClientRect().width / svg.viewBox.baseVal.width;
        return {
          smallest: Math.min(...[...svg.querySelectorAll("text")].map((text) =>
            parseFloat(getComputedStyle(text).fontSize) * scale)),
          focusable: box.tabIndex === 0,
          cued: box.scrollWidth > box.clientWidth
            ? !box.previousElementSibling.hidden : true,
        };
      });
      if (sizes === null) continue;
      check(sizes.smallest >= 13, `${design}: a label of ${sizes.smallest} px`);
      same([sizes.focusable, sizes.cued], [true, true],
        `${design}: the diagram's box focusable, and its scrolling cued`);
    }
    for (const [steps, expected] of DIAGRAMS) {
      await page.goto(`${page.url().split("#")[0]}#${steps}`);
      await settled(page, steps);
      for (const [design, [participants, arrows]] of Object.entries(expected)) {
        if (!DESIGNS.includes(design)) continue;
        const got = await shown(page, design);
        same([got.shortParticipants, got.arrows], [participants, arrows],
          `${steps}, ${design}: the diagram`);
      }
    }
    const brewtype = await shown(page, "brewtype");
    check(brewtype.participants.includes(
      "WhippedCreamDecorator<ChocolateSyrupDecorator<MilkDecorator<Espresso>>>"),
    `brewtype's whole types as titles: ${brewtype.participants}`);
    // At 390 px, every design's answer in the box, each named, with no
    // sideways scrolling, for drinks short, long, and one a design refuses.
    await page.setViewportSize({ width: 390, height: 844 });
    for (const steps of [ORDERS[5], "espresso,milk,whip", `espresso${",milk".repeat(20)}`]) {
      await page.goto(`${page.url().split("#")[0]}#${steps}`);
      await settled(page, steps);
      const narrow = await page.locator("#compare-box").evaluate((box) => {
        const edges = box.getBoundingClientRect();
        return {
          scrolls: box.scrollWidth > box.clientWidth + 1,
          inView: edges.left >= 0 && edges.right <= innerWidth,
          // Each answer on the box's whole width, not a squeezed column.
          squeezed: [...box.querySelectorAll("tbody td")].filter((td) =>
            td.getBoundingClientRect().width < edges.width * 0.8).length,
          cued: !document.getElementById("compare-cue").hidden,
          outside: [...box.querySelectorAll("td, th")].filter((cell) => {
            const at = cell.getBoundingClientRect();
            return at.width > 0 && (at.left < edges.left - 1 || at.right > edges.right + 1);
          }).length,
          unnamed: [...box.querySelectorAll("tbody td")].filter((td) =>
            !getComputedStyle(td, "::before").content.includes(td.dataset.design)).length,
        };
      });
      same(narrow, { scrolls: false, inView: true, squeezed: 0, cued: false,
        outside: 0, unnamed: 0 },
        `at 390 px, ${steps.slice(0, 40)}: every answer in the box, named`);
    }
  },

  // The answering module alone before the first answer: Mermaid and the
  // recording module held back until it is shown, the diagrams drawn once
  // they come.
  async first(page) {
    const held = page.held;
    await page.waitForFunction(() =>
      document.getElementById("drink").dataset.steps === "espresso,milk");
    same(await page.evaluate(() => typeof window.mermaid), "undefined",
      "Mermaid, before the first answer");
    // Each script the page added, with the drink answered when it did.
    const added = await page.evaluate(() => window.scriptsAdded);
    same(added.filter(([, steps]) => steps !== "espresso,milk").map(([src]) => src),
      ["brew_answers.js", "page.js"], "the scripts added before the first answer");
    check(["mermaid.min.js", "brew_calls.js"].every((src) =>
      added.some(([script]) => script === src)), `the scripts added: ${added}`);
    check(await page.locator('[data-field="cost"]').first().isVisible(),
      "the first answer shown while the rest waits");
    await page.waitForFunction(() => document.querySelectorAll(
      'script[src="brew_calls.js"], script[src="mermaid.min.js"]').length === 2);
    held.release();
    await settled(page, "espresso,milk");
    await checkDrink(page, "espresso,milk", "once the rest has loaded");
    // The note's account of what loads before the first answer: the
    // scripts it names are those the page added before it.
    await page.evaluate(async () => {
      await window.brew.loaded;
    });
    const loads = (await page.locator("#sizes").textContent())
      .match(/before its first answer the page loads (.*?): /)?.[1].split(", ") ?? [];
    same(loads.filter((file) => file.endsWith(".js")),
      added.filter(([, steps]) => steps !== "espresso,milk").map(([src]) => src),
      "the scripts the note says load before the first answer");
  },

  // Sequences of drinks, each checked whole after each; the page's words,
  // its ratios' arithmetic from given samples.
  async sequences(page) {
    for (const [what, drinks] of SEQUENCES) {
      for (const steps of drinks) {
        await compose(page, steps);
        await checkDrink(page, steps, `${what}: ${steps.slice(0, 40)}`);
      }
    }
    for (const [steps, words] of DRINK_WORDS) {
      await compose(page, steps);
      same(await page.locator("#drink").textContent(), words, `${steps} in words`);
    }
    // a: 1, 2 and 3 ms a question; b: 2, 2 and 3; so b's ratios 2, 1, 1.
    const ratios = timeRatios({
      a: [{ ms: 10, repetitions: 10 }, { ms: 20, repetitions: 10 }, { ms: 30, repetitions: 10 }],
      b: [{ ms: 40, repetitions: 20 }, { ms: 10, repetitions: 5 }, { ms: 90, repetitions: 30 }],
    }, "a");
    same(ratios, { a: { median: 1, low: 1, high: 1 }, b: { median: 1, low: 1, high: 1.5 } },
      "the ratios of given samples");
  },
};

// How each case opens the page: with a drink in its address, or with the
// modules that load after the first answer held back.
const OPENING = {
  details: { hash: "#espresso,cinnamon,copy,off" },
  file: { hash: `#${ORDERS[4]}` },
  address: { hash: "#decaf,milk,milk" },
  first: { hash: "#espresso,milk", waitUntil: "commit" },
};

if (!(name in CASES)) {
  console.error(`no case ${name}: one of ${Object.keys(CASES).join(", ")}`);
  process.exit(2);
}
const held = { waiting: [], released: false };
held.release = () => {
  held.released = true;
  for (const resume of held.waiting) resume();
};
const prepare = name !== "first" ? null : async (page) => {
  await page.route(/\/(mermaid\.min|brew_calls)\.js$/, async (route) => {
    if (!held.released) await new Promise((resume) => held.waiting.push(resume));
    await route.continue();
  });
  await page.addInitScript(() => {
    window.scriptsAdded = [];
    new MutationObserver((records) => {
      for (const node of records.flatMap((record) => [...record.addedNodes])) {
        if (node.tagName === "SCRIPT" && node.getAttribute("src")) {
          window.scriptsAdded.push([node.getAttribute("src"),
            document.getElementById("drink")?.dataset.steps ?? null]);
        }
      }
    }).observe(document, { childList: true, subtree: true });
  });
};
const opened = await openSite({ site, chromiumPath, python,
  file: name === "file" || from === "file", prepare, ...OPENING[name] });
try {
  opened.page.held = held;
  await CASES[name](opened.page);
} catch (error) {
  failures.push(`stopped: ${error.stack}`);
} finally {
  same(opened.problems, [], "what the page logged");
  await opened.close();
}
for (const failure of failures) console.log(`FAIL ${failure}`);
console.log(`browser.${which}: ${failures.length} failed`);
process.exit(failures.length ? 1 : 0);
