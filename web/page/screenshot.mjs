// Rewrites the kept screenshot of the page: the sixth order composed
// through the page's controls, once every design has answered it, as the
// first screen of 1400 by 900 shows it: the controls and the table. Its
// measured figures change from run to run; no test compares its pixels.
//   node screenshot.mjs SITE CHROMIUM PYTHON OUTPUT
import { control, openSite, settled } from "./browser.mjs";

const [site, chromiumPath, python, output] = process.argv.slice(2);
const opened = await openSite({ site, chromiumPath, python,
  viewport: { width: 1400, height: 900 } });
try {
  for (const name of ["Espresso", "Milk", "Chocolate syrup", "Whipped cream"]) {
    await control(opened.page, name).click();
  }
  await settled(opened.page, "espresso,milk,chocolate,whip");
  await opened.page.mouse.move(0, 0); // no button drawn as hovered
  await opened.page.screenshot({ path: output });
  if (opened.problems.length) {
    throw new Error(`the page logged: ${opened.problems.join("; ")}`);
  }
  console.log(`wrote ${output}`);
} finally {
  await opened.close();
}
