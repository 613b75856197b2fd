// The page's Lessons section in chromium: nothing of it loads before the
// section is opened, nor a lesson's module before its button is pressed;
// each run-time lesson's report, run twice with ASan asked for two exit
// statuses, is checked against the browser's lines in the lesson's file by
// check_lesson.py, as the module tests check it under node, and its mend
// must run clean with the lesson's output; each compile-time report is
// shown as from the build, with its compiler and version.
//   node lessons_test.mjs SITE CHROMIUM PYTHON LESSONS_DIR
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { control, openSite } from "./browser.mjs";

const [site, chromiumPath, python, lessonsDir] = process.argv.slice(2);
const checker = join(lessonsDir, "check_lesson.py");
const scratch = mkdtempSync(join(tmpdir(), "brew-lessons-"));
const failures = [];
const fail = (what) => {
  failures.push(what);
  console.log(`FAILED: ${what}`);
};

// The lessons as their files say, read by the same checker: their names,
// and what the browser must show of each.
function lessonsFromFiles() {
  const list = readFileSync(join(lessonsDir, "lessons.cmake"), "utf8")
    .match(/set\(BREW_LESSON_NAMES([^)]*)\)/)[1].trim().split(/\s+/);
  const out = join(scratch, "data.js");
  const made = spawnSync(python, ["-B", checker, "page",
    ...list.map((name) => join(lessonsDir, `${name}.cpp`)),
    "--reports", scratch, "--out", out], { encoding: "utf8" });
  if (made.status !== 0) throw new Error(`check_lesson.py page: ${made.stderr}`);
  const text = readFileSync(out, "utf8");
  return JSON.parse(text.slice(text.indexOf("{"), text.lastIndexOf("}") + 1))
    .lessons;
}

// check_lesson.py's verdict on what the page showed of one run.
function verdict(lesson, shown, how) {
  const report = join(scratch, "report.txt");
  const output = join(scratch, "output.txt");
  writeFileSync(report, shown.report);
  writeFileSync(output, shown.output);
  const checked = spawnSync(python, ["-B", checker, "check", "--lesson",
    join(lessonsDir, `${lesson}.cpp`), "--tool", "browser-asan", ...how,
    "--given", report, output, "--given-status", String(shown.status)],
  { encoding: "utf8" });
  return checked.status === 0 ? null : checked.stdout.split("\n")
    .filter((line) => line.startsWith("FAILED")).join("; ");
}

// Presses a lesson's button and reads its report region once it is done.
async function press(page, name, mended) {
  const region = page.getByRole("region", { name: `${name} report`, exact: true });
  await control(page, mended ? `Run ${name} mended` : `Run ${name}`).click();
  const handle = await region.elementHandle();
  await page.waitForFunction((element) =>
    element.dataset.state === "done" || element.dataset.state === "failed",
  handle, { timeout: 60000 });
  const shown = await region.evaluate((element) => ({
    state: element.dataset.state,
    output: element.querySelector(".lesson-output").textContent,
    report: element.querySelector(".lesson-asan").textContent,
    said: element.querySelector(".lesson-status").textContent,
  }));
  // The exit status as the learner reads it, in the status line's words,
  // which also say whether a sanitizer reported, as the report shows.
  shown.status = Number(shown.said.match(/: exit status (\d+) /)?.[1]);
  const reported = /AddressSanitizer/.test(shown.report);
  if (shown.state === "done" && !shown.said.endsWith(reported
    ? "AddressSanitizer reported:" : "No sanitizer report.")) {
    fail(`Run ${name}${mended ? " mended" : ""}: the status line says ` +
      `"${shown.said}" over a report ${reported ? "of" : "without"} AddressSanitizer`);
  }
  return shown;
}

// Opens the site (served, or from a file) and the Lessons section.
async function openLessons(file) {
  const opened = await openSite({ site, chromiumPath, python, file });
  // Every file the page has loaded since it opened.
  const requested = () => opened.page.evaluate(() =>
    performance.getEntriesByType("resource").map((entry) => entry.name));
  const section = opened.page.getByRole("region", { name: "Lessons", exact: true });
  await section.waitFor();
  await opened.page.waitForLoadState("load");
  return { ...opened, requested, section };
}

