// The object each recorded call of the asking runs on, found in the memory
// view's objects: the layers reached from the object that holds the drink,
// in order, and each call matched to the next of its class below its
// caller's.

// A recorded function's class, its namespaces kept:
// "std::string brewtype::MilkDecorator<brewtype::Espresso>::getCost() const"
// gives "brewtype::MilkDecorator<brewtype::Espresso>"; "" for a function of
// no class.
export function classOf(name) {
  let depth = 0;
  let start = 0;
  let cut = -1;
  for (let i = 0; i < name.length; i += 1) {
    const c = name[i];
    if (depth === 0 && c === "(") break;
    if (c === "<") depth += 1;
    else if (c === ">") depth -= 1;
    else if (depth === 0 && c === " ") start = i + 1;
    else if (depth === 0 && c === ":" && name[i + 1] === ":") cut = i;
  }
  return cut < start ? "" : name.slice(start, cut);
}

// Each object and each base or layer inside one, in the order the drink's
// calls reach them: from the object that holds the drink, through each
// pointer its fields hold, and into each layer nested in it.
export function layersOf(found) {
  const walk = [];
  if (!Array.isArray(found.objects)) return walk;
  const seen = new Set();
  const visit = (index) => {
    if (seen.has(index)) return;
    seen.add(index);
    const object = found.objects[index];
    walk.push({ object: index, at: 0, type: object.type });
    for (const field of object.fields || []) {
      if (field.kind === "base" || field.kind === "layer") {
        walk.push({ object: index, at: field.at, type: field.type });
      } else if (field.to !== undefined && field.kind !== "text") {
        visit(field.to);
      }
    }
  };
  const holder = found.objects.findIndex((object) =>
    object.where === "stack" && object.holds === "the drink");
  if (holder >= 0) visit(holder);
  return walk;
}

// For each call (as the recording module gives them, each with its depth),
// the layer it runs on ({object, at, type}), or null for a static function,
// which runs on no object, and where none of its class is reached below its
// caller's.
export function runsOn(calls, found) {
  const walk = layersOf(found);
  const open = []; // the walk's position of each call open, by depth
  return calls.map((call) => {
    open.length = call.depth;
    const from = call.depth > 0 ? (open[call.depth - 1] ?? -1) + 1 : 0;
    const type = classOf(call.name);
    const at = call.defined?.onObject === false ? -1
      : walk.findIndex((layer, i) => i >= from && layer.type === type);
    open.push(at >= 0 ? at : open[call.depth - 1] ?? -1);
    return at >= 0 ? walk[at] : null;
  });
}
