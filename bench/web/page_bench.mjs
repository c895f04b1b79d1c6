// The page's figures, each beside a floor measured in the same browser and
// run: key-to-screen time (from the key event's dispatch in the page to the
// echoed cell and cursor in the terminal's buffer) beside a minimal echo
// page on the same terminal, font and settings; load to the first prompt
// drawn beside the echo page drawing its prompt; the page's files beside the
// terminal's and the font's alone. The two pages take turns, round by
// round (a load and that page's keys), so a machine busy with other work
// slows both alike.
//
//   node bench/web/page_bench.mjs BUILD_DIR [--keys N] [--rounds N] [--figures FILE]
//
// With --figures the table also goes, with the date, the machine and the
// browser's version, into FILE (Markdown).

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { openHarness } from '../../tests/web/page_harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const options = { keys: 1600, rounds: 40, figures: null };
const positional = [];
for (let i = 2; i < process.argv.length; i++) {
  const arg = process.argv[i];
  if (arg === '--keys' || arg === '--rounds') options[arg.slice(2)] = Number(process.argv[++i]);
  else if (arg === '--figures') options.figures = process.argv[++i];
  else positional.push(arg);
}
const buildDir = path.resolve(positional[0] || 'build-web');
const warmUp = 10;

const harness = await openHarness(buildDir, {
  isolated: true,
  extraPages: {
    'echo.html': fs.readFileSync(path.join(here, 'echo.html')),
    'echo.js': fs.readFileSync(path.join(here, 'echo.js')),
  },
});

// Marks the moment the prompt is drawn (row 3, the cursor at column 9),
// and each key's dispatch, from the first script on.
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
  const promptShown = () => {
    const line = term.buffer.active.getLine(term.buffer.active.viewportY + 2);
    return line && line.translateToString(true) === 'Name 1: ' && term.buffer.active.cursorX === 8;
  };
  // The prompt counts once the terminal has drawn it: a page may have it
  // in the terminal's buffer before the terminal is even on the page.
  const drawn = () => {
    const bench = window.sweetBench;
    if (bench.promptAt === null && promptShown()) bench.promptAt = performance.now();
  };
  const check = () => {
    const bench = window.sweetBench;
    if (bench.pending && shows(...bench.pending.cell)) {
      bench.pending.resolve(performance.now() - bench.keyAt);
      bench.pending = null;
    }
  };
  Object.defineProperty(window, 'sweetTerminal', {
    configurable: true,
    get: () => term,
    set: (t) => { term = t; t.onWriteParsed(check); t.onRender(drawn); },
  });
  // The next key must show `ch` at (row, column): a promise of its time.
  window.sweetExpect = (row, column, ch) => {
    window.sweetBench.done = new Promise((resolve) => { window.sweetBench.pending = { cell: [row, column, ch], resolve }; });
  };
}

// A page loaded up to its first prompt, in a browser context of its own: a
// first visit, with no service worker of an earlier load answering one
// page's requests and not the other's. Its load time from navigation on;
// close() closes the context.
async function open(url) {
  const context = await harness.browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1000, height: 700 });
  await page.evaluateOnNewDocument(instrument);
  await page.goto(url);
  await page.waitForFunction(() => window.sweetBench.promptAt !== null);
  const load = await page.evaluate(() => window.sweetBench.promptAt);
  const isolated = await page.evaluate(() => window.crossOriginIsolated);
  return { page, load, isolated, close: () => context.close() };
}

// One key's time: 'a' typed at the prompt, or Backspace erasing it.
async function keyTime(page, typing) {
  await page.evaluate((ch) => window.sweetExpect(3, 9, ch), typing ? 'a' : ' ');
  await page.keyboard.press(typing ? 'a' : 'Backspace');
  return page.evaluate(() => window.sweetBench.done);
}

const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};
const ms = (value) => `${value.toFixed(3)} ms`;
const kib = (bytes) => `${(bytes / 1024).toFixed(0)} KiB`;

