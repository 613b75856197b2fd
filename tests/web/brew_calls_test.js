// Tests of the page's recording module (brew_calls.js, the path given as the
// argument): the calls each design's own classes make while a drink answers
// its description, then its cost, each indented by its depth among them;
// nothing of the standard library or of the bindings.
"use strict";
const assert = require("node:assert/strict");
const { test } = require("node:test");

const loading = require(process.argv[2])();

function recorded(module, design, steps) {
  const answer = JSON.parse(module.calls(design, steps));
  assert.equal(answer.made, true, `${design}: ${answer.why}`);
  return answer;
}

const shown = (calls) => calls.map((call) => "  ".repeat(call.depth) + call.name);

const milkOnEspresso = {
  brewstack: [
    "MilkDecorator::getDescription() const",
    "  Espresso::getDescription() const",
    "MilkDecorator::getCost() const",
    "  Espresso::getCost() const",
  ],
  brewswitch: [
    "FlaggedEspresso::getDescription() const",
    "FlaggedEspresso::getCost() const",
  ],
  brewvalue: [
    "brewvalue::Drink::getDescription() const",
    "  brewvalue::Drink::Model<brewvalue::MilkDecorator>::getDescription() const",
    "    brewvalue::FixedCondiment::getDescription() const",
    "      brewvalue::Drink::getDescription() const",
    "        brewvalue::Drink::Model<brewvalue::Espresso>::getDescription() const",
    "          brewvalue::Espresso::getDescription()",
    "brewvalue::Drink::getCost() const",
    "  brewvalue::Drink::Model<brewvalue::MilkDecorator>::getCost() const",
    "    brewvalue::FixedCondiment::getCost() const",
    "      brewvalue::Drink::getCost() const",
    "        brewvalue::Drink::Model<brewvalue::Espresso>::getCost() const",
    "          brewvalue::Espresso::getCost()",
  ],
  // Recorded before inlining: the optimised build inlines them all.
  brewtype: [
    "brewtype::MilkDecorator<brewtype::Espresso>::getDescription() const",
    "  brewtype::Espresso::getDescription()",
    "brewtype::MilkDecorator<brewtype::Espresso>::getCost() const",
    "  brewtype::Espresso::getCost()",
  ],
};

// Every design the module serves, with its expected calls.
test("milk on an espresso, in each design served", async () => {
  const module = await loading;
  for (const { design } of JSON.parse(module.designs())) {
    const expected = milkOnEspresso[design];
    assert.ok(expected, `${design}: served, but this test expects no calls ` +
      "of it: add them to `milkOnEspresso`");
    const answer = recorded(module, design, "espresso,milk");
    assert.deepEqual(shown(answer.calls), expected, design);
    assert.equal(answer.capped, false, design);
  }
});

test("brewstack: the seventh order, each request down the whole chain", async () => {
  const answer = recorded(await loading, "brewstack", "espresso,milk,chocolate,whip,cinnamon,off");
  const chain = ["CinnamonDecorator", "WhippedCreamDecorator", "ChocolateSyrupDecorator",
                 "MilkDecorator", "Espresso"];
  const down = (question) => chain.map((layer, depth) => "  ".repeat(depth) + `${layer}::${question}() const`);
  assert.deepEqual(shown(answer.calls), [...down("getDescription"), ...down("getCost")]);
});

test("a drink of the most layers is recorded up to the limit", async () => {
  const module = await loading;
  const answer = recorded(module, "brewstack", "espresso" + ",whip".repeat(1000));
  assert.equal(answer.capped, true);
  assert.equal(answer.calls.length, answer.limit);
  assert.deepEqual(answer.calls.map((call) => call.depth), [...answer.calls.keys()]);
  // The recording after it starts afresh.
  assert.deepEqual(shown(recorded(module, "brewstack", "espresso,milk").calls),
                   milkOnEspresso.brewstack);
});

test("a drink a design does not make is refused as answer() refuses it", async () => {
  const module = await loading;
  assert.match(JSON.parse(module.calls("brewswitch", "decaf")).why, /it has no decaf/);
  assert.match(JSON.parse(module.calls("brewtype", "espresso" + ",milk".repeat(5))).why,
               /up to 4 condiments/);
  assert.match(JSON.parse(module.calls("brewstack", "espresso,off")).why, /there is none yet/);
});
