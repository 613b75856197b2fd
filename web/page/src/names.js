// The designs' C++ names in the page's words: types and functions without
// their namespaces, in short for a diagram's box, and as Mermaid's text.

// A type without its namespaces and enclosing classes:
// "brewvalue::Drink::Model<brewvalue::MilkDecorator>" gives
// "Model<MilkDecorator>".
export function withoutScopes(type) {
  return type.replace(/\b[a-z_]\w*::/g, "").replace(/\bDrink::(?=Model<)/g, "");
}

// A class template's type in short, its nesting kept: each name of it
// without "Decorator", and to its first word, where it has template
// arguments: WhippedCreamDecorator<MilkDecorator<Espresso>> is
// Whipped<Milk<Espresso>>. A class that is no template keeps its name.
export function shortType(type) {
  if (!type.includes("<")) return type;
  return type.replace(/[A-Za-z_]\w*/g, (name) =>
    name.replace(/Decorator$/, "").match(/^[A-Z]?[a-z0-9_]*/)[0] || name);
}

// A recorded call's class and function, without namespaces: the words of
// a step ("MilkDecorator::getCost()").
export function callWords(name) {
  return withoutScopes(name.replace(/\s*const$/, ""));
}

// A demangled function's class and name, as the READMEs' diagrams write
// them: "brewvalue::Drink::Model<brewvalue::MilkDecorator>::getCost() const"
// gives the class Model<Milk> (whole: Model<MilkDecorator>) and getCost.
// Namespaces and enclosing classes are dropped.
export function splitName(name) {
  let depth = 0;
  let end = name.length;
  const cuts = [];
  for (let i = 0; i < name.length; i += 1) {
    const c = name[i];
    if (depth === 0 && c === "(") {
      end = i;
      break;
    }
    if ("<({".includes(c)) depth += 1;
    else if (">)}".includes(c)) depth -= 1;
    else if (depth === 0 && c === ":" && name[i + 1] === ":") cuts.push(i);
  }
  const start = name.lastIndexOf(" ", cuts.length ? cuts[0] : end) + 1;
  const scopes = [];
  let from = start;
  for (const cut of cuts) {
    scopes.push(name.slice(from, cut));
    from = cut + 2;
  }
  const method = name.slice(from, end).replace(/<.*$/, "");
  const scope = scopes.filter((s) => /^[A-Z]/.test(s)).pop();
  if (!scope) return { owner: "(function)", whole: "(function)", method };
  const whole = scope.replace(/\b[a-z_]\w*::/g, "").replace(/>\s+>/g, ">>")
    .replace(/>\s+>/g, ">>");
  return { owner: shortType(whole), whole, method };
}

// Text with the characters Mermaid reads as syntax written as its entities.
export function mermaidText(text) {
  const entities = { "#": "#35;", "<": "#lt;", ">": "#gt;", '"': "#quot;",
    ";": "#59;" };
  return text.replace(/[#<>";]/g, (c) => entities[c]);
}
