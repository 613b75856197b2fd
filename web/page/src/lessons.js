// The page's Lessons section: each lesson of lessons/, its rule, mistake and
// mend from its file; the run-time ones run here, built for WebAssembly with
// emscripten's AddressSanitizer, as they are and mended; the compile-time
// ones shown as this site's build got them. Nothing loads until the learner
// opens the section: then its data (lessons/lessons_data.js), and a lesson's
// module only when its button is pressed, each a classic script, so that
// the site also works opened from file://.
import { brew } from "./brew.js";
import { el, loadScript, withCode } from "./dom.js";
import { compilePart } from "./lesson_compile.js";

// Fills the section (#lessons), where the page has one.
function startLessons() {
  const section = document.getElementById("lessons");
  if (!section) return;

  // The exit status AddressSanitizer is asked for when it reports
  // (Module.ASAN_OPTIONS): the section's data-asan-exitcode, else 23.
  const exitcode = () => Number(section.dataset.asanExitcode) || 23;

  let heading = document.getElementById("lessons-heading");
  if (!heading) {
    heading = el("h2", { id: "lessons-heading" }, "Lessons");
    section.prepend(heading);
  }
  const intro = el("p", {},
    "Each lesson breaks one rule of a design on purpose. Those whose tool " +
    "runs the program run here, built for WebAssembly with emscripten's " +
    "AddressSanitizer, as they are and mended, and show what it really " +
    "reported; the compilers' and clang-tidy's reports are shown as this " +
    "site's build got them.");
  const body = el("div", { id: "lessons-body" });
  // A report's lines are long: each block wraps them, so that a narrow
  // screen reads them without scrolling sideways.
  const block = (className, text = "") => {
    const made = el("pre", { class: className }, text);
    Object.assign(made.style, { whiteSpace: "pre-wrap", overflowWrap: "anywhere" });
    return made;
  };
  // The lesson's code, its lines numbered as in the file (the test
  // annotations left out): a named group that scrolls sideways, since code
  // is not wrapped, and so takes the focus.
  const listing = (lesson) => {
    const made = el("pre", { class: "lesson-code", tabindex: "0", role: "group",
      "aria-label": `${lesson.file}, numbered as in the file` },
      el("code", {}, ...lesson.code.map(([number, text]) => {
        const gutter = el("span", { class: "lesson-line-number" },
          String(number).padStart(3) + "  ");
        gutter.style.userSelect = "none";
        return el("span", { class: "lesson-line" }, gutter, `${text}\n`);
      })));
    made.style.overflowX = "auto";
    return made;
  };
  const opener = el("details", { id: "lessons-open" },
    el("summary", {}, "Show the lessons"), body);
  heading.after(intro, opener);

  // Runs one form of a lesson and shows what it gave in its report region.
  async function run(lesson, mended, region, buttons) {
    const browser = lesson.browser;
    const [src, create] = mended ? [browser.mendedModule, browser.createMended]
      : [browser.module, browser.create];
    const asked = exitcode();
    const parts = region.parts;
    buttons.forEach((button) => { button.disabled = true; });
    region.dataset.state = "running";
    region.setAttribute("aria-busy", "true");
    parts.status.textContent = `Loading and running ${src}…`;
    parts.output.textContent = "";
    parts.report.textContent = "";
    try {
      await Promise.all([loadScript("lessons/lesson_runner.js"), loadScript(src)]);
      const result = await brew.runLesson(window[create], asked);
      // The words from what the run gave: the kind of error ASan names in
      // its report, and the status the program really exited with.
      const kind = /ERROR: AddressSanitizer: ([\w-]+)/.exec(result.report);
      parts.status.textContent = `${mended ? "Mended" : "As it is"}: ` + (kind
        ? `AddressSanitizer reported a ${kind[1]}, below, and ended the ` +
          `program: exit status ${result.status} (the status it was asked ` +
          `to end it with: ${asked}).`
        : `the program ran to its end: exit status ${result.status}. No ` +
          "sanitizer report.");
      parts.output.textContent = result.output;
      parts.report.textContent = result.report;
      region.dataset.state = "done";
    } catch (error) {
      parts.status.textContent = `The run failed: ${error.message}`;
      region.dataset.state = "failed";
    } finally {
      region.setAttribute("aria-busy", "false");
      buttons.forEach((button) => { button.disabled = false; });
    }
  }

  function browserPart(lesson, article) {
    const browser = lesson.browser;
    for (const native of lesson.native) {
      article.append(el("p", { class: "lesson-native" },
        el("strong", {}, "Natively: "),
        ...withCode(native.caughtBy), "; its report begins ",
        el("code", {}, native.line)));
      if (native.whole) {
        article.append(el("details", { class: "lesson-native-whole" },
          el("summary", {},
            `${native.tool}'s whole report, as this site's build got it natively`),
          block("lesson-native-report", native.whole)));
      }
      if (native.notInBrowser) {
        article.append(el("p", { class: "lesson-not-run" },
          el("strong", {}, "Not run in the browser: "),
          `${native.tool}: ${native.notInBrowser}.`));
      }
    }
    article.append(el("p", { class: "lesson-browser" },
      el("strong", {}, "In the browser: "),
      ...withCode(browser.notCaught ? `not caught: ${browser.notCaught}`
        : browser.caughtBy)));
    const region = el("section", { class: "lesson-report" });
    region.setAttribute("aria-label", `${lesson.name} report`);
    // Only the status line is announced: a report runs to many lines.
    const status = el("p", { class: "lesson-status" }, "Not run yet.");
    status.setAttribute("role", "status");
    region.parts = {
      status,
      output: block("lesson-output"),
      report: block("lesson-asan"),
    };
    region.append(region.parts.status,
      el("h4", {}, "What the program printed"),
      region.parts.output,
      el("h4", {}, "What went to standard error"),
      region.parts.report);
    const runIt = el("button", { type: "button" }, `Run ${lesson.name}`);
    const runMended = el("button", { type: "button" }, `Run ${lesson.name} mended`);
    const buttons = [runIt, runMended];
    runIt.addEventListener("click", () => run(lesson, false, region, buttons));
    runMended.addEventListener("click", () => run(lesson, true, region, buttons));
    const size = (bytes) => `${(bytes / 1e6).toFixed(1)} MB`;
    article.append(el("p", { class: "lesson-buttons" }, runIt, " ",
      runMended, browser.bytes ? ` (each a module of its own, ` +
      `${size(browser.bytes[0])} and ${size(browser.bytes[1])} with the ` +
      `WebAssembly inside, loaded when its button is first pressed)` : ""),
    region);
  }

  function builtPart(lesson, article) {
    const built = el("section", { class: "lesson-built" });
    built.setAttribute("aria-label", `${lesson.name} from the build`);
    for (const report of lesson.built) {
      const from = report.version ? `from this site's build, ${report.version}`
        : "from this site's build";
      built.append(el("p", {},
        el("strong", {}, `${report.tool} (${from}): `),
        ...withCode(report.caughtBy)));
      built.append(report.passed
        ? block("lesson-built-lines", report.lines.join("\n"))
        : el("p", { class: "lesson-built-missing" }, report.program
            ? `${report.program} did not give the lesson's report in this build.`
            : `${report.tool} was not run in this build.`));
    }
    article.append(built);
  }

  function show(lessons) {
    for (const lesson of lessons) {
      const id = `lesson-${lesson.name}`;
      const article = el("article", { class: "lesson", id });
      article.setAttribute("aria-labelledby", `${id}-heading`);
      article.append(
        el("h3", { id: `${id}-heading` },
          el("code", {}, lesson.name), ` (${lesson.design})`),
        el("p", {}, el("strong", {}, "Rule: "),
          lesson.rule),
        el("p", {}, el("strong", {}, "The mistake: "),
          lesson.mistake),
        el("p", {}, el("strong", {}, "What catches it: "),
          lesson.catches),
        el("p", {}, el("strong", {}, "The mend: "),
          lesson.mend, " (in the file, the code under ",
          el("code", {}, "BREW_MENDED"), ")"),
        el("details", {},
          el("summary", {}, `The code: ${lesson.file}`),
          listing(lesson)));
      if (lesson.browser) browserPart(lesson, article);
      if (lesson.built.length) builtPart(lesson, article);
      if (lesson.clang) compilePart(lesson, article);
      body.append(article);
    }
  }

  let shown = null;
  opener.addEventListener("toggle", () => {
    if (!opener.open || shown) return;
    body.textContent = "Loading the lessons…";
    shown = loadScript("lessons/lessons_data.js").then(() => {
      body.textContent = "";
      show(brew.lessons);
      section.dataset.ready = "true";
    }, (error) => {
      body.textContent = `The lessons could not be loaded: ${error.message}`;
      shown = null;
    });
  });
}

startLessons();
