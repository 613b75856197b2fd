// The page's one global object, window.brew, which its classic scripts
// (this page's bundles, loaded one after another) and the site's data
// scripts share: a script loaded beside the page from file:// can reach
// the others through a global alone.
//   answers, calls, mermaid: promises of the two modules and of Mermaid
//   loaded: settles once the page has loaded all it loads after its first
//     answer
//   recorded(design, steps): a design's recorded calls, once recorded
//   last: the latest drink answered, {steps, results}
//   views: the views' show(drink), once views.js has loaded
//   sizes: the site's sizes, once brew_sizes.js has loaded
//   lessons, runLesson: the lessons' data and the runner of a lesson's
//     module, once lessons_data.js and lesson_runner.js have loaded
globalThis.brew ??= {};
export const brew = globalThis.brew;
