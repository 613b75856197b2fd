// Prepares the site's compiler folder under node, with the same Clang the
// page runs: the precompiled header of the standard headers the designs
// use, the menu and the driver compiled once into objects, the sources the
// page compiles, and the manifest completed with the objects and Clang's
// version (the page's src/clang_job.js says what it holds).
//   node prepare.mjs INPUTS ROOT FOLDER
// INPUTS is the manifest as configure wrote it; ROOT the project's root;
// FOLDER the site's compiler folder.
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { requirePackage } from "../page/packages.mjs";
import { PCH, menuArgs, objectName, pageSources, pchArgs, pchSource, put }
  from "../page/src/clang_job.js";

const [inputs, root, folder] = process.argv.slice(2);
const manifest = JSON.parse(readFileSync(inputs, "utf8"));
const { runClang } = await import(requirePackage.resolve("@yowasp/clang"));

// Clang's output, to show where a compile fails.
const run = async (args, tree) => {
  let said = "";
  const decoder = new TextDecoder();
  const write = (bytes) => { if (bytes) said += decoder.decode(bytes); };
  try {
    return { tree: await runClang(args, tree,
      { stdout: write, stderr: write, fetchProgress: () => {} }), said };
  } catch (error) {
    throw new Error(`${args.join(" ")} failed:\n${said || error.message}`);
  }
};

const shipped = pageSources(manifest);
const tree = { "std.h": pchSource(manifest) };
let ownBytes = 0;
for (const path of [...shipped, ...manifest.menu.sources]) {
  const text = readFileSync(join(root, path));
  put(tree, path, text.toString("utf8"));
  if (!shipped.includes(path)) continue;
  const copy = join(folder, "src", path);
  mkdirSync(dirname(copy), { recursive: true });
  writeFileSync(copy, text);
  ownBytes += text.length;
}

const pch = (await run(pchArgs(manifest), tree)).tree[PCH];
writeFileSync(join(folder, PCH), pch);
put(tree, PCH, pch);
const built = (await run(menuArgs(manifest), tree)).tree;
mkdirSync(join(folder, "obj"), { recursive: true });
manifest.objects = manifest.menu.sources.map(objectName);
for (const name of manifest.objects) writeFileSync(join(folder, "obj", name), built[name]);
// The bytes the page fetches beside Clang's own.
manifest.ownBytes = ownBytes + pch.length +
  manifest.objects.reduce((sum, name) => sum + built[name].length, 0);
const version = await run(["clang++", "--version"], {});
manifest.version = version.said.split("\n")[0];
writeFileSync(join(folder, "manifest.json"), `${JSON.stringify(manifest, null, 1)}\n`);
console.log(`${manifest.version}: ${PCH} of ${pch.length} bytes, ` +
  `${manifest.objects.length} objects`);
