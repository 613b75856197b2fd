// Tests of the page's answering module (brew_answers.js, the path given as
// the argument): each design's answer for the menu's seven orders and for
// drinks off it, as the designs' native unit tests expect them, with what
// building and asking each drink allocated.
//
// The allocations are wasm32 libc++'s: a std::string keeps up to 10
// characters in itself (native libc++ 22, libstdc++ 15), and a longer one
// takes a block of its capacity + 1 bytes, rounded up to 16, at least twice
// the old when it grows. So every description here allocates: its base text
// first ("Shot of espresso" in 32 bytes), then whenever an append outgrows
// the block. Building: brewstack allocates each object, a base 16 bytes
// (vtable pointer and text) plus its text, a wrapper 20 (and a pointer), a
// cinnamon 24 (and its switch); brewvalue one erased recipe per layer, 8
// bytes for a base, 16 for a condiment, 12 for a cinnamon; brewswitch its
// one FlaggedEspresso, on the heap through make_unique as its program builds
// it, of the size the module records for that object (FLAGGED), since a flag
// that its README's steps add grows it; brewtype nothing.
"use strict";
const assert = require("node:assert/strict");
const { test } = require("node:test");

const modulePath = process.argv[2];
const loading = require(modulePath)();
// The designs the module serves: each needs expectations of its own in
// every table below that lists designs.
const served = loading.then((module) =>
  JSON.parse(module.designs()).map(({ design }) => design));

const order6 = "Shot of espresso, with milk, with chocolate syrup, with whipped cream";
const twelveLayers =
  "Cup of decaf coffee, with milk, with chocolate syrup, with whipped cream, " +
  "with cinnamon powder, with milk, with chocolate syrup, with whipped cream, " +
  "with cinnamon powder, with milk, with chocolate syrup, with whipped cream, " +
  "with cinnamon powder";

// brewswitch's one object, as its build bytes in `drinks`.
const FLAGGED = Symbol("the size of brewswitch's FlaggedEspresso");
const flaggedSize = (module) => JSON.parse(module.objects("brewswitch", "espresso"))
  .objects.find((object) => object.type === "FlaggedEspresso").size;

