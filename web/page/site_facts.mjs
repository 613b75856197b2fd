// Writes site.js, the facts of a built site that the page states: each
// module's files and their sizes, and its WebAssembly's, whether the
// modules are single files
// (which decides whether the page opens from file://), where the repository
// is, and the code of brewtype's compiled-in drinks, from a module's names.
//   node site_facts.mjs SITE_DIR REPOSITORY
import { existsSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const MODULES = ["brew_answers", "brew_calls"];

// A reader of a WebAssembly binary's unsigned LEB128 numbers and names.
class Reader {
  constructor(bytes, at = 0) {
    this.bytes = bytes;
    this.at = at;
  }
  number() {
    let value = 0;
    let scale = 1;
    for (;;) {
      const byte = this.bytes[this.at++];
      value += (byte & 0x7f) * scale;
      scale *= 128;
      if (byte < 0x80) return value;
    }
  }
  name() {
    const length = this.number();
    this.at += length;
    return this.bytes.toString("utf8", this.at - length, this.at);
  }
}

// The number of functions a module imports: they come first in its index
// space but have no body in its code section.
function importedFunctions(reader, end) {
  let functions = 0;
  for (let count = reader.number(); count > 0; count -= 1) {
    reader.name();
    reader.name();
    const kind = reader.bytes[reader.at++];
    if (kind === 0) {
      functions += 1;
      reader.number();
    } else if (kind === 1 || kind === 2) {
      if (kind === 1) reader.at += 1; // the table's element type
      const flags = reader.bytes[reader.at++];
      reader.number();
      if (flags & 1) reader.number();
    } else if (kind === 3) {
      reader.at += 2; // a global's type and mutability
    } else {
      reader.at += 1; // a tag's attribute
      reader.number();
    }
  }
  if (reader.at > end) throw new Error("malformed import section");
  return functions;
}

// Each defined function's body size, and each function's name if the
// module keeps its names.
function functionsOf(bytes) {
  const reader = new Reader(bytes, 8);
  let imported = 0;
  const sizes = [];
  const names = new Map();
  while (reader.at < bytes.length) {
    const id = bytes[reader.at++];
    const size = reader.number();
    const end = reader.at + size;
    if (id === 2) {
      imported = importedFunctions(reader, end);
    } else if (id === 10) {
      for (let count = reader.number(); count > 0; count -= 1) {
        const body = reader.number();
        sizes.push(body);
        reader.at += body;
      }
    } else if (id === 0 && reader.name() === "name") {
      while (reader.at < end) {
        const kind = bytes[reader.at++];
        const length = reader.number();
        const next = reader.at + length;
        if (kind === 1) {
          for (let count = reader.number(); count > 0; count -= 1) {
            const index = reader.number();
            names.set(index, reader.name());
          }
        }
        reader.at = next;
      }
    }
    reader.at = end;
  }
  return sizes.map((body, i) => ({ body, name: names.get(imported + i) }));
}

// The module's WebAssembly: its .wasm, or the one its .js carries inside.
function wasmOf(site, name) {
  const file = join(site, `${name}.wasm`);
  if (existsSync(file)) return readFileSync(file);
  const inside = readFileSync(join(site, `${name}.js`), "latin1")
    .match(/data:application\/octet-stream;base64,([A-Za-z0-9+/=]+)/);
  return inside ? Buffer.from(inside[1], "base64") : null;
}

// The code of the functions whose names speak of brewtype's classes, in the
// first module that keeps its functions' names.
function brewtypeCode(site) {
  for (const name of MODULES) {
    const bytes = wasmOf(site, name);
    const functions = bytes ? functionsOf(bytes) : [];
    if (!functions.some((f) => f.name)) continue;
    const brewtype = functions.filter((f) => f.name?.includes("brewtype::"));
    return {
      module: name,
      functions: brewtype.length,
      bytes: brewtype.reduce((sum, f) => sum + f.body, 0),
      codeBytes: functions.reduce((sum, f) => sum + f.body, 0),
    };
  }
  return null;
}

const [site, repository] = process.argv.slice(2);
const modules = MODULES.map((name) => ({
  name,
  files: [".js", ".wasm"].map((extension) => `${name}${extension}`)
    .filter((file) => existsSync(join(site, file)))
    .map((file) => ({ file, bytes: statSync(join(site, file)).size })),
  wasmBytes: wasmOf(site, name)?.length ?? 0,
}));
const facts = {
  modules,
  singleFile: modules.every(({ files }) => files.length === 1),
  repository,
  brewtypeCode: brewtypeCode(site),
};
writeFileSync(join(site, "site.js"),
  "// The facts of this site, written when it was built.\n" +
  `var brewSite = ${JSON.stringify(facts, null, 2)};\n`);
