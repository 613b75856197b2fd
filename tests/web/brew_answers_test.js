// Tests of the page's answering module (brew_answers.js, the path given as
// the first argument): each design's answer for the menu's seven orders and
// for drinks off it is the one its kit gives, answering alone (tests/kits;
// kits.json, the third argument, names each design's), word for word: its
// description or why it makes none, its cost, its note, its copy, and each
// object's type and where it lives. What each design answers is checked
// against the design itself, from its own tests folder
// (tests/DESIGN/kit_answers.json); here, what the page adds.
//
// Allocations are the standard library's and the pointer size's, so they
// are checked by rule: what building a drink allocated is the heap's
// blocks the memory view shows, each named by the kit, and every answer's
// text is allocated as it is asked for, wasm32 libc++'s std::string keeping
// no more than 10 characters in itself.
"use strict";
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const { readFileSync } = require("node:fs");
const { test } = require("node:test");

const modulePath = process.argv[2];
const kitPaths = JSON.parse(readFileSync(process.argv[4], "utf8"));
const loading = require(modulePath)();
// The designs the module serves.
const served = loading.then((module) =>
  JSON.parse(module.designs()).map(({ design }) => design));

// The drinks: the menu's seven orders, and drinks off it, each with a turn
// of the steps (milk twice, an order the flags keep none of, a cinnamon
// switched off inside or again, a copy, twelve layers).
const drinks = [
  "decaf", "decaf,whip", "espresso", "espresso,milk", "espresso,milk,chocolate",
  "espresso,milk,chocolate,whip", "espresso,milk,chocolate,whip,cinnamon,off",
  "decaf,milk,milk", "espresso,milk,milk", "espresso,chocolate",
  "espresso,chocolate,milk", "espresso,chocolate,chocolate", "espresso,whip,whip",
  "espresso,cinnamon,cinnamon", "decaf,cinnamon,off", "decaf,cinnamon,milk,off",
  "espresso,cinnamon,off,cinnamon", "espresso,cinnamon,off,cinnamon,milk,off",
  "espresso,cinnamon,copy,off", "espresso,milk,copy,whip", "espresso,copy,milk",
  "espresso,milk,copy", "decaf,cinnamon,milk,copy,off", "decaf,milk,whip,copy,cinnamon",
  "decaf" + ",milk,chocolate,whip,cinnamon".repeat(3),
];

// Each design's kit's answers for `drinks`, by steps: run once, as the
// program of its own that tests/kits builds.
const kits = new Map();
function kitAnswers(design) {
  if (!kits.has(design)) {
    assert.ok(kitPaths[design], `${design}: served, but no kit answers alone`);
    const lines = execFileSync(process.execPath, [kitPaths[design], ...drinks],
      { encoding: "utf8", maxBuffer: 1 << 26 }).trim().split("\n");
    kits.set(design, new Map(lines.map((line) => JSON.parse(line))
      .map((answered) => [answered.steps, answered])));
  }
  return kits.get(design);
}

// The objects' types and where each lives, in order.
const placed = (found) => found.objects === null ? null :
  found.objects.map((object) => `${object.type} (${object.where}${
    object.holds ? `: ${object.holds}` : ""})`);

for (const steps of drinks) {
  test(steps, async () => {
    const module = await loading;
    for (const design of await served) {
      const kit = kitAnswers(design).get(steps);
      const answer = JSON.parse(module.answer(design, steps));
      if (!kit.answer.made) {
        assert.deepEqual(answer, kit.answer, design);
        assert.equal(module.ask(design, steps, 3), -1, design);
        continue;
      }
      const { build, ask, ...said } = answer;
      const { build: kitBuild, ask: kitAsk, ...kitSaid } = kit.answer;
      assert.deepEqual(said, kitSaid, `${design}: its kit's answer`);
      assert.equal(module.ask(design, steps, 3), 3 * (said.description.length + said.cost),
                   `${design}: the checksum of three askings`);
      // Asking allocates the text as it grows: once at least, never more
      // often than a layer is asked for its text, in bytes of at least its
      // length.
      const layers = JSON.parse(module.read(steps)).layers;
      assert.ok(ask.count >= 1 && ask.count <= layers + 1, `${design}: ${ask.count} to ask`);
      assert.ok(ask.bytes > said.description.length, `${design}: ${ask.bytes} bytes to ask`);
      // Building allocated the heap's blocks, each named by the kit.
      const found = JSON.parse(module.objects(design, steps));
      assert.deepEqual(placed(found), placed(kit.objects), `${design}: its objects`);
      if (found.objects !== null) {
        const heap = found.objects.filter((object) => object.where === "heap");
        assert.deepEqual(build, { count: heap.length,
          bytes: heap.reduce((sum, object) => sum + object.size, 0) }, `${design}: building`);
      }
    }
  });
}

