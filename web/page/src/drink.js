// The drink: its steps as the answering module reads them, what the
// controls may add next, its words, and its address (#espresso,milk,milk).

// The menu's seven orders, as the modules' steps.
export const ORDERS = [
  ["decaf"],
  ["decaf", "whip"],
  ["espresso"],
  ["espresso", "milk"],
  ["espresso", "milk", "chocolate"],
  ["espresso", "milk", "chocolate", "whip"],
  ["espresso", "milk", "chocolate", "whip", "cinnamon", "off"],
];

// Each step's words in the page's own account of the drink; a step not
// here is written as it is named.
const STEP_WORDS = {
  espresso: "Espresso",
  decaf: "Decaf",
  milk: "milk",
  chocolate: "chocolate syrup",
  whip: "whipped cream",
  cinnamon: "cinnamon",
  off: "cinnamon switched off",
  copy: "copied",
};

// The drink in words, repeated steps counted: "Espresso, then milk ×12".
export function drinkInWords(steps) {
  const runs = [];
  for (const step of steps) {
    const last = runs[runs.length - 1];
    if (last && last.step === step) last.count += 1;
    else runs.push({ step, count: 1 });
  }
  const words = runs.map(({ step, count }) => {
    const word = STEP_WORDS[step] ?? step;
    return count > 1 ? `${word} ×${count}` : word;
  });
  return words.length > 1
    ? `${words[0]}, then ${words.slice(1).join(", ")}`
    : words[0];
}

// The drink being composed, its steps and layers as the module reads them.
export class Drink {
  constructor(answers) {
    this.answers = answers;
    this.limit = answers.maxLayers(); // the most layers a drink may have
    this.steps = []; // its base, then each layer and switch, in order
    this.layers = 0; // condiment layers in it
    this.kinds = new Map(); // each step's kind, as the module reads it
  }

  // How the module reads these steps: {made, layers} or {made: false, why}.
  read(steps) {
    return JSON.parse(this.answers.read(steps.join(",")));
  }

  // A step's kind, as the module reads it: "base" where it starts a drink,
  // "layer" where it adds one, else "switch".
  kindOf(step) {
    if (!this.kinds.has(step)) {
      let kind = "switch";
      if (this.read([step]).made) kind = "base";
      else if (this.steps.length &&
        this.read([this.steps[0], step]).layers === 1) {
        kind = "layer";
      }
      if (kind !== "switch" || this.steps.length) this.kinds.set(step, kind);
      return kind;
    }
    return this.kinds.get(step);
  }

  // The drink with one more step, or null where the module refuses it.
  withStep(step) {
    if (this.kindOf(step) === "base") return { steps: [step], layers: 0 };
    if (this.steps.length === 0) return null;
    const steps = [...this.steps, step];
    const drink = this.read(steps);
    return drink.made ? { steps, layers: drink.layers } : null;
  }

  // Applies one control's step; returns false where the step cannot apply.
  apply(step) {
    const next = this.withStep(step);
    if (!next) return false;
    this.steps = next.steps;
    this.layers = next.layers;
    return true;
  }

  order(number) {
    for (const step of ORDERS[number - 1]) this.apply(step);
  }

  // The condiment most recently added, or null.
  lastCondiment() {
    for (let i = this.steps.length - 1; i > 0; i -= 1) {
      if (this.kindOf(this.steps[i]) === "layer") return this.steps[i];
    }
    return null;
  }

  canRepeat() {
    return this.lastCondiment() !== null && this.layers < this.limit;
  }

  // Adds the last condiment as many more times as `asked` says (the Times
  // field's text), as many as the limit allows: {repeated, why}, where `why`
  // says why nothing was added or fewer than asked, else is empty.
  repeat(asked) {
    const step = this.lastCondiment();
    const room = this.limit - this.layers;
    const times = Number(asked);
    if (!step || room < 1) {
      return { repeated: false, why: "" };
    }
    if (String(asked).trim() === "" || !Number.isInteger(times) || times < 1) {
      return { repeated: false, why: `Nothing repeated: Times takes a whole ` +
        `number from 1 to ${room}, and ${String(asked).trim() === "" ? "it is empty"
          : `"${asked}" is not one`}.` };
    }
    const count = Math.min(times, room);
    const steps = [...this.steps, ...Array(count).fill(step)];
    const drink = this.read(steps);
    if (!drink.made) return { repeated: false, why: `Nothing repeated: ${drink.why}.` };
    this.steps = steps;
    this.layers = drink.layers;
    return { repeated: true, why: count < times ? `Repeated ${count} times, ` +
      `not ${times}: a drink has at most ${this.limit} layers, and this one ` +
      "has reached it." : "" };
  }

  // The element of the page the address's fragment names, or null.
  elementInAddress() {
    const fragment = location.hash.slice(1);
    try {
      return fragment ? document.getElementById(decodeURIComponent(fragment))
        : null;
    } catch {
      return null;
    }
  }

  // The drink the address names (#espresso,milk,milk), read by the module:
  // its steps, or none and why.
  inAddress() {
    const fragment = location.hash.slice(1);
    if (!fragment) return { steps: [], layers: 0, why: "" };
    let text;
    try {
      text = decodeURIComponent(fragment);
    } catch {
      return { steps: [], layers: 0, why: "it is not text" };
    }
    const steps = text.split(",");
    const drink = this.read(steps);
    return drink.made ? { steps, layers: drink.layers, why: "" }
      : { steps: [], layers: 0, why: drink.why };
  }

  // Keeps the drink in the address: one history entry per drink, none
  // where the address already names it.
  recordInAddress() {
    const wanted = this.steps.length ? `#${this.steps.join(",")}` : "";
    if (decodeURIComponent(location.hash) === wanted) return;
    history.pushState(null, "", wanted || location.pathname + location.search);
  }
}
