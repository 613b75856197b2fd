// Each design's time per question, measured here: samples taken in rounds,
// one design after another, and shown as ratios to the baseline's.
import { yieldToBrowser } from "./dom.js";

// Rounds of one sample per design, each sample at least this long.
const ROUNDS = 15;
const SAMPLE_MS = 4;

// What the module answers, summed, so that no question is left unasked.
let sink = 0;

// The time of one sample: the drink built once, asked `repetitions` times.
function sample(answers, design, steps, repetitions) {
  const start = performance.now();
  sink = (sink + answers.ask(design, steps, repetitions)) | 0;
  return performance.now() - start;
}

function quantile(sorted, q) {
  const at = (sorted.length - 1) * q;
  const low = Math.floor(at);
  const high = Math.ceil(at);
  return sorted[low] + (sorted[high] - sorted[low]) * (at - low);
}

function ratio(value) {
  return `×${value < 10 ? value.toFixed(2) : value.toFixed(1)}`;
}

// Each design's time per question against the baseline's, from samples
// taken in rounds: samples[design][round] is {ms, repetitions}. For each
// round, the design's time per question over the baseline's; of those, the
// median and the middle half, as {median, low, high}, by design.
export function timeRatios(samples, baseline) {
  const perQuestion = (design) =>
    samples[design].map(({ ms, repetitions }) => ms / repetitions);
  const base = perQuestion(baseline);
  return Object.fromEntries(Object.keys(samples).map((design) => {
    const ratios = perQuestion(design).map((t, round) => t / base[round])
      .sort((a, b) => a - b);
    return [design, {
      median: quantile(ratios, 0.5),
      low: quantile(ratios, 0.25),
      high: quantile(ratios, 0.75),
    }];
  }));
}

// How many times to ask the drink in one sample for the sample to last
// SAMPLE_MS: grown until two samples in a row confirm it (the first calls
// also compile), or null if the drink changes meanwhile.
async function repetitionsFor(answers, design, steps, current) {
  let count = 1;
  for (let tries = 0; tries < 40; tries += 1) {
    const elapsed = sample(answers, design, steps, count);
    if (elapsed >= SAMPLE_MS &&
      sample(answers, design, steps, count) >= SAMPLE_MS / 2) break;
    count = elapsed > 0.5
      ? Math.ceil((count * SAMPLE_MS * 1.2) / elapsed)
      : count * 8;
    await yieldToBrowser();
    if (!current()) return null;
  }
  return count;
}

// Times the designs that made the drink (`made`), in rounds that take one
// sample of each in turn, and shows each one's time as a ratio to the
// baseline's in its cell of `cells` (by design); `current()` says whether
// the drink is still the page's, else the work stops.
export async function timeAll({ answers, baseline, cells, steps, made,
  current }) {
  if (made.length === 0 || !current()) return;
  if (!made.includes(baseline)) {
    for (const design of made) {
      cells[design].textContent =
        `Not timed: ${baseline}, which the times are given against, ` +
        "cannot make this drink.";
    }
    return;
  }
  const repetitions = {};
  for (const design of made) {
    repetitions[design] = await repetitionsFor(answers, design, steps, current);
    if (repetitions[design] === null) return;
  }
  const samples = Object.fromEntries(made.map((d) => [d, []]));
  for (let round = 0; round < ROUNDS; round += 1) {
    for (const design of made) {
      cells[design].textContent = `measuring, round ${round + 1} of ${ROUNDS}…`;
    }
    for (let i = 0; i < made.length; i += 1) {
      const design = made[(round + i) % made.length];
      samples[design].push({
        ms: sample(answers, design, steps, repetitions[design]),
        repetitions: repetitions[design],
      });
      await yieldToBrowser();
      if (!current()) return;
    }
  }
  showTimes(cells, steps, baseline, timeRatios(samples, baseline));
}

// Shows each design's time per question over the baseline's: the median of
// the rounds, and their middle half as its spread.
function showTimes(cells, steps, baseline, ratios) {
  for (const [design, { median, low, high }] of Object.entries(ratios)) {
    const cell = cells[design];
    cell.dataset.steps = steps;
    cell.dataset.ratio = median.toFixed(3);
    cell.textContent = design === baseline
      ? "×1 (the baseline)"
      : `${ratio(median)} (middle half of ${ROUNDS} rounds: ` +
        `${ratio(low)} to ${ratio(high)})`;
  }
}