test("steps that make no drink are refused by every design", async () => {
  const module = await loading;
  const refusals = [
    ["", /step 1 .* not a base/],
    ["milk", /step 1 \("milk"\) is not a base/],
    ["Espresso", /step 1 .* not a base/],
    ["espresso,bogus", /step 2 \("bogus"\) is none of .*cinnamon, caramel, off/],
    ["espresso,Caramel", /step 2 \("Caramel"\) is none of/],
    ["caramel", /step 1 \("caramel"\) is not a base/],
    ["espresso,,milk", /step 2 \(""\) is none of/],
    ["espresso,milk,", /step 3 \(""\) is none of/],
    ["espresso,milk,decaf", /step 3 .* is a base/],
    ["espresso,off", /there is none yet/],
    ["espresso,cinnamon,off,off", /step 4 .* the latest is off already/],
    ["espresso,cinnamon,milk,off,off", /step 5 .* the latest is off already/],
    ["copy", /step 1 \("copy"\) is not a base/],
    ["espresso,copy,milk,copy", /step 4 \("copy"\) copies the drink again/],
    ["espresso" + ",milk".repeat(1001), /more than 1000 layers/],
  ];
  for (const [steps, why] of refusals) {
    assert.deepEqual(JSON.parse(module.read(steps)).made, false, steps.slice(0, 30));
    assert.match(JSON.parse(module.read(steps)).why, why, steps.slice(0, 30));
    for (const design of await served) {
      const answer = JSON.parse(module.answer(design, steps));
      assert.equal(answer.made, false, `${design}: ${steps.slice(0, 30)}`);
      assert.match(answer.why, why, `${design}: ${steps.slice(0, 30)}`);
    }
  }
  assert.match(JSON.parse(module.answer("brewpot", "espresso")).why, /no design is named "brewpot"/);
});

// Caramel is on the menu, and a shipped design without it says so in its
// own words, naming the condiment; one whose README's steps were followed
// makes it at the README's price, a dollar.
test("caramel is read, and each shipped design refuses it or makes it", async () => {
  const module = await loading;
  for (const steps of ["espresso,caramel", "espresso,milk,caramel",
    "espresso,caramel,milk"]) {
    for (const design of await served) {
      const answer = JSON.parse(module.answer(design, steps));
      if (answer.made) {
        const without = JSON.parse(module.answer(design,
          steps.replace(",caramel", "")));
        assert.equal(answer.cost, without.cost + 1, `${design}: ${steps}`);
        assert.match(answer.description, /caramel/, `${design}: ${steps}`);
      } else {
        assert.match(answer.why, /no caramel/, `${design}: ${steps}`);
      }
    }
  }
  assert.equal(JSON.parse(module.read("espresso,cinnamon,caramel,off")).made, true);
});

test("the steps read: a drink's layers, its switches not among them", async () => {
  const module = await loading;
  const layers = (steps) => JSON.parse(module.read(steps)).layers;
  assert.equal(layers("decaf"), 0);
  assert.equal(layers("espresso,milk,milk"), 2);
  assert.equal(layers("espresso,cinnamon,off,cinnamon"), 2);
  assert.equal(layers("decaf,caramel,milk,caramel"), 3);
  assert.equal(layers("espresso" + ",whip".repeat(1000)), 1000);
});

test("the designs served, each with its README's words", async () => {
  const module = await loading;
  const designs = JSON.parse(module.designs());
  assert.ok(designs.length > 0);
  for (const { design, title, about } of designs) {
    assert.match(design, /^[a-z]\w*$/);
    assert.ok(title.length > 0 && !title.includes("\n"), `${design}: ${title}`);
    assert.ok(about.length > 40 && !about.includes("\n"), `${design}: ${about}`);
  }
});

test("a drink of the most layers accepted is answered", async () => {
  const module = await loading;
  assert.equal(module.maxLayers(), 1000);
  const steps = "espresso" + ",milk,cinnamon".repeat(500) + ",off";
  for (const design of ["brewstack", "brewvalue"]) {
    const answer = JSON.parse(module.answer(design, steps));
    assert.equal(answer.cost, 3 + 500 * 3 - 1, design);
    assert.equal(answer.description.length, 16 + 500 * (11 + 22) - 22, design);
    assert.equal(answer.build.count, design === "brewstack" ? 1002 : 1001, design);
  }
});

