// The page's Lessons section in chromium: nothing of it loads before the
// section is opened, nor a lesson's module before its button is pressed;
// each run-time lesson's report, run twice with ASan asked for two exit
// statuses, is checked against the browser's lines in the lesson's file by
// check_lesson.py, as the module tests check it under node, and its mend
// must run clean with the lesson's output; the status line says what the
// run gave, in words, and the status checked is the one it says; each
// native tool's whole report shown is checked against that tool's lines;
// each lesson's code is listed without its test annotations, numbered as
// in the file; the reports wrap at 390 px, and axe-core finds nothing in
// the section at either width; each compile-time report is shown as from
// the build, with its compiler and version.
//   node lessons_test.mjs SITE CHROMIUM PYTHON LESSONS_DIR
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { control, openSite } from "./browser.mjs";
import { requirePackage } from "./packages.mjs";

const [site, chromiumPath, python, lessonsDir] = process.argv.slice(2);
const checker = join(lessonsDir, "check_lesson.py");
const axePath = requirePackage.resolve("axe-core/axe.min.js");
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
  const value = ".lessons = ";
  return JSON.parse(text.slice(text.indexOf(value) + value.length,
    text.lastIndexOf(";")));
}

// check_lesson.py's verdict on what the page showed of one run of the tool.
function verdict(lesson, shown, how, tool = "browser-asan") {
  const report = join(scratch, "report.txt");
  const output = join(scratch, "output.txt");
  writeFileSync(report, shown.report);
  writeFileSync(output, shown.output);
  const checked = spawnSync(python, ["-B", checker, "check", "--lesson",
    join(lessonsDir, `${lesson}.cpp`), "--tool", tool, ...how,
    "--given", report, output, "--given-status", String(shown.status)],
  { encoding: "utf8" });
  if (checked.status === 0) return null;
  const failed = checked.stdout.split("\n").filter((line) => line.startsWith("FAILED"));
  return failed.length ? failed.join("; ") : `check_lesson.py: ${checked.stderr}`;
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
  // The status as the learner reads it.
  const said = /exit status (\d+)/.exec(shown.said);
  return { ...shown, status: said ? Number(said[1]) : NaN };
}

// What the status line must say of a run: that ASan reported the kind of
// error the lesson's first line names, or that nothing reported.
function wordsWrong(shown, caught) {
  const reported = /AddressSanitizer reported/.test(shown.said);
  const nothing = /No sanitizer report\./.test(shown.said);
  if (!caught) {
    return nothing && !reported ? null
      : `says "${shown.said}" of a run that must be clean`;
  }
  const kind = /AddressSanitizer: ([\w-]+)/.exec(caught)[1];
  return shown.said.includes(`AddressSanitizer reported a ${kind}`) && !nothing
    ? null : `says "${shown.said}" above ASan's ${kind}`;
}

// A line of a lesson file that is one of its tests' annotations.
const ANNOTATION = new RegExp("\\[\\[#@LINE|^\\s*// (?:output:|Table (?:rule|lesson):|" +
  "(?:gcc|clang|clang-tidy|asan|memcheck|browser-asan)\\b[^:]*:)");

// What is wrong with a lesson's listing: a line not the file's at its
// number, an annotation shown, or a line of code left out.
function listingWrong(name, listed) {
  const file = readFileSync(join(lessonsDir, `${name}.cpp`), "utf8").split("\n");
  if (file.at(-1) === "") file.pop();
  const shown = new Set();
  for (const line of listed.replace(/\n$/, "").split("\n")) {
    const [, number, text] = /^\s*(\d+)  (.*)$/.exec(line) ?? [];
    if (!number || file[number - 1] !== text) return `"${line}" is not the file's line`;
    if (ANNOTATION.test(text)) return `shows the annotation "${text}"`;
    shown.add(Number(number));
  }
  const missing = file.findIndex((text, index) =>
    !shown.has(index + 1) && !ANNOTATION.test(text));
  return missing < 0 ? null : `leaves out line ${missing + 1}, "${file[missing]}"`;
}

// axe-core's findings in the Lessons section.
async function axeViolations(page) {
  if (!await page.evaluate(() => "axe" in window)) {
    await page.addScriptTag({ path: axePath });
  }
  return page.evaluate(async () => (await window.axe.run("#lessons")).violations
    .map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(" ")}`));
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
    // Each native tool's whole report, as the build got it: every line its
    // test checks, not the first alone.
    const wholes = await article.locator(".lesson-native-report").allTextContents();
    // The status of the build's run, from the data the page read.
    const statuses = await page.evaluate((name) => window.brew.lessons
      .find((entry) => entry.name === name).native.map((native) => native.status),
    lesson.name);
    lesson.native.forEach((native, index) => {
      const status = String(statuses[index]);
      const wrong = index < wholes.length ? verdict(lesson.name,
        { report: wholes[index], output: "", status },
        ["--exitcode", status], native.check) : "not shown";
      if (wrong) fail(`${lesson.name}: ${native.tool}'s whole report: ${wrong}`);
    });
    for (const native of lesson.native) {
      if (native.notInBrowser && !text.includes(`Not run in the browser: ${native.tool}`)) {
        fail(`${lesson.name}: does not say that ${native.tool} is not run in the browser`);
      }
    }
    const listed = await article.locator(".lesson-code").textContent();
    const wrongListing = listingWrong(lesson.name, listed);
    if (wrongListing) fail(`${lesson.name}'s code: ${wrongListing}`);
    if (!lesson.browser) continue;
    const caught = lesson.browser.caughtBy ? lesson.browser.line : null;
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
        : wordsWrong(shown, caught) ??
          verdict(lesson.name, shown, ["--exitcode", String(exitcode)]);
      if (wrong) fail(`Run ${lesson.name} (exit code ${exitcode}): ${wrong}`);
    }
    // The mend: clean, with the lesson's output.
    const mended = await press(page, lesson.name, true);
    const wrong = mended.state !== "done" ? mended.said
      : wordsWrong(mended, null) ?? verdict(lesson.name, mended, ["--clean"]);
    if (wrong) fail(`Run ${lesson.name} mended: ${wrong}`);
  }

  // Each caught lesson's report as its run left it, with its code and its
  // native reports open: at 390 px no report scrolls sideways, and axe-core
  // finds nothing.
  for (const lesson of lessons.filter((entry) => entry.browser?.caughtBy)) {
    await press(page, lesson.name, false);
    const summaries = page.locator(`#lesson-${lesson.name} details summary`);
    for (const summary of await summaries.all()) {
      await summary.click();
    }
  }
  for (const width of [1400, 390]) {
    await page.setViewportSize({ width, height: 900 });
    const wide = await page.locator(
      ".lesson-asan, .lesson-output, .lesson-built-lines, .lesson-native-report")
      .evaluateAll((blocks) => blocks.filter((block) =>
        block.scrollWidth > block.clientWidth + 1).map((block) =>
        `${block.closest("article").id} .${block.className}`));
    if (wide.length) fail(`at ${width} px, scrolls sideways: ${wide.join(", ")}`);
    const found = await axeViolations(page);
    if (found.length) fail(`axe at ${width} px: ${found.join("; ")}`);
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
