// A lesson Clang catches, compiled by the page's own Clang in chromium,
// driven by the controls' names: `Compile condiment_chosen_at_run_time`
// lists Clang's error at the lesson's line, as the line the build's Clang
// gave (the lesson's data, from its file) says, with its message; mended
// in the editor (BREW_MENDED defined above the rest), it compiles cleanly
// and runs to exit status 0.
//   node lesson_compile_test.mjs SITE CHROMIUM PYTHON
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { control, openSite } from "./browser.mjs";

const [site, chromiumPath, python] = process.argv.slice(2);
const NAME = "condiment_chosen_at_run_time";
const failures = [];
const check = (ok, what) => {
  if (!ok) {
    failures.push(what);
    console.log(`FAILED: ${what}`);
  }
};
const data = readFileSync(join(site, "lessons", "lessons_data.js"), "utf8");
const value = ".lessons = ";
const lesson = JSON.parse(data.slice(data.indexOf(value) + value.length,
  data.lastIndexOf(";"))).find((each) => each.name === NAME);
const [, file, line, level, message] =
  /^(.*?):(\d+): (error|warning): (.*)$/.exec(lesson.clang.line);

const { page, problems, close } = await openSite({ site, chromiumPath, python });
try {
  const section = page.getByRole("region", { name: "Lessons", exact: true });
  await section.getByText("Show the lessons", { exact: true }).click();
  const compiler = page.getByRole("region", { name: `${NAME}'s compiler`, exact: true });
  const status = compiler.locator(".lesson-compile-status");
  const done = /^(This page's Clang|The compiler failed)/;
  await control(page, `Compile ${NAME}`).click();
  await status.getByText(done).waitFor({ timeout: 240000 });
  const listed = await compiler.locator(".diagnostics li").allTextContents();
  check(listed.some((text) => new RegExp(`^${file}:${line}:\\d+: ${level}: `).test(text) &&
    text.endsWith(message)),
  `${NAME}: no ${level} at ${file}:${line} "${message}" among ${JSON.stringify(listed)}`);
  // Mended in the editor, it compiles and runs.
  const box = page.getByRole("textbox", { name: lesson.file, exact: true });
  await box.click();
  await page.keyboard.press("Control+Home");
  await page.keyboard.insertText("#define BREW_MENDED\n");
  await control(page, `Compile ${NAME}`).click();
  await status.getByText(/compiled it|did not compile|failed/).waitFor({ timeout: 120000 });
  const said = await status.textContent();
  check(said.endsWith("compiled it cleanly; it ran: exit status 0."),
    `${NAME} mended: ${said} ${await compiler.locator(".lesson-compile-output").textContent()}`);
  check(problems.length === 0, `the page's problems: ${problems.join("; ")}`);
} finally {
  await close();
}
if (failures.length) process.exit(1);
console.log(`${NAME}: the page's Clang gives its error at line ${line}, and its mend runs`);