test("brewtype holds every drink of up to four condiments", async () => {
  const module = await loading;
  const holds = JSON.parse(module.brewtypeHolds());
  assert.equal(holds.maxCondiments, 4);
  // Of each condiment it makes: four, or five once caramel is added.
  const kinds = ["milk", "chocolate", "whip", "cinnamon", "caramel"].filter((c) =>
    JSON.parse(module.answer("brewtype", `espresso,${c}`)).made).length;
  const types = 2 * (1 + kinds + kinds ** 2 + kinds ** 3 + kinds ** 4);
  assert.equal(holds.types, types);
  // The last of them, and one over.
  const four = JSON.parse(module.answer("brewtype", "decaf,cinnamon,cinnamon,cinnamon,cinnamon"));
  assert.equal(four.cost, 6);
  const said = (count) => "brewtype's drinks are types, fixed when they are " +
    `compiled, and this build holds every drink of up to 4 condiments (${types} ` +
    `types); this one has ${count}`;
  for (const count of [5, 12]) {
    const over = JSON.parse(module.answer("brewtype", "decaf" + ",milk".repeat(count)));
    assert.equal(over.why, said(count));
  }
});

// ---- The objects of a drink ------------------------------------------------

function objectsOf(module, design, steps) {
  const found = JSON.parse(module.objects(design, steps));
  assert.equal(found.made, true, `${design}: ${found.why}`);
  assert.ok(Array.isArray(found.objects), `${design}: ${found.why}`);
  return found;
}

// The objects reached from the stack object that holds `holds`, each
// followed by the one object it points to: their types, with sizes, in
// order. An object pointing to two is a failure.
function chainFrom(found, holds) {
  let at = found.objects.findIndex((object) => object.holds === holds);
  assert.ok(at >= 0, `no stack object holds ${holds}`);
  const chain = [];
  const seen = new Set();
  while (at !== undefined && !seen.has(at)) {
    seen.add(at);
    const object = found.objects[at];
    chain.push(`${object.type} ${object.size}`);
    const out = found.pointers.filter((pointer) => pointer.from === at);
    assert.ok(out.length <= 1, `${object.type} points to ${out.length} objects`);
    at = out.length ? out[0].to : undefined;
  }
  return { chain, seen };
}

// brewswitch's one object's size, as the module records it.
const flaggedSize = (module) => JSON.parse(module.objects("brewswitch", "espresso"))
  .objects.find((object) => object.type === "FlaggedEspresso").size;

// Each design's chain for a base and its condiments: the types from the
// object that holds the drink inwards, with their bytes in wasm32.
const BREWSTACK = { milk: "MilkDecorator 20", chocolate: "ChocolateSyrupDecorator 20",
  whip: "WhippedCreamDecorator 20", cinnamon: "CinnamonDecorator 24" };
const BASES = { espresso: "Espresso", decaf: "Decaf" };
const MODELS = { espresso: "Espresso", decaf: "Decaf", milk: "MilkDecorator",
  chocolate: "ChocolateSyrupDecorator", whip: "WhippedCreamDecorator",
  cinnamon: "CinnamonDecorator" };
const MODEL_SIZES = { espresso: 8, decaf: 8, cinnamon: 12 };
const chains = {
  brewstack: (base, layers) => ["IBeverage* 4", ...layers.reverse().map((l) => BREWSTACK[l]),
    `${BASES[base]} 16`, `the text of ${BASES[base]}'s description 32`],
  brewvalue: (base, layers) => ["brewvalue::Drink 4",
    ...[...layers.reverse(), base].map((l) =>
      `brewvalue::Drink::Model<brewvalue::${MODELS[l]}> ${MODEL_SIZES[l] || 16}`)],
  brewswitch: (base, layers, module) => ["std::unique_ptr<FlaggedEspresso> 4",
    `FlaggedEspresso ${flaggedSize(module)}`],
};

