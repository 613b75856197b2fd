// Benchmarks an edit answered in chromium, for each design: from pressing
// Compile to its column's answer, cold (a fresh browser, the compiler
// downloaded from the served site) and warm (compiled again), then a drink
// composed after it; and the bytes the page fetched for it. Prints;
// asserts nothing: times are the machine's.
//   node edit_bench.mjs SITE CHROMIUM PYTHON
import { control, openSite, region, settled } from "./browser.mjs";

const [site, chromiumPath, python] = process.argv.slice(2);
// Drinks every design makes.
const DRINK = "espresso,milk";
const NEXT = `${DRINK},chocolate`;

// ms from `act` to the design's column answering the drink of `steps`.
async function timed(page, design, steps, act) {
  const started = Date.now();
  await act();
  await page.waitForFunction(([design, steps]) => {
    const cell = document.querySelector(
      `#compare td[data-yours="${design}"][data-field-row="cost"]`);
    return cell?.dataset.steps === steps && cell.textContent.startsWith("$");
  }, [design, steps], { timeout: 300000 });
  return Date.now() - started;
}

const designs = ["brewstack", "brewswitch", "brewvalue", "brewtype"];
console.log("design      cold ms  warm ms  next drink ms  fetched bytes");
for (const design of designs) {
  let fetched = 0;
  const opened = await openSite({ site, chromiumPath, python, hash: `#${DRINK}`,
    prepare: async (page) => {
      page.on("requestfinished", async (request) => {
        fetched += (await request.sizes()).responseBodySize;
      });
    } });
  try {
    const { page } = opened;
    await settled(page, DRINK);
    const before = fetched;
    await control(page, `Change ${design}'s code`).click();
    await region(page, `${design}'s code`).waitFor();
    const cold = await timed(page, design, DRINK,
      () => control(page, `Compile ${design}`).click());
    const warm = await timed(page, design, DRINK,
      () => control(page, `Compile ${design}`).click());
    const next = await timed(page, design, NEXT, () => control(page, "Chocolate syrup").click());
    console.log(`${design.padEnd(10)} ${String(cold).padStart(8)} ` +
      `${String(warm).padStart(8)} ${String(next).padStart(14)} ` +
      `${String(fetched - before).padStart(14)}`);
  } finally {
    await opened.close();
  }
}