// Made: [description, cost, build count, build bytes, ask count, ask bytes];
// not made: a fragment of why.
const drinks = [
  {
    steps: "decaf",
    brewstack: ["Cup of decaf coffee", 2, 2, 48, 1, 32],
    brewswitch: "it has no decaf",
    brewvalue: ["Cup of decaf coffee", 2, 1, 8, 1, 32],
    brewtype: ["Cup of decaf coffee", 2, 0, 0, 1, 32],
  },
  {
    steps: "decaf,whip",
    brewstack: ["Cup of decaf coffee, with whipped cream", 3, 3, 68, 2, 96],
    brewswitch: "it has no decaf",
    brewvalue: ["Cup of decaf coffee, with whipped cream", 3, 2, 24, 2, 96],
    brewtype: ["Cup of decaf coffee, with whipped cream", 3, 0, 0, 2, 96],
  },
  {
    steps: "espresso",
    brewstack: ["Shot of espresso", 3, 2, 48, 1, 32],
    brewswitch: ["a shot of espresso", 3, 1, FLAGGED, 1, 32],
    brewvalue: ["Shot of espresso", 3, 1, 8, 1, 32],
    brewtype: ["Shot of espresso", 3, 0, 0, 1, 32],
  },
  {
    steps: "espresso,milk",
    brewstack: ["Shot of espresso, with milk", 5, 3, 68, 1, 32],
    brewswitch: ["a shot of espresso, with milk", 5, 1, FLAGGED, 1, 32],
    brewvalue: ["Shot of espresso, with milk", 5, 2, 24, 1, 32],
    brewtype: ["Shot of espresso, with milk", 5, 0, 0, 1, 32],
  },
  {
    steps: "espresso,milk,chocolate",
    brewstack: ["Shot of espresso, with milk, with chocolate syrup", 6, 4, 88, 2, 96],
    brewswitch: ["a shot of espresso, with milk, with chocolate syrup", 6, 1, FLAGGED, 2, 96],
    brewvalue: ["Shot of espresso, with milk, with chocolate syrup", 6, 3, 40, 2, 96],
    brewtype: ["Shot of espresso, with milk, with chocolate syrup", 6, 0, 0, 2, 96],
  },
  {
    steps: "espresso,milk,chocolate,whip",
    brewstack: [order6, 7, 5, 108, 3, 224],
    brewswitch: "it has no whipped cream",
    brewvalue: [order6, 7, 4, 56, 3, 224],
    brewtype: [order6, 7, 0, 0, 3, 224],
  },
  {
    steps: "espresso,milk,chocolate,whip,cinnamon,off",
    brewstack: [order6, 7, 6, 132, 3, 224],
    brewswitch: "it has no whipped cream",
    brewvalue: [order6, 7, 5, 68, 3, 224],
    brewtype: [order6, 7, 0, 0, 3, 224],
  },
  {
    steps: "decaf,milk,milk",
    brewstack: ["Cup of decaf coffee, with milk, with milk", 6, 4, 88, 2, 96],
    brewswitch: "it has no decaf",
    brewvalue: ["Cup of decaf coffee, with milk, with milk", 6, 3, 40, 2, 96],
    brewtype: ["Cup of decaf coffee, with milk, with milk", 6, 0, 0, 2, 96],
  },
  {
    steps: "espresso,milk,milk",
    brewstack: ["Shot of espresso, with milk, with milk", 7, 4, 88, 2, 96],
    brewswitch: "it cannot add milk twice",
    brewvalue: ["Shot of espresso, with milk, with milk", 7, 3, 40, 2, 96],
    brewtype: ["Shot of espresso, with milk, with milk", 7, 0, 0, 2, 96],
  },
  {
    steps: "espresso,chocolate",
    brewstack: ["Shot of espresso, with chocolate syrup", 4, 3, 68, 2, 96],
    brewswitch: ["a shot of espresso, with chocolate syrup", 4, 1, FLAGGED, 2, 96],
    brewvalue: ["Shot of espresso, with chocolate syrup", 4, 2, 24, 2, 96],
    brewtype: ["Shot of espresso, with chocolate syrup", 4, 0, 0, 2, 96],
  },
  {
    steps: "espresso,chocolate,milk",
    brewstack: ["Shot of espresso, with chocolate syrup, with milk", 6, 4, 88, 2, 96],
    brewswitch: ["a shot of espresso, with milk, with chocolate syrup", 6, 1, FLAGGED, 2, 96],
    brewvalue: ["Shot of espresso, with chocolate syrup, with milk", 6, 3, 40, 2, 96],
    brewtype: ["Shot of espresso, with chocolate syrup, with milk", 6, 0, 0, 2, 96],
  },
  {
    steps: "espresso,chocolate,chocolate",
    brewstack: ["Shot of espresso, with chocolate syrup, with chocolate syrup", 5, 4, 88, 2, 96],
    brewswitch: "it cannot add chocolate syrup twice",
    brewvalue: ["Shot of espresso, with chocolate syrup, with chocolate syrup", 5, 3, 40, 2, 96],
    brewtype: ["Shot of espresso, with chocolate syrup, with chocolate syrup", 5, 0, 0, 2, 96],
  },
  {
    steps: "espresso,whip,whip",
    brewstack: ["Shot of espresso, with whipped cream, with whipped cream", 5, 4, 88, 2, 96],
    brewswitch: "it has no whipped cream",
    brewvalue: ["Shot of espresso, with whipped cream, with whipped cream", 5, 3, 40, 2, 96],
    brewtype: ["Shot of espresso, with whipped cream, with whipped cream", 5, 0, 0, 2, 96],
  },
  {
    steps: "espresso,cinnamon,cinnamon",
    brewstack: ["Shot of espresso, with cinnamon powder, with cinnamon powder", 5, 4, 96, 2, 96],
    brewswitch: "it has no cinnamon powder",
    brewvalue: ["Shot of espresso, with cinnamon powder, with cinnamon powder", 5, 3, 32, 2, 96],
    brewtype: ["Shot of espresso, with cinnamon powder, with cinnamon powder", 5, 0, 0, 2, 96],
  },
  {
    steps: "decaf,cinnamon,off",
    brewstack: ["Cup of decaf coffee", 2, 3, 72, 1, 32],
    brewswitch: "it has no decaf",
    brewvalue: ["Cup of decaf coffee", 2, 2, 20, 1, 32],
    brewtype: ["Cup of decaf coffee", 2, 0, 0, 1, 32],
  },
  {
    // The cinnamon is inside the milk when it is switched off: brewstack's
    // pointer reaches it, the value designs' copies do not.
    steps: "decaf,cinnamon,milk,off",
    brewstack: ["Cup of decaf coffee, with milk", 4, 4, 92, 1, 32],
    brewswitch: "it has no decaf",
    brewvalue: ["Cup of decaf coffee, with cinnamon powder, with milk", 5, 3, 36, 2, 96],
    brewtype: ["Cup of decaf coffee, with cinnamon powder, with milk", 5, 0, 0, 2, 96],
  },
  {
    steps: "espresso,cinnamon,off,cinnamon",
    brewstack: ["Shot of espresso, with cinnamon powder", 4, 4, 96, 2, 96],
    brewswitch: "it has no cinnamon powder",
    brewvalue: ["Shot of espresso, with cinnamon powder", 4, 3, 32, 2, 96],
    brewtype: ["Shot of espresso, with cinnamon powder", 4, 0, 0, 2, 96],
  },
  {
    steps: "decaf" + ",milk,chocolate,whip,cinnamon".repeat(3),
    brewstack: [twelveLayers, 17, 14, 300, 4, 480],
    brewswitch: "it has no decaf",
    brewvalue: [twelveLayers, 17, 13, 188, 4, 480],
    brewtype: "up to 4 condiments",
  },
];

