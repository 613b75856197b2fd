// Each lesson Clang catches, compiled by the page's own Clang in chromium,
// driven by the controls' names: `Compile LESSON` lists Clang's diagnostic
// as the line the build's Clang gave (the lesson's data, from its file):
// condiment_chosen_at_run_time's error at its line, and each other's;
// mended in the editor (BREW_MENDED defined above the rest), each compiles
// cleanly and runs to exit status 0.
//   node lesson_compile_test.mjs SITE CHROMIUM PYTHON
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { control, openSite } from "./browser.mjs";

const [site, chromiumPath, python] = process.argv.slice(2);
const failures = [];
const check = (ok, what) => {
  if (!ok) {
    failures.push(what);
    console.log(`FAILED: ${what}`);
  }
};
const data = readFileSync(join(site, "lessons", "lessons_data.js"), "utf8");
const value = ".lessons = ";
const lessons = JSON.parse(data.slice(data.indexOf(value) + value.length,
  data.lastIndexOf(";"))).filter((each) => each.clang);
check(lessons.some((each) => each.name === "condiment_chosen_at_run_time"),
  "condiment_chosen_at_run_time has no Compile part");
// The build's line as a pattern of Clang's text: "…" any text, and the
// column after the line number, which the lessons' lines leave out.
const pattern = (line) => new RegExp(`^${line.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")
  .replaceAll("…", ".*").replace(/:(\d+|\.\*): /, ":$1:\\d+: ")}$`);

const { page, problems, close } = await openSite({ site, chromiumPath, python });
try {
  const section = page.getByRole("region", { name: "Lessons", exact: true });
  await section.getByText("Show the lessons", { exact: true }).click();
  for (const lesson of lessons) {
    const name = lesson.name;
    const compiler = page.getByRole("region", { name: `${name}'s compiler`, exact: true });
    const status = compiler.locator(".lesson-compile-status");
    await control(page, `Compile ${name}`).click();
    await status.getByText(/^(This page's Clang|The compiler failed)/)
      .waitFor({ timeout: 240000 });
    const listed = await compiler.locator(".diagnostics li").allTextContents();
    check(listed.some((text) => pattern(lesson.clang.line).test(text)),
      `${name}: none of ${JSON.stringify(listed)} is the build's ${lesson.clang.line}`);
    // Mended in the editor, it compiles and runs.
    const box = page.getByRole("textbox", { name: lesson.file, exact: true });
    await box.click();
    await page.keyboard.press("Control+Home");
    await page.keyboard.insertText("#define BREW_MENDED\n");
    await control(page, `Compile ${name}`).click();
    await status.getByText(/compiled it|did not compile|failed/).waitFor({ timeout: 120000 });
    const said = await status.textContent();
    check(said.endsWith("compiled it cleanly; it ran: exit status 0."),
      `${name} mended: ${said} ${await compiler.locator(".lesson-compile-output").textContent()}`);
    console.log(`${name}: ${listed.length} diagnostics; mended: ${said}`);
  }
  check(problems.length === 0, `the page's problems: ${problems.join("; ")}`);
} finally {
  await close();
}
if (failures.length) process.exit(1);
console.log("each lesson Clang catches gives the build's line here, and its mend runs");
