// The page's compile worker (site/compile_worker.js, a module worker):
// compiles a learner's edit of a design with npm's Clang, links it with the
// menu and driver compiled at build time, and runs it with the WASI shim
// to answer drinks; the shipped code, compiled by the same Clang, answers
// beside it. Nothing of it loads before the learner asks.
//
// Its API, by message (compiler.js is its client):
//   {id, kind: "compile", design, files: {PATH: TEXT}, steps}
//     compiles the design's files as given (a path missing from `files` is
//     the shipped file); replies, after any number of
//     {id, kind: "progress", doing, done, total} (the first download's
//     bytes, in `done` of `total`, while `doing` is "downloading"), with
//     {id, kind: "compiled", design, ok, output, diagnostics, version,
//      seconds, answers}: Clang's own output, its diagnostics
//     (clang_job.js's diagnostics()), its version line, the compile's
//     seconds, and `answers` of `steps` as "answer" gives them (null where
//     it did not compile or steps is empty).
//   {id, kind: "answer", design, steps}
//     replies {id, kind: "answered", design, steps, yours, shipped}: the
//     answer of the latest edit that compiled and of the shipped code, each
//     the kit's JSON answer ({made, description, cost, build, ask, ...} or
//     {made: false, why}), or {compiled: false, why} where the edit does
//     not compile; for a kit with a one-drink parameter, each drink is a
//     compile of its own.
//   {id, kind: "lesson", path, text}
//     compiles a lesson's file (`text`, at `path`) with -Wall and the
//     library sources it reaches, and runs it if it compiled; replies
//     {id, kind: "lessoned", ok, output, diagnostics, version, ran}: `ran`
//     {status (null where it trapped), stdout, stderr}, or null where it
//     did not compile.
//   A request that fails replies {id, kind: "failed", message}.
import { ConsoleStdout, File, OpenFile, WASI } from "@bjorn3/browser_wasi_shim";
import { PCH, designArgs, diagnostics, pageSources, pchSource, put } from "./clang_job.js";

const folder = new URL("compiler/", self.location.href);
let tools = null; // {runClang, manifest, tree} once loaded
// Each design's latest edit: its files, whether it compiled, and its
// programs by drink ("" for a kit that makes any drink).
const edits = new Map();
const shipped = new Map(); // each design's shipped programs, by drink

