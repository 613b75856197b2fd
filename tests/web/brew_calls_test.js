// Tests of the page's recording module (brew_calls.js, the first argument;
// the answering module, brew_answers.js, the second): the calls each
// design's own classes make while a drink is built, and while it answers
// its description, then its cost, each indented by its depth among them,
// with the value it returned; nothing of the standard library or of the
// bindings; and the types that served the drink.
"use strict";
const assert = require("node:assert/strict");
const { test } = require("node:test");

const loading = require(process.argv[2])();
const answering = require(process.argv[3])();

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

// Every design the module serves: the calls listed above, word for word,
// for the designs they name; for any other, calls of its own classes, each
// description and cost asked at the outside.
test("milk on an espresso, in each design served", async () => {
  const module = await loading;
  for (const { design } of JSON.parse(module.designs())) {
    const expected = milkOnEspresso[design];
    const answer = recorded(module, design, "espresso,milk");
    if (expected) {
      assert.deepEqual(shown(answer.calls), expected, design);
    } else {
      const outside = answer.calls.filter((call) => call.depth === 0);
      assert.deepEqual(outside.map((call) => /::(get\w+)\(/.exec(call.name)?.[1]),
                       ["getDescription", "getCost"], design);
    }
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

// ---- What each call returned -----------------------------------------------

test("brewstack's getCost calls return 3, 5 and 6, innermost first", async () => {
  const answer = recorded(await loading, "brewstack", "espresso,milk,chocolate");
  const costs = answer.calls.filter((call) => call.name.includes("::getCost("));
  assert.deepEqual(costs.map((call) => call.returns).reverse(), [3, 5, 6]);
  const descriptions = answer.calls.filter((call) => call.name.includes("::getDescription("));
  assert.deepEqual(descriptions.map((call) => call.returns).reverse(), [
    "Shot of espresso", "Shot of espresso, with milk",
    "Shot of espresso, with milk, with chocolate syrup"]);
});

test("brewvalue's inner cinnamon, part of a Drink, kept its switch", async () => {
  const answer = recorded(await loading, "brewvalue", "espresso,cinnamon,milk,off");
  const inner = answer.calls.filter((call) =>
    call.name === "brewvalue::CinnamonDecorator::getDescription() const");
  assert.deepEqual(inner.map((call) => call.returns), ["Shot of espresso, with cinnamon powder"]);
  assert.deepEqual(answer.calls.filter((call) => call.name.startsWith("brewvalue::Drink::getCost"))
    .map((call) => call.returns), [6, 4, 3]);
});

// Each design's outermost answers are those the answering module gives for
// the drink (a copy's calls are not the drink's, and are not recorded), its
// innermost (where it has layers) those it gives for the base alone, and each call returns no
// more than the call it is nested in (a cost) or the start of its text (a
// description). Drinks with copies made at the start, mid-drink and at the
// end, and switches before and after them.
test("every call's value agrees with the answers", async () => {
  const [module, answers] = await Promise.all([loading, answering]);
  const drinks = ["espresso", "decaf,whip", "espresso,milk,chocolate,whip,cinnamon,off",
    "espresso,chocolate,milk", "decaf,cinnamon,milk,off", "espresso,cinnamon,off,cinnamon",
    "espresso,milk,copy,whip", "decaf,copy,milk", "espresso,cinnamon,copy,off,milk",
    "espresso,cinnamon,off,copy,cinnamon", "decaf,milk,chocolate,copy",
    "espresso,cinnamon,milk,copy,off,whip", "decaf,cinnamon,copy,milk,off"];
  for (const steps of drinks) {
    for (const { design } of JSON.parse(answers.designs())) {
      const answer = JSON.parse(answers.answer(design, steps));
      if (!answer.made) continue;
      const { calls } = recorded(module, design, steps);
      const tops = calls.filter((call) => call.depth === 0).map((call) => call.returns);
      assert.deepEqual(tops, [answer.description, answer.cost], `${design}: ${steps}`);
      const base = JSON.parse(answers.answer(design, steps.split(",")[0]));
      const deepest = Math.max(...calls.map((call) => call.depth));
      // One object answering alone (brewswitch's) has no inner layer.
      if (deepest > 0) {
        assert.deepEqual(calls.filter((call) => call.depth === deepest).map((call) => call.returns),
                         [base.description, base.cost], `${design}: ${steps}: innermost`);
      }
      for (let i = 1; i < calls.length; i += 1) {
        if (calls[i].depth !== calls[i - 1].depth + 1) continue;
        const [outer, inner] = [calls[i - 1].returns, calls[i].returns];
        assert.ok(typeof inner === "number" ? inner <= outer : outer.startsWith(inner),
                  `${design}: ${steps}: ${calls[i].name} returned ${inner} inside ${outer}`);
      }
    }
  }
});

// ---- The building, in the order of the steps --------------------------------

test("brewstack switches an inner cinnamon off after the later layers exist", async () => {
  const { build } = recorded(await loading, "brewstack", "espresso,cinnamon,milk,whip,off");
  const names = build.filter((call) => call.depth === 0).map((call) => call.name);
  assert.deepEqual(names, [
    "Espresso::Espresso()", "CinnamonDecorator::CinnamonDecorator(IBeverage*)",
    "MilkDecorator::MilkDecorator(IBeverage*)",
    "WhippedCreamDecorator::WhippedCreamDecorator(IBeverage*)",
    "CinnamonDecorator::removeCinnamon()"]);
});

test("the value designs switch a cinnamon off only while it is outermost", async () => {
  const module = await loading;
  const removals = (design, steps) => recorded(module, design, steps).build
    .map((call) => call.name).filter((name) => name.includes("removeCinnamon"));
  for (const design of ["brewvalue", "brewtype"]) {
    assert.equal(removals(design, "espresso,cinnamon,milk,off").length, 0, design);
    const build = recorded(module, design, "espresso,cinnamon,off,milk").build.map((call) => call.name);
    const removed = build.findIndex((name) => name.includes("removeCinnamon"));
    const milk = build.findIndex((name) => /MilkDecorator(<.*>)?::MilkDecorator\(/.test(name));
    assert.ok(removed >= 0 && removed < milk, `${design}: ${build.join("; ")}`);
  }
});

// ---- The types that served a drink -------------------------------------------

function typesOf(module, design, steps) {
  const types = JSON.parse(module.types(design, steps));
  assert.equal(types.made, true, `${design}: ${types.why}`);
  return types;
}

test("brewtype makes a type per drink, with its own member functions", async () => {
  const [module, answers] = await Promise.all([loading, answering]);
  const types = typesOf(module, "brewtype", "espresso,milk,chocolate");
  const drink = "brewtype::ChocolateSyrupDecorator<brewtype::MilkDecorator<brewtype::Espresso> >";
  assert.equal(types.drink, drink);
  const own = types.classes.find((type) => type.name === drink);
  assert.deepEqual(own.functions.filter((f) => /^get/.test(f)).sort(),
                   ["getCost() const", "getDescription() const"]);
  assert.deepEqual(types.classes.map((type) => type.name).sort(), [drink,
    "brewtype::Espresso", "brewtype::MilkDecorator<brewtype::Espresso>"].sort());
  assert.equal(types.inModule, JSON.parse(answers.brewtypeHolds()).types);
  // The memory view's object is of that type and size, as the compiler
  // made it: a cinnamon's switch adds a byte to a type of empty classes.
  for (const steps of ["espresso,milk,chocolate", "decaf,cinnamon", "espresso,cinnamon,whip,cinnamon,off"]) {
    const { objects } = JSON.parse(answers.objects("brewtype", steps));
    const type = typesOf(module, "brewtype", steps);
    assert.deepEqual([objects[0].type, objects[0].size], [type.drink, type.size], steps);
  }
  assert.equal(typesOf(module, "brewtype", "decaf,cinnamon").size,
               typesOf(module, "brewtype", "decaf,milk").size + 1);
});

test("brewvalue and brewstack serve every drink with the same classes", async () => {
  const module = await loading;
  const models = (steps) => typesOf(module, "brewvalue", steps).moduleClasses
    .filter((name) => name.startsWith("brewvalue::Drink::Model<"));
  // Caramel's too, once brewvalue's README's steps are followed.
  const caramel = JSON.parse((await answering).answer("brewvalue", "espresso,caramel")).made;
  const expected = ["Espresso", "Decaf", "MilkDecorator", "ChocolateSyrupDecorator",
    "WhippedCreamDecorator", "CinnamonDecorator", ...(caramel ? ["CaramelDecorator"] : [])]
    .map((r) => `brewvalue::Drink::Model<brewvalue::${r}>`);
  for (const steps of ["espresso", "decaf,milk,milk", "espresso,milk,chocolate,whip,cinnamon,off"]) {
    assert.deepEqual(models(steps).sort(), [...expected].sort(), steps);
  }
  assert.equal(typesOf(module, "brewvalue", "espresso,milk").drink, "brewvalue::Drink");
  const stack = typesOf(module, "brewstack", "espresso,milk,chocolate,whip");
  assert.deepEqual(stack.classes.map((type) => type.name).sort(), ["BeverageDecorator",
    "ChocolateSyrupDecorator", "Espresso", "IBeverage", "MilkDecorator", "WhippedCreamDecorator"]);
  assert.equal(stack.shared, true);
  assert.equal(typesOf(module, "brewtype", "espresso").shared, false);
});

// Each class's functions named once each, as the source names them: no
// linker's suffix for a destructor's variants.
test("each function of a type that served a drink is named once", async () => {
  const module = await loading;
  for (const [design, steps] of [["brewvalue", "espresso,milk"], ["brewstack", "decaf,whip"],
    ["brewtype", "espresso,cinnamon"]]) {
    for (const { name, functions } of typesOf(module, design, steps).classes) {
      assert.deepEqual(functions.filter((f) => !/\)( const)?$/.test(f)), [], `${design}: ${name}`);
      assert.equal(new Set(functions).size, functions.length, `${design}: ${name}: ${functions}`);
    }
  }
});

// ---- The objects' fields ------------------------------------------------------

// Fields as the compiler lays out each design's classes in 32-bit
// WebAssembly, each with the value it holds: a class's size, and a field
// by its path of names from the object's start (a base named by its type).
// A size of null: one byte a flag, however many flags the class has (its
// README's caramel adds a third).
const fieldCases = [
  ["brewswitch", "espresso,milk", "FlaggedEspresso", null,
    [["withMilk", 0, "true"], ["withChocolateSyrup", 1, "false"]]],
  ["brewstack", "espresso,cinnamon,off", "CinnamonDecorator", 24,
    [["BeverageDecorator.IBeverage.vptr", 0, "the table of CinnamonDecorator's virtual functions"],
     ["BeverageDecorator.IBeverage.description", 4, ""], ["cinnamonRemoved", 20, "true"]]],
  ["brewstack", "espresso", "Espresso", 16,
    [["IBeverage.description", 4, "Shot of espresso"]]],
  ["brewvalue", "espresso,cinnamon,off", "brewvalue::Drink::Model<brewvalue::CinnamonDecorator>", 12,
    [["recipe.cinnamonRemoved", 8, "true"], ["brewvalue::Drink::IRecipe.vptr", 0,
      "the table of brewvalue::Drink::Model<brewvalue::CinnamonDecorator>'s virtual functions"]]],
  ["brewvalue", "decaf,milk", "brewvalue::Drink::Model<brewvalue::MilkDecorator>", 16,
    [["recipe.brewvalue::FixedCondiment.price", 12, "2"]]],
  ["brewtype", "espresso,cinnamon,off,milk",
    "brewtype::MilkDecorator<brewtype::CinnamonDecorator<brewtype::Espresso> >", 2,
    [["drink.cinnamonRemoved", 1, "true"], ["drink.drink", 0, undefined]]],
];

// Each field's path of names, its nesting given by depth.
function fieldPaths(fields) {
  const path = [];
  return fields.map((field) => {
    path.length = field.depth;
    const name = field.name || field.type;
    const whole = [...path, name].join(".");
    path.push(name);
    return { ...field, path: whole };
  });
}

test("each object's fields at their offsets, with their values", async () => {
  const module = await loading;
  for (const [design, steps, type, size, fields] of fieldCases) {
    const { objects } = JSON.parse(module.objects(design, steps));
    const object = objects.find((one) => one.type === type);
    assert.ok(object, `${design}: ${steps}: no ${type}`);
    assert.equal(object.size, size ?? object.fields.filter((field) =>
      field.depth === 0 && field.kind === "flag").length, `${design}: ${type}`);
    const found = fieldPaths(object.fields);
    for (const [path, at, value] of fields) {
      const field = found.find((one) => one.path === path);
      assert.ok(field, `${design}: ${type}: no ${path} in ${found.map((f) => f.path)}`);
      assert.deepEqual([field.at, field.value], [at, value], `${design}: ${type}: ${path}`);
    }
  }
});

// Every pointer a field holds is one the memory scan found, from that
// object at that offset to that object, and every pointer found from an
// object of the designs' classes is a field's; each string's heap text is
// the block it points to; each field lies inside its object.
test("the fields agree with the pointers found in memory", async () => {
  const module = await loading;
  const drinks = ["espresso,milk,copy,whip", "decaf,cinnamon,milk,off", "espresso,milk,chocolate",
    "espresso,cinnamon,off,copy,cinnamon"];
  for (const steps of drinks) {
    for (const { design } of JSON.parse(module.designs())) {
      const found = JSON.parse(module.objects(design, steps));
      if (!found.made) continue;
      found.objects.forEach((object, from) => {
        if (!object.fields) return;
        const held = object.fields.filter((field) => "to" in field && field.kind !== "text")
          .map((field) => [field.at, field.to]);
        const scanned = found.pointers.filter((pointer) => pointer.from === from)
          .map((pointer) => [pointer.at, pointer.to]);
        const texts = object.fields.filter((field) => field.kind === "text" && "to" in field);
        assert.deepEqual([...held, ...texts.map((field) => [field.at, field.to])]
          .sort((a, b) => a[0] - b[0]), scanned, `${design}: ${steps}: #${from + 1} ${object.type}`);
        for (const field of object.fields) {
          assert.ok(field.at + (field.size || 1) <= object.size,
                    `${design}: ${object.type}: ${field.name} at ${field.at}`);
        }
      });
    }
  }
});

// ---- Where each call's function is defined -----------------------------------

// Every call recorded, of the building and of the asking, names the file
// of its design's where its function is defined, and the line, which is
// the file's own and names the function (a constructor or destructor by its
// class, as its class's line does where the compiler made it), and
// whether it runs on an object.
test("each call names its function's file and line", async () => {
  const module = await loading;
  const root = require("node:path").resolve(__dirname, "../..");
  const files = new Map();
  const lineOf = (file, line) => {
    if (!files.has(file)) {
      files.set(file, require("node:fs").readFileSync(`${root}/${file}`, "utf8").split("\n"));
    }
    return files.get(file)[line - 1]?.trim();
  };
  for (const steps of ["espresso,milk,copy,whip", "decaf,cinnamon,off,chocolate"]) {
    for (const { design } of JSON.parse(module.designs())) {
      const answer = JSON.parse(module.calls(design, steps));
      if (!answer.made) continue;
      for (const call of [...answer.build, ...answer.calls]) {
        const where = `${design}: ${steps}: ${call.name}`;
        assert.ok(call.defined, `${where}: no file and line`);
        assert.ok(call.defined.file.startsWith(`${design}/`), `${where}: ${call.defined.file}`);
        assert.equal(lineOf(call.defined.file, call.defined.line), call.defined.text, where);
        let plain = call.name;
        while (/<[^<>]*>/.test(plain)) plain = plain.replace(/<[^<>]*>/g, "");
        const [owner, member] = plain.slice(0, plain.indexOf("(")).split("::").slice(-2)
          .map((name) => name.replace(/^~/, ""));
        assert.ok(call.defined.text.includes(member) || call.defined.text.includes(owner),
                  `${where}: ${call.defined.text}`);
        // A static member function runs on no object, as its line says.
        assert.equal(call.defined.onObject, !/\bstatic\b/.test(call.defined.text), where);
      }
    }
  }
});
