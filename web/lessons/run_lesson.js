// Runs a lesson's module under node as the page runs it (lesson_runner.js):
//   node run_lesson.js MODULE.js EXITCODE
// prints the program's standard output and error as it wrote them, and
// exits with its status.
"use strict";
const path = require("path");
const { runLesson } = require("./lesson_runner.js");

const [modulePath, exitcode] = process.argv.slice(2);
runLesson(require(path.resolve(modulePath)), Number(exitcode)).then(
  ({ status, output, report }) => {
    process.stdout.write(output);
    process.stderr.write(report);
    process.exitCode = status;
  },
  (error) => {
    process.stderr.write(`run_lesson.js: ${error.message}\n`);
    process.exitCode = 125;
  });
