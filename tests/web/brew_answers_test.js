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
// one FlaggedEspresso, two flags, on the heap through make_unique as its
// program builds it; brewtype nothing.
"use strict";
const assert = require("node:assert/strict");
const { test } = require("node:test");

const modulePath = process.argv[2];
const loading = require(modulePath)();

const order6 = "Shot of espresso, with milk, with chocolate syrup, with whipped cream";
const twelveLayers =
  "Cup of decaf coffee, with milk, with chocolate syrup, with whipped cream, " +
  "with cinnamon powder, with milk, with chocolate syrup, with whipped cream, " +
  "with cinnamon powder, with milk, with chocolate syrup, with whipped cream, " +
  "with cinnamon powder";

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
    brewswitch: ["a shot of espresso", 3, 1, 2, 1, 32],
    brewvalue: ["Shot of espresso", 3, 1, 8, 1, 32],
    brewtype: ["Shot of espresso", 3, 0, 0, 1, 32],
  },
  {
    steps: "espresso,milk",
    brewstack: ["Shot of espresso, with milk", 5, 3, 68, 1, 32],
    brewswitch: ["a shot of espresso, with milk", 5, 1, 2, 1, 32],
    brewvalue: ["Shot of espresso, with milk", 5, 2, 24, 1, 32],
    brewtype: ["Shot of espresso, with milk", 5, 0, 0, 1, 32],
  },
  {
    steps: "espresso,milk,chocolate",
    brewstack: ["Shot of espresso, with milk, with chocolate syrup", 6, 4, 88, 2, 96],
    brewswitch: ["a shot of espresso, with milk, with chocolate syrup", 6, 1, 2, 2, 96],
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
    brewswitch: ["a shot of espresso, with chocolate syrup", 4, 1, 2, 2, 96],
    brewvalue: ["Shot of espresso, with chocolate syrup", 4, 2, 24, 2, 96],
    brewtype: ["Shot of espresso, with chocolate syrup", 4, 0, 0, 2, 96],
  },
  {
    steps: "espresso,chocolate,milk",
    brewstack: ["Shot of espresso, with chocolate syrup, with milk", 6, 4, 88, 2, 96],
    brewswitch: ["a shot of espresso, with milk, with chocolate syrup", 6, 1, 2, 2, 96],
    brewvalue: ["Shot of espresso, with chocolate syrup, with milk", 6, 3, 40, 2, 96],
    brewtype: ["Shot of espresso, with chocolate syrup, with milk", 6, 0, 0, 2, 96],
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

const designs = ["brewstack", "brewswitch", "brewvalue", "brewtype"];

for (const drink of drinks) {
  test(drink.steps, async () => {
    const module = await loading;
    for (const design of designs) {
      const expected = drink[design];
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
      assert.deepEqual(answer.build, { count: buildCount, bytes: buildBytes }, design);
      assert.deepEqual(answer.ask, { count: askCount, bytes: askBytes }, design);
      assert.equal(module.ask(design, drink.steps, 3), 3 * (description.length + cost),
                   `${design}: the checksum of three askings`);
    }
  });
}

// What each design's note says it did with an `off` step.
test("the notes on switching cinnamon off", async () => {
  const module = await loading;
  const note = (design, steps) => JSON.parse(module.answer(design, steps)).note;
  assert.match(note("brewstack", "decaf,cinnamon,milk,off"), /in place/);
  assert.match(note("brewvalue", "decaf,cinnamon,off"), /before it was made part of a Drink/);
  assert.match(note("brewvalue", "decaf,cinnamon,milk,off"), /kept its switch on/);
  assert.match(note("brewtype", "decaf,cinnamon,off"), /outermost/);
  assert.match(note("brewtype", "decaf,cinnamon,milk,off"), /stayed on/);
  assert.match(note("brewswitch", "espresso,chocolate,milk"), /no order/);
  assert.equal(note("brewvalue", "decaf,milk"), "");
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
    ["espresso" + ",milk".repeat(1001), /more than 1000 layers/],
  ];
  for (const [steps, why] of refusals) {
    for (const design of designs) {
      const answer = JSON.parse(module.answer(design, steps));
      assert.equal(answer.made, false, `${design}: ${steps.slice(0, 30)}`);
      assert.match(answer.why, why, `${design}: ${steps.slice(0, 30)}`);
    }
  }
  assert.match(JSON.parse(module.answer("brewpot", "espresso")).why, /no design is named "brewpot"/);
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
  const five = JSON.parse(module.answer("brewtype", "decaf,milk,milk,milk,milk,milk"));
  assert.match(five.why, /fixed when they are compiled.*this one has 5/);
});
