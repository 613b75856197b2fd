// The types view: the type a design's drink is asked through, and the
// classes that served it with the member functions the compiler made.
import { bytes, el, say } from "./dom.js";

// Shows a design's types for the drink of `steps` (`types`, as the
// recording module lists them) in the view's box; `holder` is the object
// that holds the drink, as the answering module names it, where it does.
export function showTypes(box, design, steps, types, holder) {
  box.dataset.steps = steps;
  if (!types.made) {
    say(box, `No types: ${design} cannot make this drink.`);
    return;
  }
  const children = [];
  const size = types.size === null || types.size === undefined
    ? "" : `, ${bytes(types.size)}`;
  const first = types.drink || "(no call recorded)";
  // The serving code asks what holds the drink: where that is another
  // type (brewstack's IBeverage*), the first class to answer is named too.
  children.push(holder && holder.type !== types.drink
    ? el("p", {}, "The drink is asked through ", el("code", {}, holder.type),
      `, ${bytes(holder.size)}; the first of ${design}'s classes to answer ` +
      "is ", el("code", {}, first), `${size}.`)
    : el("p", {}, "The drink is asked through ", el("code", {}, first),
      `${size}.`));
  if (Array.isArray(types.moduleClasses)) {
    children.push(el("p", {}, types.shared
      ? `${design}'s classes are in the global namespace, with those of ` +
        `any other design there: ${types.inModule} classes in all, which ` +
        "serve every drink those designs make."
      : `${design} serves every drink with the same ` +
        `${types.inModule} classes, all of them in this module.`));
  } else {
    children.push(el("p", {}, `${design} makes a type for each drink: ` +
      `this module holds ${types.inModule} of ${design}'s classes, one for ` +
      "each drink it can make, each compiled from its templates."));
  }
  children.push(el("p", {}, `The classes that served this drink, with the ` +
    "member functions the compiler made for each:"));
  children.push(el("ul", {}, ...types.classes.map((type) =>
    el("li", {}, el("code", {}, type.name), ": ",
      type.functions.length ? type.functions.join(", ") : "no functions"))));
  box.replaceChildren(...children);
}
