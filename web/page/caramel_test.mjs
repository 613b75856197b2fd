// Caramel added to each design as its README says, in chromium, driven by
// the controls' names: before, no Caramel control, and each shipped design
// refuses espresso,caramel for want of caramel; `Add caramel to DESIGN as
// its README says` puts the README's steps in the design's files
// (condiment_changes.json, which the build reads from the README) and
// compiles them; the table beside it gives what the change took in each
// design, as counted from the steps; the Caramel control appears; and the
// design's `(your code)` column answers espresso,caramel as espresso with
// ", with caramel" at 1 dollar more, the README's price; with every design
// reset, the Caramel control goes.
//   node caramel_test.mjs SITE CHROMIUM PYTHON
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { control, openSite, settled } from "./browser.mjs";

const [site, chromiumPath, python] = process.argv.slice(2);
const changes = JSON.parse(readFileSync(join(site, "condiment_changes.json"), "utf8"));
const failures = [];
const check = (ok, what) => {
  if (!ok) {
    failures.push(what);
    console.log(`FAILED: ${what}`);
  }
};
const PARTS = ["library", "kit", "tests", "program", "others"];
const took = (counts) => counts ? `${counts.files.length} ` +
  `${counts.files.length === 1 ? "file" : "files"}: ${counts.added} lines ` +
  `added, ${counts.changed} changed or removed` : "—";

// The shipped design's answer of the drink shown, from its column.
const shippedAnswer = (page, design) => page.evaluate((design) => {
  const cell = (row) => document.querySelector(
    `#compare td[data-design="${design}"][data-field-row="${row}"]`);
  return { description: cell("description").querySelector('[data-field="description"]')
    ?.textContent ?? null, why: cell("description").querySelector('[data-field="why"]')
    ?.textContent ?? null, cost: cell("cost").textContent };
}, design);

// The design's (your code) answer, once it has answered STEPS.
async function yoursAnswer(page, design, steps) {
  await page.waitForFunction(([design, steps]) => {
    const cell = document.querySelector(
      `td[data-yours="${design}"][data-field-row="description"]`);
    return cell?.dataset.steps === steps &&
      cell.querySelector('[data-field="description"], [data-field="why"]');
  }, [design, steps], { timeout: 120000 });
  return page.evaluate((design) => {
    const cell = (row) => document.querySelector(
      `td[data-yours="${design}"][data-field-row="${row}"]`);
    return { description: cell("description").querySelector('[data-field="description"]')
      ?.textContent ?? null, why: cell("description").querySelector('[data-field="why"]')
      ?.textContent ?? null, cost: cell("cost").textContent };
  }, design);
}

const { page, problems, close } = await openSite({ site, chromiumPath, python,
  hash: "#espresso" });
try {
  await settled(page, "espresso");
  const espresso = {};
  for (const design of Object.keys(changes)) {
    espresso[design] = await shippedAnswer(page, design);
  }
  for (const design of Object.keys(changes)) {
    await page.goto(`${page.url().split("#")[0]}#espresso,caramel`);
    await settled(page, "espresso,caramel");
    const shipped = await shippedAnswer(page, design);
    // A design whose README's steps are in this build makes it already.
    if (changes[design].followed) {
      check(shipped.description === `${espresso[design].description}, with caramel`,
        `${design}: the shipped design, its steps followed: ${JSON.stringify(shipped)}`);
    } else {
      check(/no caramel/.test(shipped.why ?? ""),
        `${design}: the shipped design's why: ${shipped.why}`);
    }
    await page.goto(`${page.url().split("#")[0]}#espresso`);
    await settled(page, "espresso");
    await control(page, `Change ${design}'s code`).click();
    const adding = control(page, `Add caramel to ${design} as its README says`);
    await adding.waitFor({ timeout: 30000 });
    // What the change took, in each design, as the steps count it.
    const table = page.locator(`[data-change="${design}"] table.caramel-took`);
    await table.waitFor();
    for (const [each, { took: counts }] of Object.entries(changes)) {
      for (const part of PARTS) {
        const shown = await table.locator(`tr[data-took="${each}"] td[data-part="${part}"]`)
          .textContent();
        check(shown === took(counts[part]),
          `${design}'s table, ${each} ${part}: ${shown}, the steps ${took(counts[part])}`);
      }
    }
    await adding.click();
    const compiler = page.getByRole("region", { name: `${design}'s compiler`, exact: true });
    await compiler.getByText(/^(Compiled cleanly|Did not compile|The compiler failed)/)
      .waitFor({ timeout: 240000 });
    const status = await compiler.locator(".compiler-status").textContent();
    check(status.startsWith("Compiled cleanly"), `${design}: ${status} ` +
      (await compiler.locator(".compiler-output").textContent()).slice(0, 2000));
    // Each file the page compiles holds the README's steps, kept as an edit.
    const kept = await page.evaluate((design) => Object.fromEntries(
      Object.keys(localStorage).filter((key) => key.startsWith(`brew-code:${design}:`))
        .map((key) => [key.slice(`brew-code:${design}:`.length), localStorage[key]])),
    design);
    for (const [path, text] of Object.entries(changes[design].files)) {
      if (path in kept) check(kept[path] === text, `${design}: ${path} is not the README's`);
    }
    check((Object.keys(kept).length > 0 || changes[design].followed) &&
      Object.keys(kept).every((path) => path in changes[design].files),
    `${design}: the files changed: ${Object.keys(kept).join(", ")}`);
    // The Caramel control, once compiled code makes caramel, composes it.
    await control(page, "Caramel").waitFor({ timeout: 120000 });
    await control(page, "Caramel").click();
    await settled(page, "espresso,caramel");
    const yours = await yoursAnswer(page, design, "espresso,caramel");
    const wanted = { description: `${espresso[design].description}, with caramel`,
      why: null, cost: `$${Number(espresso[design].cost.replace("$", "")) + 1}` };
    check(JSON.stringify(yours) === JSON.stringify(wanted),
      `${design} (your code), espresso,caramel: ${JSON.stringify(yours)}, ` +
      `the README's ${JSON.stringify(wanted)}`);
    console.log(`${design}: ${JSON.stringify(yours)}`);
  }
  // Reset, no code compiled here makes caramel: the control goes, unless a
  // shipped design makes it.
  for (const design of Object.keys(changes)) {
    check(await control(page, "Caramel").count() === 1, `Caramel not offered before ${design} is reset`);
    await control(page, `Reset ${design}'s code`).click();
  }
  if (!Object.values(changes).some((change) => change.followed)) {
    await control(page, "Caramel").waitFor({ state: "detached", timeout: 10000 })
      .catch(() => check(false, "Caramel still offered with every design reset"));
  }
  check(problems.length === 0, `the page's problems: ${problems.join("; ")}`);
} finally {
  await close();
}
if (failures.length) {
  console.log(`${failures.length} failed`);
  process.exit(1);
}
console.log("caramel added to each design as its README says");
