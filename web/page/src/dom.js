// The DOM helpers every part of the page uses: elements, code spans, a
// yield to the browser, and classic scripts loaded beside the page.

// Creates an element with attributes and children (strings or nodes).
export function el(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) {
    node.setAttribute(name, value);
  }
  node.append(...children);
  return node;
}

// Text with `code` spans, as a README or a lesson's file writes them, as
// nodes.
export function withCode(text) {
  return text.split(/`([^`]*)`/).map((part, i) =>
    (i % 2 ? el("code", {}, part) : part));
}

// Yields to the browser's event loop, unclamped (unlike a chain of timeouts).
export function yieldToBrowser() {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve();
    channel.port2.postMessage(null);
  });
}

// Loads a classic script beside the page, once, by a <script> element (a
// fetch is refused from file://); resolves when it has run. One that fails
// to load is tried again when asked again.
const scripts = new Map();
export function loadScript(src) {
  if (!scripts.has(src)) {
    scripts.set(src, new Promise((resolve, reject) => {
      const script = el("script", { src });
      script.onload = () => resolve();
      script.onerror = () => {
        scripts.delete(src);
        reject(new Error(`could not load ${src}`));
      };
      document.head.append(script);
    }));
  }
  return scripts.get(src);
}

// A promise with its resolve and reject, for what loads later.
export function deferred() {
  const later = {};
  later.promise = new Promise((resolve, reject) => {
    later.resolve = resolve;
    later.reject = reject;
  });
  return later;
}

// Shows a box's cue while its content is wider than the box.
export function cueOverflow(box, cue) {
  cue.hidden = box.scrollWidth <= box.clientWidth + 1;
}

// Shows one line of text in a part, in place of what it showed.
export function say(part, text) {
  part.replaceChildren(el("p", {}, text));
}

export function bytes(count) {
  return `${count} byte${count === 1 ? "" : "s"}`;
}
