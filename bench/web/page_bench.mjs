// The page's figures, each beside a floor measured in the same browser and
// run: key-to-screen time (from the key event's dispatch in the page to the
// echoed cell and cursor in the terminal's buffer) beside a minimal echo
// page on the same terminal; load to the first prompt beside the echo page
// showing its prompt; the bundle's size beside the terminal's and the font's.
//
//   node bench/web/page_bench.mjs BUILD_DIR [KEYS]

import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { openHarness } from '../../tests/web/page_harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const buildDir = path.resolve(process.argv[2] || 'build-web');
const keys = Number(process.argv[3] || 400);
const warmUp = 20;
const rounds = 2;

const harness = await openHarness(buildDir, {
  isolated: true,
  extraPages: {
    'echo.html': fs.readFileSync(path.join(here, 'echo.html')),
    'echo.js': fs.readFileSync(path.join(here, 'echo.js')),
  },
});

// Marks the moment the prompt shows (row 3, the cursor at column 9), and
// each key's dispatch, from the first script on.
function instrument() {
  window.sweetBench = { keyAt: 0, promptAt: null, pending: null };
  window.addEventListener('keydown', () => { window.sweetBench.keyAt = performance.now(); }, true);
  let term = null;
  const shows = (row, column, ch) => {
    const buffer = term.buffer.active;
    const cell = buffer.getLine(buffer.viewportY + row - 1).getCell(column - 1);
    return buffer.cursorY === row - 1 && buffer.cursorX === (ch === ' ' ? column - 1 : column) &&
      (cell.getChars() || ' ') === ch;
  };
  const check = () => {
    const bench = window.sweetBench;
    if (bench.promptAt === null) {
      const line = term.buffer.active.getLine(term.buffer.active.viewportY + 2);
      if (line && line.translateToString(true) === 'Name 1: ' && term.buffer.active.cursorX === 8) {
        bench.promptAt = performance.now();
      }
    }
    if (bench.pending && shows(...bench.pending.cell)) {
      bench.pending.resolve(performance.now() - bench.keyAt);
      bench.pending = null;
    }
  };
  Object.defineProperty(window, 'sweetTerminal', {
    configurable: true,
    get: () => term,
    set: (t) => { term = t; t.onWriteParsed(check); },
  });
  // The next key must show `ch` at (row, column): a promise of its time.
  window.sweetExpect = (row, column, ch) => {
    window.sweetBench.done = new Promise((resolve) => { window.sweetBench.pending = { cell: [row, column, ch], resolve }; });
  };
}

// Each load in a browser context of its own: a first visit, with no service
// worker of an earlier load answering one page's requests and not the other's.
async function measure(url) {
  const context = await harness.browser.createBrowserContext();
  const page = await context.newPage();
  try {
    await page.setViewport({ width: 1000, height: 700 });
    await page.evaluateOnNewDocument(instrument);
    await page.goto(url);
    await page.waitForFunction(() => window.sweetBench.promptAt !== null);
    const load = await page.evaluate(() => window.sweetBench.promptAt);
    const isolated = await page.evaluate(() => window.crossOriginIsolated);
    const times = [];
    for (let i = 0; i < warmUp + keys; i++) {
      const typing = i % 2 === 0;
      await page.evaluate((ch) => window.sweetExpect(3, 9, ch), typing ? 'a' : ' ');
      await page.keyboard.press(typing ? 'a' : 'Backspace');
      const took = await page.evaluate(() => window.sweetBench.done);
      if (i >= warmUp) times.push(took);
    }
    return { load, times, isolated };
  } finally {
    await context.close();
  }
}

const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
const ms = (value) => `${value.toFixed(3)} ms`;

try {
  const program = { load: [], times: [] };
  const echo = { load: [], times: [] };
  for (let round = 0; round < rounds; round++) {
    for (const [into, url] of [[echo, `${harness.origin}/echo.html`], [program, `${harness.origin}/`]]) {
      const run = await measure(url);
      into.load.push(run.load);
      into.isolated = run.isolated;
      into.times.push(...run.times);
    }
  }
  const version = await harness.browser.version();
  console.log(`${version}, headless; ${program.times.length} keys each ('a' and Backspace in turn), ${rounds} page loads each;` +
    (program.isolated && echo.isolated ? ' pages cross-origin isolated (a clock in microseconds)' : ' the page\'s clock in steps of 0.1 ms'));
  const p = [...program.times].sort((a, b) => a - b);
  const e = [...echo.times].sort((a, b) => a - b);
  const ratio = quantile(p, 0.5) / quantile(e, 0.5);
  console.log(`key-to-screen (median, p99): ${ms(quantile(p, 0.5))}, ${ms(quantile(p, 0.99))} (${ratio.toFixed(2)}x)` +
    `   floor: ${ms(quantile(e, 0.5))}, ${ms(quantile(e, 0.99))} (the minimal echo page)`);
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  console.log(`load to the first prompt (median of ${rounds}): ${ms(median(program.load))}` +
    `   floor: ${ms(median(echo.load))} (the echo page showing its prompt)`);
  const page = path.join(buildDir, 'page');
  const size = (names) => names.reduce((sum, name) => sum + fs.statSync(path.join(page, name)).size, 0);
  const all = fs.readdirSync(page);
  const terminal = ['xterm.js', 'xterm.css', 'SweetMono.woff2'];
  const kib = (bytes) => `${(bytes / 1024).toFixed(0)} KiB`;
  console.log(`bundle: ${kib(size(all))} in ${all.length} files, of which the program ${kib(size(['sweethearometer.js', 'sweethearometer.wasm']))}` +
    ` (.wasm ${kib(size(['sweethearometer.wasm']))}), the page ${kib(size(['index.html', 'page.js', 'page.css', 'favicon.svg']))}` +
    `   floor: ${kib(size(terminal))} (the terminal's files and the font alone)`);
} finally {
  await harness.close();
}