// Fetches `url`'s bytes, telling `progress` of each chunk.
async function fetchBytes(url, progress) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status}`);
  const reader = response.body.getReader();
  const chunks = [];
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    chunks.push(value);
    progress(value.length);
  }
  return new Uint8Array(await new Blob(chunks).arrayBuffer());
}

// Loads Clang, the manifest, the precompiled header, the objects and the
// shipped sources, telling `tell` the bytes fetched.
async function load(tell) {
  const manifest = await (await fetch(new URL("manifest.json", folder))).json();
  let clangDone = 0;
  let clangTotal = 0;
  let ownDone = 0;
  const say = () => tell({ doing: "downloading", done: clangDone + ownDone,
    total: clangTotal + manifest.ownBytes });
  const add = (count) => { ownDone += count; say(); };
  const { runClang } = await import(new URL("clang/bundle.js", folder).href);
  // Clang fetches its own files at its first run.
  const ready = runClang(null, {}, { fetchProgress: ({ doneLength, totalLength }) => {
    clangDone = doneLength;
    clangTotal = totalLength;
    say();
  } });
  const tree = { "std.h": pchSource(manifest) };
  const sources = pageSources(manifest);
  const [pch, objects, texts] = await Promise.all([
    fetchBytes(new URL(PCH, folder), add),
    Promise.all(manifest.objects.map((name) =>
      fetchBytes(new URL(`obj/${name}`, folder), add))),
    Promise.all(sources.map(async (path) => {
      const bytes = await fetchBytes(new URL(`src/${path}`, folder), add);
      return new TextDecoder().decode(bytes);
    })),
  ]);
  await ready;
  put(tree, PCH, pch);
  manifest.objects.forEach((name, i) => put(tree, `obj/${name}`, objects[i]));
  sources.forEach((path, i) => put(tree, path, texts[i]));
  return { runClang, manifest, tree };
}

// The key of a drink's program: the drink, for a kit with a one-drink
// parameter; "" for one that makes any drink.
function drinkKey(design, steps) {
  return tools.manifest.designs[design].oneDrink ? steps : "";
}

// The tree's folders copied, its files shared: Clang's run reads them.
function copyFolders(tree) {
  return Object.fromEntries(Object.entries(tree).map(([name, entry]) =>
    [name, typeof entry === "string" || entry instanceof Uint8Array ? entry
      : copyFolders(entry)]));
}

// Compiles the design's files (`files` over the shipped ones) for the
// drink of `steps`: {program (a WebAssembly.Module) or null, output}.
async function compileProgram(design, files, steps) {
  const tree = copyFolders(tools.tree);
  for (const [path, text] of Object.entries(files)) put(tree, path, text);
  let output = "";
  const decoder = new TextDecoder();
  const write = (bytes) => { if (bytes) output += decoder.decode(bytes, { stream: true }); };
  try {
    const made = await tools.runClang(designArgs(tools.manifest, design, steps,
      "answers.wasm"), tree, { stdout: write, stderr: write });
    return { program: await WebAssembly.compile(made["answers.wasm"]), output };
  } catch (error) {
    if (error.files === undefined) throw error; // not Clang's exit
    return { program: null, output };
  }
}

// The answer the program gives for the drink of `steps`: the driver's
// line, read.
async function run(program, steps) {
  const lines = [];
  const errors = [];
  const wasi = new WASI(["answers", steps], [], [
    new OpenFile(new File([])),
    ConsoleStdout.lineBuffered((line) => lines.push(line)),
    ConsoleStdout.lineBuffered((line) => errors.push(line)),
  ]);
  const instance = await WebAssembly.instantiate(program,
    { wasi_snapshot_preview1: wasi.wasiImport });
  const status = wasi.start(instance);
  if (status !== 0 || lines.length !== 1) {
    return { made: false, why: `the program ended with status ${status}` +
      (errors.length ? `: ${errors.join(" ")}` : "") };
  }
  return JSON.parse(lines[0]).answer;
}

// The program of `programs` (by drink) for the drink, compiled if need be:
// {program, output}.
async function programFor(programs, design, files, steps) {
  const key = drinkKey(design, steps);
  if (!programs.has(key)) programs.set(key, await compileProgram(design, files, steps));
  return programs.get(key);
}

// The answers of the latest edit and of the shipped code for the drink.
async function answer(design, steps) {
  if (!tools) return { yours: { compiled: false, why: "not compiled yet" }, shipped: null };
  const edit = edits.get(design);
  if (!shipped.has(design)) shipped.set(design, new Map());
  const ship = await programFor(shipped.get(design), design, {}, steps);
  const shippedAnswer = ship.program ? await run(ship.program, steps)
    : { made: false, why: "the shipped code did not compile" };
  let yours = { compiled: false, why: "not compiled yet" };
  if (edit && !edit.ok) {
    yours = { compiled: false, why: "your code does not compile" };
  } else if (edit) {
    const made = await programFor(edit.programs, design, edit.files, steps);
    yours = made.program ? await run(made.program, steps)
      : { compiled: false, why: "your code does not compile for this drink",
        output: made.output };
  }
  return { yours, shipped: shippedAnswer };
}

async function compile({ id, design, files, steps }) {
  if (!tools) {
    tools = await load((progress) => postMessage({ id, kind: "progress", ...progress }));
  }
  postMessage({ id, kind: "progress", doing: "compiling" });
  const started = performance.now();
  // A kit with a one-drink parameter is compiled for the current drink.
  const { program, output } = await compileProgram(design, files, steps);
  const seconds = (performance.now() - started) / 1000;
  const programs = new Map();
  if (program) programs.set(drinkKey(design, steps), { program, output });
  edits.set(design, { files, ok: program !== null, programs });
  return { kind: "compiled", design, ok: program !== null, output,
    diagnostics: diagnostics(output), version: tools.manifest.version, seconds,
    answers: program && steps ? await answer(design, steps) : null };
}

// The library sources a lesson's file reaches: each `#include "..."` of it
// followed through the tree, either branch of an #ifdef, and the source
// beside each header reached that some design compiles.
function reachedSources(tree, text) {
  const compiled = new Set(Object.values(tools.manifest.designs)
    .flatMap(({ sources }) => sources));
  const seen = new Set();
  const found = [];
  const follow = (source) => {
    for (const [, name] of source.matchAll(/^\s*#\s*include\s*"([^"]+)"/gm)) {
      if (seen.has(name)) continue;
      seen.add(name);
      const parts = name.split("/");
      const header = parts.reduce((folder, part) => folder?.[part], tree);
      if (typeof header !== "string") continue;
      const beside = name.replace(/\.h$/, ".cpp");
      if (compiled.has(beside)) found.push(beside);
      follow(header);
    }
  };
  follow(text);
  return found;
}

async function lesson({ id, path, text }) {
  if (!tools) {
    tools = await load((progress) => postMessage({ id, kind: "progress", ...progress }));
  }
  postMessage({ id, kind: "progress", doing: "compiling" });
  const tree = copyFolders(tools.tree);
  put(tree, path, text);
  let output = "";
  const decoder = new TextDecoder();
  const write = (bytes) => { if (bytes) output += decoder.decode(bytes, { stream: true }); };
  let program = null;
  try {
    const made = await tools.runClang(["clang++", ...tools.manifest.flags, "-Wall",
      "-I.", "-include-pch", PCH, "-fno-color-diagnostics", path,
      ...reachedSources(tree, text), "-o", "lesson.wasm"], tree,
    { stdout: write, stderr: write });
    program = await WebAssembly.compile(made["lesson.wasm"]);
  } catch (error) {
    if (error.files === undefined) throw error; // not Clang's exit
  }
  let ran = null;
  if (program) {
    const stdout = [];
    const stderr = [];
    const wasi = new WASI(["lesson"], [], [new OpenFile(new File([])),
      ConsoleStdout.lineBuffered((line) => stdout.push(line)),
      ConsoleStdout.lineBuffered((line) => stderr.push(line))]);
    let status = null;
    try {
      const instance = await WebAssembly.instantiate(program,
        { wasi_snapshot_preview1: wasi.wasiImport });
      status = wasi.start(instance);
    } catch (error) {
      stderr.push(`the program stopped: ${error.message}`); // a trap
    }
    ran = { status, stdout: stdout.join("\n"), stderr: stderr.join("\n") };
  }
  return { kind: "lessoned", ok: program !== null, output,
    diagnostics: diagnostics(output), version: tools.manifest.version, ran };
}

// Requests are served one at a time, in order.
let queue = Promise.resolve();
self.onmessage = ({ data }) => {
  queue = queue.then(async () => {
    try {
      const reply = data.kind === "compile" ? await compile(data)
        : data.kind === "lesson" ? await lesson(data) : { kind: "answered", design: data.design, steps: data.steps,
          ...(await answer(data.design, data.steps)) };
      postMessage({ id: data.id, ...reply });
    } catch (error) {
      postMessage({ id: data.id, kind: "failed", message: String(error.message || error) });
    }
  });
};
