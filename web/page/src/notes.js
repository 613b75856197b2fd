// The figures of the page's notes: the site's sizes as measured when it
// was built (brew_sizes.js), and what the page's brewtype holds.

function kilobytes(bytes) {
  return bytes < 1024 ? `${bytes} bytes` : `${(bytes / 1024).toFixed(1)} KB`;
}

// The site's sizes, as measured when it was built.
export function describeSite(sizes) {
  const { before, whole, modules } = sizes;
  const amount = ({ bytes, gzipped }) =>
    `${kilobytes(bytes)} (${kilobytes(gzipped)} gzipped)`;
  document.getElementById("sizes").textContent =
    ` Measured when this site was built: before its first answer the page ` +
    `loads ${before.files.join(", ")}: ${amount(before)}; the whole site ` +
    `is ${amount(whole)}. The answering module carries its ` +
    `${kilobytes(modules.brew_answers.wasm)} .wasm inside; the recording ` +
    `module, ${kilobytes(modules.brew_calls.wasm)}, of which the names of ` +
    `its functions, which the recording reports, are ` +
    `${kilobytes(modules.brew_calls.names)}.`;
  const { compiler } = sizes;
  if (compiler) {
    document.getElementById("compiler-size").textContent =
      ` Of the whole site, the compiler and its editor are ` +
      `${amount(compiler)}, in ${compiler.files} files, fetched only when ` +
      "a design's code is changed.";
  }
}

// What the page's brewtype holds, and what that adds to the answering
// module, against a build that holds brewtype's two bases alone.
export function describeBrewtype(holds, sizes) {
  const item = document.getElementById("brewtype-holds");
  item.textContent = `${holds.note[0].toUpperCase()}${holds.note.slice(1)}: ` +
    `${holds.types} drink types in all, which add ` +
    `${kilobytes(sizes.brewtypeDrinks.wasm)} to brew_answers' .wasm ` +
    "(against a build that holds brewtype's two bases alone).";
  item.hidden = false;
}