try {
  // The echo page draws at the font size the page chose for the window.
  const first = await open(`${harness.origin}/`);
  const fontSize = await first.page.evaluate(() => window.sweetTerminal.options.fontSize);
  await first.close();
  const urls = { echo: `${harness.origin}/echo.html?size=${fontSize}`, program: `${harness.origin}/` };
  const loads = { echo: [], program: [] };
  const times = { echo: [], program: [] };
  let isolated = true;
  // One page open at a time (a second page open beside it slows the one
  // opened last), the two taking turns round by round, each round's first
  // page the other one than in the round before.
  const keysPerRound = Math.ceil(options.keys / options.rounds);
  for (let round = 0; round < options.rounds; round++) {
    for (const which of round % 2 === 0 ? ['echo', 'program'] : ['program', 'echo']) {
      const run = await open(urls[which]);
      try {
        loads[which].push(run.load);
        isolated = isolated && run.isolated;
        for (let i = 0; i < warmUp + keysPerRound; i++) {
          const took = await keyTime(run.page, i % 2 === 0);
          if (i >= warmUp) times[which].push(took);
        }
      } finally {
        await run.close();
      }
    }
  }

  const version = await harness.browser.version();
  const pageDir = path.join(buildDir, 'page');
  const files = fs.readdirSync(pageDir);
  const size = (names) => names.reduce((sum, name) => sum + fs.statSync(path.join(pageDir, name)).size, 0);
  const fonts = files.filter((name) => /\.(ttf|otf|woff2?)$/.test(name));
  const terminal = ['xterm.js', 'xterm.css', ...fonts];

  const keyRatio = quantile(times.program, 0.5) / quantile(times.echo, 0.5);
  const loadRatio = quantile(loads.program, 0.5) / quantile(loads.echo, 0.5);
  const rows = [
    [`key-to-screen (${times.program.length} keys each, 'a' and Backspace in turn)`,
      `median ${ms(quantile(times.program, 0.5))}, p99 ${ms(quantile(times.program, 0.99))} (${keyRatio.toFixed(2)}x)`,
      `median ${ms(quantile(times.echo, 0.5))}, p99 ${ms(quantile(times.echo, 0.99))} (the minimal echo page)`],
    [`load to the first prompt drawn (${options.rounds} loads each)`,
      `median ${ms(quantile(loads.program, 0.5))} (${loadRatio.toFixed(2)}x)`,
      `median ${ms(quantile(loads.echo, 0.5))} (the echo page drawing its prompt)`],
    [`the page's files (${files.length})`,
      `${kib(size(files))}, of which the program ${kib(size(['sweethearometer.js', 'sweethearometer.wasm']))} (.wasm ${kib(size(['sweethearometer.wasm']))})`,
      `${kib(size(terminal))} (the terminal's files and the font alone)`],
  ];

  const clock = isolated ? 'cross-origin isolated pages (a clock in microseconds)'
    : 'the page\'s clock in steps of 0.1 ms';
  console.log(`${version}, headless; ${clock}`);
  for (const [what, measured, floor] of rows) console.log(`${what}: ${measured}   floor: ${floor}`);

  if (options.figures) {
    const now = new Date().toISOString().replace('T', ' ').slice(0, 16);
    const cpu = os.cpus();
    const text = [
      '# Benchmark figures: the web page',
      '',
      `Written by \`make bench-web\` on ${now} UTC:`,
      `${cpu.length} cores, ${cpu[0] ? cpu[0].model.trim() : 'unknown processor'}, ${os.type()} ${os.release()}, ${version} headless.`,
      'Each figure stands beside its floor, measured in the same run and browser;',
      'the two pages take turns, a load and its keys at a time. Timings vary',
      `from run to run on a shared machine, sizes do not. Clock: ${clock}.`,
      '',
      '| What | Measured | Floor in the same run |',
      '|---|---|---|',
      ...rows.map((row) => `| ${row.join(' | ')} |`),
      '',
    ].join('\n');
    fs.mkdirSync(path.dirname(path.resolve(options.figures)), { recursive: true });
    fs.writeFileSync(options.figures, text);
    console.log(`The figures: ${options.figures}`);
  }
} finally {
  await harness.close();
}
