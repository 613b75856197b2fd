// A lesson that Clang catches, compiled in the page: `Compile LESSON` opens
// an editor of the lesson's whole file (its line numbers the file's) and
// compiles it with the page's own Clang (the editor's bundle and the
// compile worker load when it is first pressed), showing Clang's
// diagnostics, each a button that moves the editor to it, beside the line
// the build's Clang gave; where it compiles, the program runs under the
// WASI shim and its output is shown.
import { brew } from "./brew.js";
import { SERVE } from "./change.js";
import { el, loadScript } from "./dom.js";

export function compilePart(lesson, article) {
  const name = lesson.name;
  const button = el("button", { type: "button" }, `Compile ${name}`);
  const status = el("p", { class: "lesson-compile-status" });
  const room = el("div", { class: "editor" });
  const output = el("pre", { class: "lesson-compile-output" });
  const list = el("ul", { class: "diagnostics" });
  const ran = el("pre", { class: "lesson-compile-ran" });
  const part = el("section", { class: "lesson-compile" },
    el("p", {}, "Compile it here, with this page's own Clang, and change it: ",
      "mend the mistake and compile it again. The build's Clang gave ",
      el("code", {}, lesson.clang.line), "."),
    el("p", {}, button), room, status, list, output, ran);
  part.setAttribute("aria-label", `${name}'s compiler`);
  article.append(part);
  let editor = null;
  button.addEventListener("click", async () => {
    if (location.protocol === "file:") {
      status.replaceChildren("Compiling needs the page served: serve it from ",
        "the repository's root with ", el("code", {}, SERVE),
        " and open http://127.0.0.1:8000/.");
      return;
    }
    button.disabled = true;
    try {
      if (!brew.changing) {
        status.textContent = "Loading the editor…";
        await loadScript("editor.js");
      }
      editor ??= brew.changing.fileEditor(room, lesson.file, lesson.clang.source,
        () => {});
      status.textContent = "Compiling…";
      list.replaceChildren();
      output.textContent = "";
      ran.textContent = "";
      const reply = await brew.changing.compileLesson(lesson.file, editor.text(),
        (progress) => {
          status.textContent = progress.doing === "downloading"
            ? `Downloading the compiler: ${progress.done} of ${progress.total} bytes…`
            : `Compiling ${lesson.file}…`;
        });
      const shown = reply.diagnostics.filter(({ level }) => level !== "note");
      editor.mark(shown.filter(({ file }) => file === lesson.file));
      for (const diagnostic of shown) {
        const words = `${diagnostic.file}:${diagnostic.line}:${diagnostic.column}: ` +
          `${diagnostic.level}: ${diagnostic.message}`;
        const item = el("li", {}, words);
        if (diagnostic.file === lesson.file) {
          const go = el("button", { type: "button" }, words);
          go.addEventListener("click", () => editor.goTo(diagnostic.line, diagnostic.column));
          item.replaceChildren(go);
        }
        list.append(item);
      }
      output.textContent = `${reply.version}\n${reply.output}`;
      const warnings = shown.filter(({ level }) => level === "warning").length;
      const errors = shown.filter(({ level }) => level === "error").length;
      status.textContent = !reply.ok
        ? `This page's Clang did not compile it: ${errors ? `${errors} ` +
          "errors, listed below" : "see its output below"}.`
        : `This page's Clang compiled it${warnings ? `, with ${warnings} ` +
          "warnings, listed below" : " cleanly"}; ` + (reply.ran.status === null
          ? `it ran, and ${reply.ran.stderr}.`
          : `it ran: exit status ${reply.ran.status}.`);
      if (reply.ran) ran.textContent = reply.ran.stdout;
    } catch (error) {
      status.textContent = `The compiler failed: ${error.message}`;
    } finally {
      button.disabled = false;
    }
  });
}