const lessons = lessonsFromFiles();
const { page, problems, close, requested, section } = await openLessons(false);
try {
  const early = (await requested()).filter((url) => /\/lessons\//.test(url));
  if (early.length) fail(`loaded before the section was opened: ${early}`);

  await section.getByText("Show the lessons", { exact: true }).click();
  await page.waitForFunction(() =>
    document.getElementById("lessons").dataset.ready === "true");
  const modules = (await requested()).filter((url) => /\/lessons\/(?!lessons_data|lesson_runner)[^/]+\.js$/.test(url));
  if (modules.length) fail(`modules loaded before a button was pressed: ${modules}`);

  for (const lesson of lessons) {
    const article = page.locator(`#lesson-${lesson.name}`);
    if (await article.count() !== 1) {
      fail(`${lesson.name}: not shown in the page`);
      continue;
    }
    const text = await article.innerText();
    for (const part of ["rule", "mistake", "mend"]) {
      if (!text.includes(lesson[part])) fail(`${lesson.name}: its ${part} is not shown`);
    }
    for (const built of lesson.built) {
      const from = article.getByRole("region", { name: `${lesson.name} from the build` });
      const shown = await from.innerText();
      if (!new RegExp(`${built.tool} \\(from this site's build, .*\\d`).test(shown)) {
        fail(`${lesson.name}: ${built.tool}'s report is not named as from the build, with its version`);
      }
    }
    for (const native of lesson.native) {
      if (native.notInBrowser && !text.includes(`Not run in the browser: ${native.tool}`)) {
        fail(`${lesson.name}: does not say that ${native.tool} is not run in the browser`);
      }
    }
    if (!lesson.browser) continue;
    if (lesson.browser.notCaught &&
      !text.includes(`In the browser: not caught: ${lesson.browser.notCaught.replace(/`/g, "")}`)) {
      fail(`${lesson.name}: does not say that the browser's AddressSanitizer does not catch it`);
    }
    // The lesson as it is, with ASan asked for two exit statuses.
    for (const exitcode of [23, 24]) {
      await section.evaluate((element, code) => {
        element.dataset.asanExitcode = String(code);
      }, exitcode);
      const shown = await press(page, lesson.name, false);
      const wrong = shown.state !== "done" ? shown.said
        : verdict(lesson.name, shown, ["--exitcode", String(exitcode)]);
      if (wrong) fail(`Run ${lesson.name} (exit code ${exitcode}): ${wrong}`);
    }
    // The mend: clean, with the lesson's output.
    const mended = await press(page, lesson.name, true);
    const wrong = mended.state !== "done" ? mended.said
      : verdict(lesson.name, mended, ["--clean"]);
    if (wrong) fail(`Run ${lesson.name} mended: ${wrong}`);
    else if (!/No sanitizer report/.test(mended.said)) {
      fail(`Run ${lesson.name} mended: the page does not say that no sanitizer reported`);
    }
  }
  if (problems.length) fail(`the page logged: ${problems.join("; ")}`);
} finally {
  await close();
}

// Opened from a file, as the site also is: a lesson still runs and reports.
try {
  const caught = lessons.find((lesson) => lesson.browser?.caughtBy);
  const opened = await openLessons(true);
  try {
    await opened.section.getByText("Show the lessons", { exact: true }).click();
    await opened.section.evaluate((element) => {
      element.dataset.asanExitcode = "23";
    });
    const shown = await press(opened.page, caught.name, false);
    const wrong = shown.state !== "done" ? shown.said
      : verdict(caught.name, shown, ["--exitcode", "23"]);
    if (wrong) fail(`from a file, Run ${caught.name}: ${wrong}`);
    if (opened.problems.length) {
      fail(`from a file, the page logged: ${opened.problems.join("; ")}`);
    }
  } finally {
    await opened.close();
  }
} finally {
  rmSync(scratch, { recursive: true, force: true });
}
if (failures.length) {
  console.log(`${failures.length} of the page's lesson checks failed`);
  process.exit(1);
}
console.log(`the page's ${lessons.length} lessons: as their files say`);
