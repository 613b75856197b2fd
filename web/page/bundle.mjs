// Bundles the page's ES modules (src/) into the site's classic scripts with
// esbuild, so that the page also opens from file://, where a browser loads
// no module: page.js, which index.html names, and views.js and lessons.js,
// which page.js loads after its first answer; editor.js and the compile
// worker, which a learner's change of a design's code loads. Each bundle
// carries the modules it imports; they share what they must through
// window.brew.
//   node bundle.mjs SITE
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { requirePackage } from "./packages.mjs";

const { build } = requirePackage("esbuild");
const [site] = process.argv.slice(2);
const src = fileURLToPath(new URL("src/", import.meta.url));
// The page's npm packages, which the bundles that carry them import.
const packages = join(dirname(requirePackage.resolve("esbuild/package.json")), "..");

// What every bundle shares: each carries the modules it imports, and one
// whose import is wrong fails the build.
const bundled = (options) => build({
  outdir: site,
  nodePaths: [packages],
  bundle: true,
  format: "iife",
  target: "es2022",
  charset: "utf8",
  logLevel: "warning",
  logOverride: { "import-is-undefined": "error" },
  ...options,
});

await bundled({
  entryPoints: {
    page: join(src, "page.js"),
    views: join(src, "site_views.js"),
    lessons: join(src, "lessons.js"),
  },
});
// The editor, loaded when a learner asks to change a design's code:
// CodeMirror inside.
await bundled({ entryPoints: { editor: join(src, "changing.js") }, minify: true });
// The compile worker, a module worker that imports npm's Clang from the
// site's compiler folder when a learner asks for it; the shim inside.
await bundled({
  entryPoints: { compile_worker: join(src, "compile_worker.js") },
  format: "esm",
});
