// What the page's Clang is asked, shared by the build (web/compile/
// prepare.mjs, under node) and the page's compile worker: the arguments of
// each compile, from the site's compiler/manifest.json, and the file trees
// it reads. The manifest (written by web/compile/CMakeLists.txt, completed
// by prepare.mjs) holds:
//   flags, warnings: the compile's flags and the project's warning set
//   standardHeaders: the headers the precompiled header std.h.pch holds
//   menu: {headers, sources}: the menu and the driver, compiled once into
//     objects (prepare.mjs), linked with every design
//   designs: {DESIGN: {files, sources, kit}}: each design's files the page
//     compiles, by path from the project's root, those of them compiled,
//     and its kit's header and namespace
//   servedKit: the source that names the design's kit to the driver
//   objects: the objects' names in compiler/obj/; version: Clang's own line

// The precompiled header's source and its name.
export const PCH = "std.h.pch";
export function pchSource(manifest) {
  return manifest.standardHeaders.map((name) => `#include <${name}>\n`).join("");
}

// The arguments that make the precompiled header from std.h.
export function pchArgs(manifest) {
  return ["clang++", ...manifest.flags, "-x", "c++-header", "std.h", "-o", PCH];
}

// Every compile's own flags: the warnings, the project's root as the
// include path, and the precompiled header; Clang's plain text diagnostics.
function compileFlags(manifest) {
  return [...manifest.flags, ...manifest.warnings, "-I.", "-include-pch", PCH,
    "-fno-color-diagnostics"];
}

// The arguments that compile the menu and the driver into objects.
export function menuArgs(manifest) {
  return ["clang++", ...compileFlags(manifest), "-c", ...manifest.menu.sources];
}

// The object each source of the menu compiles to.
export function objectName(source) {
  return source.split("/").at(-1).replace(/\.cpp$/, ".o");
}

// The condiments of a drink's steps, as brewtype's kit's parameter names
// them ("milk,chocolate"): its steps but the base, `off` and `copy`.
export function condimentsOf(steps) {
  return steps.split(",").slice(1).filter((step) =>
    step !== "off" && step !== "copy").join(",");
}

// The arguments that compile DESIGN's sources with its kit and link them
// with the menu's objects into PROGRAM; for a kit with a parameter for one
// drink (brewtype's), only the types of the drink of `steps`.
export function designArgs(manifest, design, steps, program) {
  const { sources, kit, oneDrink } = manifest.designs[design];
  const drink = [];
  if (oneDrink) {
    const condiments = condimentsOf(steps);
    drink.push(condiments ? `-D${oneDrink.drink}="${condiments}"`
      : `-D${oneDrink.none}=0`);
  }
  return ["clang++", ...compileFlags(manifest), ...drink,
    `-DBREW_KIT_HEADER="${kit.header}"`, `-DBREW_KIT=${kit.namespace}`,
    ...sources, manifest.servedKit, ...manifest.objects.map((name) => `obj/${name}`),
    "-o", program];
}

// The sources the page fetches into compiler/src/ and compiles from: the
// menu's headers, the kit's naming and every design's files.
export function pageSources(manifest) {
  return [...new Set([...manifest.menu.headers, manifest.servedKit,
    ...Object.values(manifest.designs).flatMap(({ files }) => files)])];
}

// Puts `data` at `path` ("brewstack/beverage.h") in the tree.
export function put(tree, path, data) {
  const parts = path.split("/");
  let folder = tree;
  for (const part of parts.slice(0, -1)) folder = folder[part] ??= {};
  folder[parts.at(-1)] = data;
}

// Clang's diagnostics in its text, each {file, line, column, level,
// message, text}: errors, warnings and the notes that follow them, their
// files by path from the project's root ("./brewstack/beverage.h" where
// found through -I. is brewstack/beverage.h); one said of a header that
// several sources include, once.
export function diagnostics(output) {
  const found = [];
  const said = new Set();
  const line = /^([^\s:][^:]*):(\d+):(\d+): (fatal error|error|warning|note): (.*)$/;
  for (const text of output.split("\n")) {
    const match = line.exec(text);
    if (!match) continue;
    const [, named, at, column, level, message] = match;
    const file = named.replace(/^(\.\/)+/, "");
    const key = `${file}:${at}:${column}: ${level}: ${message}`;
    if (said.has(key)) continue;
    said.add(key);
    found.push({ file, line: Number(at), column: Number(column),
      level: level === "fatal error" ? "error" : level, message, text });
  }
  return found;
}