for (const drink of drinks) {
  test(drink.steps, async () => {
    const module = await loading;
    for (const design of await served) {
      const expected = drink[design];
      assert.ok(expected !== undefined, `${design}: served, but this test ` +
        `expects no answer of it for ${drink.steps}: add one to \`drinks\``);
      const answer = JSON.parse(module.answer(design, drink.steps));
      if (typeof expected === "string") {
        assert.equal(answer.made, false, design);
        assert.match(answer.why, new RegExp(expected), design);
        assert.equal(module.ask(design, drink.steps, 3), -1, design);
        continue;
      }
      const [description, cost, buildCount, buildBytes, askCount, askBytes] = expected;
      assert.deepEqual(
        [answer.made, answer.description, answer.cost],
        [true, description, cost], design);
      assert.deepEqual(answer.build, { count: buildCount,
        bytes: buildBytes === FLAGGED ? flaggedSize(module) : buildBytes }, design);
      assert.deepEqual(answer.ask, { count: askCount, bytes: askBytes }, design);
      assert.equal(module.ask(design, drink.steps, 3), 3 * (description.length + cost),
                   `${design}: the checksum of three askings`);
    }
  });
}

// Each design's note on what it did with the steps, word for word: none,
// one `off` step of each kind, and one of both kinds in one drink.
// Each note's words: a cinnamon switched off while still the outermost
// layer, and one switched off inside later layers; brewswitch's, which
// reads every step before it makes its one espresso.
const switched = {
  brewstack: "switched off in place, while it was the outermost layer",
  brewvalue: "switched off while still a CinnamonDecorator value, before it was " +
    "made part of a Drink",
  brewtype: "switched off while the outermost value, before it was wrapped",
};
const inside = {
  brewstack: "switched off in place, through the pointer to it, after later " +
    "layers were wrapped around it: every later answer that reaches this " +
    "cinnamon changes, whichever layer is asked",
  brewvalue: "the cinnamon was already part of a Drink, which kept its switch on",
  brewtype: "the cinnamon was already held inside another layer's value, where " +
    "nothing reaches its switch: it stayed on",
};
const flagsFirst = "its flags are fixed when it is made, so it reads every " +
  "step first, then makes the one espresso";
const both = Object.fromEntries(Object.keys(switched).map((design) =>
  [design, `one cinnamon ${switched[design]}; another: ${inside[design]}`]));
