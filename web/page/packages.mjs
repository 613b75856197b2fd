// The page's npm packages, for its scripts under node: CMake installs them
// (package-lock.json) into the build folder and names that folder in
// BREW_PAGE_PACKAGES, so that nothing is installed in the source tree. An
// ESM import looks for a package beside the importing file only, so they
// are loaded through a require rooted in that folder.
import { createRequire } from "node:module";
import { join } from "node:path";

const folder = process.env.BREW_PAGE_PACKAGES;
if (!folder) {
  throw new Error("BREW_PAGE_PACKAGES is not set: it names the folder " +
    "holding the page's npm packages, which ctest and the build set " +
    "(web/page/CMakeLists.txt)");
}

// The package of this name, installed in that folder.
export const requirePackage = createRequire(join(folder, "package.json"));
