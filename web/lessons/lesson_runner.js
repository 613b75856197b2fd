// Runs a lesson's module, built with emscripten's AddressSanitizer, the same
// way in the page and under node: brew.runLesson(create, exitcode), on the
// page's one global object, resolves to {status, output, report}: the exit
// status, which ASan's exitcode option sets when it reports, what the program printed on standard output
// and what went to standard error. The module's line table
// (create.sourceLines, which the build appends to it) goes to its
// AddressSanitizer, which names the project's frames by file and line.
"use strict";

(globalThis.brew ??= {}).runLesson = function runLesson(create, exitcode) {
  const output = [];
  const report = [];
  let status = null;
  return new Promise((resolve, reject) => {
    const settle = () => {
      if (status === null) {
        reject(new Error("the lesson's program ended without an exit status"));
      } else {
        resolve({ status, output: output.map((line) => `${line}\n`).join(""),
          report: report.map((line) => `${line}\n`).join("") });
      }
    };
    try {
      create({
        ASAN_OPTIONS: `exitcode=${exitcode}`,
        sourceLines: create.sourceLines,
        print: (line) => output.push(line),
        printErr: (line) => report.push(line),
        // The module is built with EXIT_RUNTIME: every end of the program,
        // main's return or ASan's report, comes here. Throwing the status
        // unwinds the program, as emscripten's own quit does.
        quit: (code, toThrow) => {
          status = code;
          throw toThrow;
        },
        onAbort: (what) => reject(new Error(`the lesson's program aborted: ${what}`)),
      }).then(settle, reject);
    } catch (error) {
      if (status === null) reject(error);
      else settle();
    }
  });
};

if (typeof module !== "undefined") {
  module.exports = { runLesson: globalThis.brew.runLesson };
}