const notes = [
  ["decaf,milk", { brewstack: "", brewvalue: "", brewtype: "" }],
  ["espresso,chocolate,milk",
    { brewswitch: `${flagsFirst}; its flags keep no order: it names the milk first` }],
  ["espresso,milk,chocolate", { brewswitch: flagsFirst }],
  ["decaf,cinnamon,off", switched],
  ["espresso,milk,chocolate,whip,cinnamon,off", switched],
  ["decaf,cinnamon,milk,off", inside],
  ["espresso,cinnamon,off,cinnamon,milk,off", both],
];
test("each design's note on what it did, word for word", async () => {
  const module = await loading;
  for (const design of await served) {
    assert.ok(notes.some(([, expected]) => design in expected),
      `${design}: served, but this test expects no note of it: add one to \`notes\``);
  }
  for (const [steps, expected] of notes) {
    for (const [design, note] of Object.entries(expected)) {
      assert.equal(JSON.parse(module.answer(design, steps)).note, note,
        `${design}: ${steps}`);
    }
  }
});

test("steps that make no drink are refused by every design", async () => {
  const module = await loading;
  const refusals = [
    ["", /step 1 .* not a base/],
    ["milk", /step 1 \("milk"\) is not a base/],
    ["Espresso", /step 1 .* not a base/],
    ["espresso,bogus", /step 2 \("bogus"\) is none of/],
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

test("the steps read: a drink's layers, its switches not among them", async () => {
  const module = await loading;
  const layers = (steps) => JSON.parse(module.read(steps)).layers;
  assert.equal(layers("decaf"), 0);
  assert.equal(layers("espresso,milk,milk"), 2);
  assert.equal(layers("espresso,cinnamon,off,cinnamon"), 2);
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
  assert.equal(holds.types, 2 * (1 + 4 + 16 + 64 + 256));
  // The last of them, and one over.
  const four = JSON.parse(module.answer("brewtype", "decaf,cinnamon,cinnamon,cinnamon,cinnamon"));
  assert.equal(four.cost, 6);
  const said = (count) => "brewtype's drinks are types, fixed when they are " +
    "compiled, and this build holds every drink of up to 4 condiments (682 " +
    `types); this one has ${count}`;
  for (const count of [5, 12]) {
    const over = JSON.parse(module.answer("brewtype", "decaf" + ",milk".repeat(count)));
    assert.equal(over.why, said(count));
  }
});

// ---- Copying the drink -----------------------------------------------------

// Later steps apply to the original: brewstack's copy is a second pointer
// to the same chain, so the switch reaches it; the value designs' copies are
// their own.
test("a copy answers beside the original", async () => {
  const module = await loading;
  const cases = [
    // [steps, design, original's cost, copy's cost, or a fragment of why]
    ["espresso,cinnamon,copy,off", "brewstack", 3, 3],
    ["espresso,cinnamon,copy,off", "brewvalue", 3, 4],
    ["espresso,cinnamon,copy,off", "brewtype", 3, 4],
    ["espresso,cinnamon,copy,off", "brewswitch", "no cinnamon powder"],
    ["espresso,milk,copy,whip", "brewstack", 6, 5],
    ["espresso,milk,copy,whip", "brewvalue", 6, 5],
    ["espresso,milk,copy,whip", "brewtype", 6, 5],
    ["espresso,copy,milk", "brewswitch", "nothing is added to it once it is copied"],
    ["espresso,milk,copy", "brewswitch", 5, 5],
    ["decaf,cinnamon,milk,copy,off", "brewstack", 4, 4],
    ["decaf,cinnamon,milk,copy,off", "brewvalue", 5, 5],
  ];
  for (const [steps, design, cost, copyCost] of cases) {
    const answer = JSON.parse(module.answer(design, steps));
    if (typeof cost === "string") {
      assert.match(answer.why, new RegExp(cost), `${design}: ${steps}`);
      continue;
    }
    assert.equal(answer.cost, cost, `${design}: ${steps}`);
    assert.equal(answer.copy.cost, copyCost, `${design}: ${steps}, the copy`);
    assert.ok(answer.copy.description.startsWith(answer.description.slice(0, 16)));
  }
  assert.equal(JSON.parse(module.answer("brewvalue", "espresso,cinnamon,copy,off")).copy.description,
               "Shot of espresso, with cinnamon powder");
  assert.equal(JSON.parse(module.answer("brewvalue", "espresso,milk")).copy, null);
  assert.match(JSON.parse(module.answer("brewstack", "espresso,copy")).note,
               /second pointer to the same chain/);
  assert.match(JSON.parse(module.answer("brewvalue", "espresso,copy")).note, /a value of its own/);
  assert.match(JSON.parse(module.answer("brewtype", "espresso,copy")).note, /a value of its own/);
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