test("each object of a drink, and each pointer between them", async () => {
  const module = await loading;
  const twelve = "decaf" + ",milk,chocolate,whip,cinnamon".repeat(3);
  for (const steps of ["espresso", "espresso,milk", "espresso,milk,chocolate",
    "espresso,milk,chocolate,whip", "decaf,milk,milk", twelve]) {
    const [base, ...layers] = steps.split(",");
    for (const [design, expected] of Object.entries(chains)) {
      const answer = JSON.parse(module.answer(design, steps));
      if (!answer.made) continue;
      const found = objectsOf(module, design, steps);
      const { chain, seen } = chainFrom(found, "the drink");
      assert.deepEqual(chain, expected(base, [...layers], module), `${design}: ${steps}`);
      // Every object is in the chain, and the heap holds what building it
      // allocated: no block left out, none made up, each of its size.
      assert.equal(seen.size, found.objects.length, `${design}: ${steps}`);
      const heap = found.objects.filter((object) => object.where === "heap");
      assert.deepEqual({ count: heap.length, bytes: heap.reduce((sum, o) => sum + o.size, 0) },
                       answer.build, `${design}: ${steps}`);
      assert.deepEqual(heap.map((o) => o.offset).sort((a, b) => a - b)[0], 0);
      assert.equal(new Set(heap.map((o) => o.offset)).size, heap.length);
      for (const object of found.objects) {
        assert.equal("offset" in object, object.where === "heap", `${design}: ${object.type}`);
      }
    }
    // brewtype: one object on the stack, of the drink's type, and nothing
    // on the heap (its size is the compiler's, checked with the calls
    // module's types).
    if (layers.length <= 4) {
      const found = objectsOf(module, "brewtype", steps);
      assert.equal(found.objects.length, 1);
      assert.equal(found.objects[0].where, "stack");
      assert.equal(found.objects[0].holds, "the drink");
      assert.deepEqual(found.pointers, []);
    }
  }
  // Each wrapper points, at +16, to the start of the beverage inside it;
  // the base, at +4, to the start of its text.
  const order6 = objectsOf(module, "brewstack", "espresso,milk,chocolate,whip");
  for (const pointer of order6.pointers.filter((p) => p.from > 0)) {
    const from = order6.objects[pointer.from].type;
    assert.deepEqual([pointer.at, pointer.into], [from === "Espresso" ? 4 : 16, 0], from);
  }
});

test("a copy in memory: one chain with two names, or two values", async () => {
  const module = await loading;
  const steps = "espresso,cinnamon,copy,off";
  const stack = objectsOf(module, "brewstack", steps);
  const heapOf = (seen) => [...seen].filter((at) => stack.objects[at].where === "heap");
  assert.deepEqual(heapOf(chainFrom(stack, "the copy").seen), heapOf(chainFrom(stack, "the drink").seen));
  assert.deepEqual(chainFrom(stack, "the copy").chain, ["IBeverage* 4", "CinnamonDecorator 24",
    "Espresso 16", "the text of Espresso's description 32"]);
  assert.equal(stack.objects.length, 5);
  const value = objectsOf(module, "brewvalue", steps);
  const original = chainFrom(value, "the drink");
  const copy = chainFrom(value, "the copy");
  assert.deepEqual(original.chain, ["brewvalue::Drink 4",
    "brewvalue::Drink::Model<brewvalue::CinnamonDecorator> 12",
    "brewvalue::Drink::Model<brewvalue::Espresso> 8"]);
  assert.deepEqual(copy.chain.slice(1), ["brewvalue::Drink::Model<brewvalue::Espresso> 8"]);
  assert.match(copy.chain[0], /^brewvalue::CinnamonDecorator \d+$/);
  assert.equal([...original.seen].filter((at) => copy.seen.has(at)).length, 0,
               "the copy shares nothing with the original");
  assert.equal(original.seen.size + copy.seen.size, value.objects.length);
  // A copy of a whole Drink: each clone named for its own model.
  const whole = objectsOf(module, "brewvalue", "decaf,milk,whip,copy,cinnamon");
  assert.deepEqual(chainFrom(whole, "the copy").chain, ["brewvalue::Drink 4",
    "brewvalue::Drink::Model<brewvalue::WhippedCreamDecorator> 16",
    "brewvalue::Drink::Model<brewvalue::MilkDecorator> 16",
    "brewvalue::Drink::Model<brewvalue::Decaf> 8"]);
  const type = objectsOf(module, "brewtype", steps);
  assert.deepEqual(type.objects.map((o) => [o.holds, o.type]), [
    ["the drink", "brewtype::CinnamonDecorator<brewtype::Espresso>"],
    ["the copy", "brewtype::CinnamonDecorator<brewtype::Espresso>"]]);
  const switched = objectsOf(module, "brewswitch", "espresso,milk,copy");
  assert.equal(chainFrom(switched, "the copy").chain.length, 2);
  assert.equal(chainFrom(switched, "the drink").seen.size + chainFrom(switched, "the copy").seen.size, 4);
});

test("objects of a drink not made say why", async () => {
  assert.match(JSON.parse((await loading).objects("brewstack", "espresso")).note,
               /left out: the serving code's vector/);
  const module = await loading;
  assert.match(JSON.parse(module.objects("brewswitch", "decaf")).why, /it has no decaf/);
  assert.match(JSON.parse(module.objects("brewpot", "espresso")).why, /no design is named/);
});
