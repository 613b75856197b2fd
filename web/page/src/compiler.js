// The main thread's side of the compile worker (compile_worker.js, whose
// top comment gives its API): the worker started at the first request, each
// request a promise of its reply, progress told to `onProgress`.
let worker = null;
let next = 0;
const waiting = new Map();

function start() {
  worker = new Worker(new URL("compile_worker.js", document.baseURI),
    { type: "module" });
  worker.onmessage = ({ data }) => {
    const request = waiting.get(data.id);
    if (!request) return;
    if (data.kind === "progress") {
      request.onProgress?.(data);
      return;
    }
    waiting.delete(data.id);
    if (data.kind === "failed") request.reject(new Error(data.message));
    else request.resolve(data);
  };
  worker.onerror = (event) => {
    for (const request of waiting.values()) {
      request.reject(new Error(event.message || "the compile worker failed"));
    }
    waiting.clear();
  };
}

// Sends the worker a request; resolves with its reply.
function ask(message, onProgress) {
  if (!worker) start();
  next += 1;
  const id = next;
  return new Promise((resolve, reject) => {
    waiting.set(id, { resolve, reject, onProgress });
    worker.postMessage({ id, ...message });
  });
}

// Compiles the design with `files` ({PATH: TEXT}) over its shipped files,
// answering the drink of `steps` (may be "").
export function compileDesign(design, files, steps, onProgress) {
  return ask({ kind: "compile", design, files, steps }, onProgress);
}

// Compiles a lesson's file, `text` at `path`, and runs it if it compiles.
export function compileLesson(path, text, onProgress) {
  return ask({ kind: "lesson", path, text }, onProgress);
}

// The latest edit's answer and the shipped code's for the drink.
export function answerDrink(design, steps) {
  return ask({ kind: "answer", design, steps });
}
