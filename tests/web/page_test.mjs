// The page end to end in one browser engine: keys typed as a user types them,
// every cell of the terminal's screen (character, colours) and the cursor
// compared with the screens the tests on a terminal expect (page_scenarios),
// the end and "start again", a window resized narrow and back, and what the
// page itself promises (no other host, its policy, text for screen readers).
//
//   node page_test.mjs BUILD_DIR [ENGINE]   chromium (by default, or SWEET_BROWSER), firefox, webkit
//
// ctest runs it once for each engine in the web build.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { defaultEngine, differences, openHarness, readScreen, showScreen, typeKeys, waitFor } from './page_harness.mjs';

const buildDir = path.resolve(process.argv[2] || process.env.SWEET_BUILD_DIR || 'build-web');
const engine = process.argv[3] || defaultEngine();
const scenariosTool = path.join(buildDir, 'tests', 'web', 'page_scenarios.js');
const usualWindow = { width: 1000, height: 700 };

const scenarioNames = execFileSync(process.execPath, [scenariosTool, 'list'], { encoding: 'utf8' })
  .split('\n').filter((name) => name !== '');
const scenario = (name, columns, rows) =>
  JSON.parse(execFileSync(process.execPath, [scenariosTool, name, String(columns), String(rows)], { encoding: 'utf8' }));

let harness = null;
// A page that records the keys it gets, for the check of the driver's typing.
const keysPage = (name) => fs.readFileSync(new URL(`./browsers/${name}`, import.meta.url));
before(async () => {
  harness = await openHarness(buildDir, { engine, extraPages: { 'keys.html': keysPage('keys.html'), 'keys.js': keysPage('keys.js') } });
});
after(async () => { if (harness) await harness.close(); });

// A new page (or the error program's page), its requests and problems
// (errors, policy violations) recorded by the driver; waits until the program runs.
async function openPage(viewport, run) {
  const page = await harness.newPage(viewport);
  try {
    const url = run ? `${harness.origin}/run/${run.program}/${run.argument}/` : `${harness.origin}/`;
    await page.goto(url);
    await page.waitForFunction(() => document.body.dataset.state !== 'loading');
  } catch (error) {
    await page.close().catch(() => {});
    throw error;
  }
  return { page };
}

const matchesOneOf = (screens) => (screen) => screens.some((want) => differences(screen, want) === '');

async function expectScreens(page, screens, what) {
  const { ok, screen } = await waitFor(page, matchesOneOf(screens));
  assert.ok(ok, `${what}: no expected screen shows; against the first:\n${differences(screen, screens[0])}\n${showScreen(screen)}`);
}

async function expectEnded(page) {
  const { ok, screen } = await waitFor(page, (s) => s.state === 'ended');
  assert.ok(ok, `the page does not show the end:\n${showScreen(screen)}`);
}

// "Start again" has the focus at the end; Enter on it starts the program
// afresh on a cleared terminal.
async function expectStartAgain(page, { restarts = true } = {}) {
  assert.equal(await page.evaluate(() => document.activeElement && document.activeElement.id), 'again');
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('end')).visibility), 'visible');
  if (!restarts) return;
  await typeKeys(page, [{ press: 'Enter' }]);
  const size = await readScreen(page);
  await expectScreens(page, scenario('FirstCycle', size.columns, size.rows).steps[0].screens, 'started again');
  assert.equal(await page.evaluate(() => document.activeElement.classList.contains('xterm-helper-textarea')), true,
    'the terminal has the keyboard again');
}

describe('the program in the page', () => {
  for (const name of scenarioNames.filter((n) => !n.startsWith('ErrorReport.'))) {
    test(name, async (t) => {
      if (!harness.can.rightClick && scenario(name, 80, 25).steps.some((step) => step.rightClickFirst)) {
        t.skip(`no right click in ${engine}'s driver`);
        return;
      }
      const viewport = scenario(name, 80, 25).viewport || usualWindow;
      const { page } = await openPage(viewport);
      try {
        const size = await readScreen(page);
        if (viewport === usualWindow) {
          assert.deepEqual([size.columns, size.rows], [80, 25], 'the usual window shows 80x25 cells');
        } else {
          assert.ok(size.columns < 80, `a narrow window has fewer than 80 columns, not ${size.columns}`);
        }
        const steps = scenario(name, size.columns, size.rows).steps;
        for (const [index, step] of steps.entries()) {
          if (step.selectFirst) await page.evaluate(() => window.sweetTerminal.select(0, 5, 11));
          if (step.rightClickFirst) {
            // The browser's own menu kept shut (as by a choice in it): open,
            // WebKit's takes the keys the driver types next.
            const [x, y] = await page.evaluate(() => {
              window.addEventListener('contextmenu', (event) => event.preventDefault(), { once: true });
              const drawn = window.sweetTerminal.element.getBoundingClientRect();
              return [drawn.left + drawn.width / 2, drawn.top + drawn.height / 2];
            });
            await page.click(x, y, { button: 'right' });
            if (step.clickAfterMenu) await page.click(x, y);
          }
          if (step.focusAwayFirst) {
            await page.evaluate(() => document.activeElement.blur());
            await page.evaluate(() => document.getElementById('terminal').click());
          }
          await typeKeys(page, step.keys);
          if (step.selectFirst) await page.evaluate(() => window.sweetTerminal.clearSelection());
          await expectScreens(page, step.screens, `step ${index + 1}`);
          if (step.ended) await expectEnded(page);
        }
        if (steps.at(-1).ended) {
          await expectStartAgain(page);
        } else {
          assert.equal((await readScreen(page)).state, 'running');
        }
      } finally {
        await page.close();
      }
    });
  }

  // A phone's width holds fewer than 80 cells at the smallest readable
  // font: the rows fold, and the terminal takes the whole height.
  test('PhoneWidthFoldsAtTheReadableSize', async (t) => {
    if (!harness.can.mobileEmulation) {
      t.skip(`no phone emulation in ${engine}`);
      return;
    }
    const { page } = await openPage({ width: 360, height: 640, isMobile: true, hasTouch: true });
    try {
      const size = await readScreen(page);
      assert.equal(await page.evaluate(() => window.sweetTerminal.options.fontSize), 12);
      assert.ok(size.columns < 80 && size.rows > 25, `${size.columns}x${size.rows}`);
      const steps = scenario('FirstCycle', size.columns, size.rows).steps;
      await typeKeys(page, steps[1].keys);
      await expectScreens(page, steps[1].screens, 'the first cycle');
    } finally {
      await page.close();
    }
  });

  // Pasted text is text: its line breaks end names, as Enter does, but an
  // Escape or a Ctrl+C in it neither clears the name nor stops the program.
  // A letter and its accent kept apart (as some systems keep file names)
  // are the one letter they make.
  const pastes = [
    { name: 'PastedTextIsText', pasted: 'Al\x1bi\x03ce\r\nBob\n', shows: ['FirstCycle', 1] },
    { name: 'PastedAccentsJoinTheirLetters', pasted: 'Zoe\u0308\u{1F600}B', shows: ['CharacterBeyondTheBasicPlane', 0] },
  ];
  for (const { name, pasted, shows: [shown, step] } of pastes) {
    test(name, async (t) => {
      const { page } = await openPage(usualWindow);
      try {
        const carried = await page.evaluate((text) => {
          const data = new DataTransfer();
          data.setData('text/plain', text);
          const paste = new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true });
          if (!paste.clipboardData || paste.clipboardData.getData('text/plain') !== text) return false;
          window.sweetTerminal.textarea.dispatchEvent(paste);
          return true;
        }, pasted);
        if (!carried) {
          t.skip(`a paste event made by a page carries no text in ${engine}`);
          return;
        }
        await expectScreens(page, scenario(shown, 80, 25).steps[step].screens, 'after the paste');
        assert.equal((await readScreen(page)).state, 'running');
      } finally {
        await page.close();
      }
    });
  }

  test('ResizedNarrowAndBack', async () => {
    const { page } = await openPage(usualWindow);
    try {
      const wide = scenario('FirstCycle', 80, 25).steps;
      await typeKeys(page, wide[1].keys);
      await expectScreens(page, wide[1].screens, 'before the resize');
      await page.setViewport({ width: 200, height: 300 });
      const narrow = await waitFor(page, (s) => s.columns < 80);
      assert.ok(narrow.ok, 'the terminal follows the window');
      const folded = scenario('FirstCycle', narrow.screen.columns, narrow.screen.rows).steps[1].screens;
      await expectScreens(page, folded, 'narrow');
      await page.setViewport(usualWindow);
      await expectScreens(page, wide[1].screens, 'wide again');
    } finally {
      await page.close();
    }
  });
});

describe('the error report in the page', () => {
  for (const name of scenarioNames.filter((n) => n.startsWith('ErrorReport.'))) {
    test(name, async () => {
      const s = scenario(name, 80, 25);
      const { page } = await openPage(usualWindow, { program: 'error_program', argument: s.arguments[0] });
      try {
        await expectEnded(page);
        const screen = await readScreen(page);
        const line = screen.cells[s.report.row - 1].map((cell) => cell[0]).join('').trimEnd();
        assert.match(line, new RegExp(`^${s.report.pattern}$`), showScreen(screen));
        for (let c = 1; c <= line.length; c++) {
          assert.equal(screen.cells[s.report.row - 1][c - 1][1], s.report.fg, `report colour at column ${c}`);
        }
        assert.deepEqual(screen.cursor.slice(0, 2), [s.report.row, line.length + 1], 'the cursor right after the report');
        // (Started again, the error program would only fail again.)
        await expectStartAgain(page, { restarts: false });
      } finally {
        await page.close();
      }
    });
  }
});

// The colour a cell is drawn in: from the DOM renderer's row, the computed
// colour of the span that holds the cell (a background the terminal's own
// where the span has none).
function drawnColours(page, row, column) {
  return page.evaluate((r, c) => {
    const line = document.querySelectorAll('.xterm-rows > div')[r - 1];
    let at = 0;
    for (const span of line.children) {
      at += [...span.textContent].length;
      if (at >= c) {
        const style = getComputedStyle(span);
        // A cell without a background of its own shows the terminal's, behind the rows.
        const behind = getComputedStyle(document.querySelector('.xterm-viewport')).backgroundColor;
        return { fg: style.color, bg: style.backgroundColor === 'rgba(0, 0, 0, 0)' ? behind : style.backgroundColor };
      }
    }
    return null;
  }, row, column);
}

describe('the page itself', () => {
  test('draws the exact text colours on black', async () => {
    const { page } = await openPage(usualWindow);
    try {
      const steps = scenario('FirstCycle', 80, 25).steps;
      await typeKeys(page, steps[1].keys);
      await expectScreens(page, steps[1].screens, 'the first cycle');
      await page.waitForFunction(() => /54%/.test(document.querySelector('.xterm-rows').textContent));
      const rgb = (hex) => `rgb(${parseInt(hex.slice(0, 2), 16)}, ${parseInt(hex.slice(2, 4), 16)}, ${parseInt(hex.slice(4), 16)})`;
      // Light red, yellow, green, cyan, light blue, light green.
      const cells = [[1, 26, 'FF5555'], [3, 1, 'FFFF55'], [3, 9, '00AA00'], [6, 1, '00AAAA'], [6, 7, '5555FF'], [6, 15, '55FF55']];
      for (const [row, column, hex] of cells) {
        const drawn = await drawnColours(page, row, column);
        assert.equal(drawn.fg, rgb(hex), `cell (${row},${column})`);
      }
      const background = await page.evaluate(() => getComputedStyle(document.querySelector('.xterm-viewport')).backgroundColor);
      assert.equal(background, rgb('000000'));
    } finally {
      await page.close();
    }
  });

  // The sixteen text colours as foregrounds and backgrounds, the default
  // colours (the program's light grey on black), and the cursor, each as
  // the terminal draws it.
  test('draws all sixteen colours of the palette and a light grey cursor', async () => {
    const palette = ['000000', 'AA0000', '00AA00', 'AA5500', '0000AA', 'AA00AA', '00AAAA', 'AAAAAA',
      '555555', 'FF5555', '55FF55', 'FFFF55', '5555FF', 'FF55FF', '55FFFF', 'FFFFFF'];
    const rgb = (hex) => `rgb(${parseInt(hex.slice(0, 2), 16)}, ${parseInt(hex.slice(2, 4), 16)}, ${parseInt(hex.slice(4), 16)})`;
    const { page } = await openPage(usualWindow);
    try {
      await expectScreens(page, scenario('FirstCycle', 80, 25).steps[0].screens, 'first prompt');
      await page.waitForFunction(() => document.querySelector('.xterm-rows.xterm-focus .xterm-cursor') !== null);
      const cursor = await page.evaluate(() => getComputedStyle(document.querySelector('.xterm-cursor')).backgroundColor);
      assert.equal(cursor, rgb('AAAAAA'), 'the cursor');
      await typeKeys(page, [{ ctrl: 'c' }]);
      await expectEnded(page);
      // Row 1: "#" in each colour; row 2: a blank on each.
      const colours = palette.map((_, n) => (n < 8 ? `${30 + n}` : `${90 + n - 8}`));
      const backgrounds = palette.map((_, n) => (n < 8 ? `${40 + n}` : `${100 + n - 8}`));
      // Then a "#" and a blank in the default colours (SGR 39 and 49).
      const bytes = `\x1b[0m\x1b[2J\x1b[1;1H${colours.map((c) => `\x1b[${c}m#`).join('')}\x1b[0;45;39m#\x1b[0m` +
        `\x1b[2;1H${backgrounds.map((c) => `\x1b[${c}m `).join('')}\x1b[0;45m \x1b[49m \x1b[0m`;
      await page.evaluate((text) => new Promise((resolve) => window.sweetTerminal.write(text, resolve)), bytes);
      await page.waitForFunction(() => document.querySelector('.xterm-rows > div').textContent.startsWith('#'.repeat(16)));
      for (const [n, hex] of palette.entries()) {
        assert.equal((await drawnColours(page, 1, n + 1)).fg, rgb(hex), `colour ${n} as text`);
        assert.equal((await drawnColours(page, 2, n + 1)).bg, rgb(hex), `colour ${n} as background`);
      }
      assert.equal((await drawnColours(page, 1, 17)).fg, rgb('AAAAAA'), 'the default text colour');
      assert.equal((await drawnColours(page, 2, 18)).bg, rgb('000000'), 'the default background');
    } finally {
      await page.close();
    }
  });

  // The terminal measuring its cells anew in the same place (as on a move
  // to a screen of another scale, which a test's browser cannot make): the
  // page fits the screen to its place again.
  test('refits when the screen changes size in the same place', async () => {
    const { page } = await openPage(usualWindow);
    try {
      await expectScreens(page, scenario('FirstCycle', 80, 25).steps[0].screens, 'first prompt');
      const chosen = await page.evaluate(() => window.sweetTerminal.options.fontSize);
      await page.evaluate(() => { window.sweetTerminal.options.fontSize = 9; });
      await page.waitForFunction((size) => window.sweetTerminal.options.fontSize === size, {}, chosen);
      await expectScreens(page, scenario('FirstCycle', 80, 25).steps[0].screens, 'refitted');
    } finally {
      await page.close();
    }
  });

  // A size change and back before the program runs again: the terminal
  // moved its rows meanwhile (the top ones dropped), so the program draws
  // the whole screen again though its size ends where it was, with no key.
  test('a resize and back within one frame repaints', async () => {
    const { page } = await openPage(usualWindow);
    try {
      const steps = scenario('ScrollingAtTheBottom', 80, 25).steps;
      await typeKeys(page, steps[0].keys);
      await expectScreens(page, steps[0].screens, 'before');
      await page.evaluate(() => {
        window.sweetTerminal.resize(80, 6);
        window.sweetTerminal.resize(80, 25);
      });
      await expectScreens(page, steps[0].screens, 'after');
    } finally {
      await page.close();
    }
  });

  test('asks nothing of another host, breaks no policy, gives screen readers the text', async () => {
    const { page } = await openPage(usualWindow);
    try {
      await expectScreens(page, scenario('FirstCycle', 80, 25).steps[0].screens, 'first prompt');
      const requests = await page.requests();
      assert.ok(requests.length > 0, 'the page\'s requests are seen');
      for (const url of requests) {
        assert.ok(url.startsWith(`${harness.origin}/`), `a request to another host: ${url}`);
      }
      assert.deepEqual(await page.problems(), []);
      const policy = await page.evaluate(() => document.querySelector('meta[http-equiv="Content-Security-Policy"]').content);
      // Scripts from the page's own origin, and the one written into the page, allowed by its digest.
      const scripts = policy.match(/script-src ([^;]*)/)[1].split(' ');
      assert.deepEqual(scripts.slice(0, 2), ["'self'", "'wasm-unsafe-eval'"]);
      const digests = await page.evaluate(() => Promise.all([...document.querySelectorAll('script:not([src])')].map(async (script) => {
        const hash = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(script.textContent));
        return `'sha256-${btoa(String.fromCharCode(...new Uint8Array(hash)))}'`;
      })));
      assert.equal(digests.length, 1, 'one inline script');
      assert.deepEqual(scripts.slice(2), digests, 'allowed by its digest, nothing else');
      assert.match(policy, /default-src 'none'/);
      assert.equal(await page.evaluate(() => document.documentElement.lang), 'en');
      assert.notEqual(await page.evaluate(() => document.title), '');
      assert.equal(await page.evaluate(() => document.activeElement.classList.contains('xterm-helper-textarea')), true,
        'the terminal has the keyboard on load');
      // The screen reader's copy of the rows is brought up to date after a render.
      await page.waitForFunction(() => /Name 1:/.test(document.querySelector('.xterm-accessibility-tree').textContent));
      const readable = await page.evaluate(() => document.querySelector('.xterm-accessibility-tree').textContent);
      assert.match(readable, /The Sweethearometer/);
      assert.match(await page.evaluate(() => document.getElementById('how').textContent), /Enter/);
    } finally {
      await page.close();
    }
  });
});

// The key row (shown here as on a touch screen), clicked with a mouse in
// this engine: each key sends its keyboard key's bytes once, and the
// typing area keeps the focus.
describe('the key row', () => {
  test('each key sends its bytes once and leaves the focus in the typing area', async () => {
    const { page } = await openPage(usualWindow);
    try {
      await expectScreens(page, scenario('FirstCycle', 80, 25).steps[0].screens, 'first prompt');
      await page.evaluate(() => {
        const style = document.createElement('style');
        style.textContent = '#keys { display: flex !important; } #keys button { min-width: 44px; min-height: 44px; }';
        document.head.appendChild(style);
        window.sentToProgram = [];
        window.sweetTerminal.onData((data) => window.sentToProgram.push(data));
      });
      await typeKeys(page, [{ text: 'Zedx' }]);
      const clickKey = async (name) => {
        const [x, y] = await page.evaluate((key) => {
          const box = document.querySelector(`#keys button[data-key="${key}"]`).getBoundingClientRect();
          return [box.left + box.width / 2, box.top + box.height / 2];
        }, name);
        await page.click(x, y);
      };
      const keys = [['backspace', '\x7f'], ['escape', '\x1b'], ['enter', '\r'], ['break', '\x03']];
      for (const [key, bytes] of keys) {
        await page.evaluate(() => window.sentToProgram.splice(0));
        await clickKey(key);
        assert.equal(await page.evaluate(() => window.sentToProgram.join('')), bytes, key);
        if (key !== 'break') {
          assert.equal(await page.evaluate(() => document.activeElement === window.sweetTerminal.textarea), true, `${key} took the focus`);
        }
      }
      await expectEnded(page);
      // Once the program has ended, a key sends nothing and leaves "Start again" the focus.
      await clickKey('enter');
      assert.equal(await page.evaluate(() => window.sentToProgram.join('')), '\x03');
      await expectStartAgain(page, { restarts: false });
    } finally {
      await page.close();
    }
  });
});

// A screen reader reads out what the program writes after a name's Enter
// from the terminal's live region, round after round: the terminal stops
// filling it after 20 lines unless a key clears it, and the page sends the
// keys of names itself.
describe('for a screen reader', () => {
  test('each round\'s answer is read out, however many rounds', async () => {
    const { page } = await openPage(usualWindow);
    try {
      await expectScreens(page, scenario('FirstCycle', 80, 25).steps[0].screens, 'first prompt');
      for (let round = 1; round <= 8; round++) {
        await typeKeys(page, [{ text: `Al${round}` }, { press: 'Enter' }, { text: 'Bob' }, { press: 'Enter' }]);
        await page.waitForFunction((answer) => {
          const live = document.querySelector('.xterm-accessibility [aria-live]');
          return live !== null && live.textContent.includes(answer);
        }, { timeout: 5000 }, `Al${round} & Bob : `).catch(async () => {
          const live = await page.evaluate(() => document.querySelector('.xterm-accessibility [aria-live]').textContent);
          assert.fail(`round ${round}: the answer is not in the live region: ${JSON.stringify(live)}`);
        });
      }
      // The screen's rows are there to read as well.
      assert.equal(await page.evaluate(() => window.sweetTerminal.options.screenReaderMode), true);
      await page.waitForFunction(() => /Al8 & Bob : \d+%/.test(document.querySelector('.xterm-accessibility-tree').textContent));
    } finally {
      await page.close();
    }
  });
});

describe('the browser driver', () => {
  test('types text, named keys, F-keys and Ctrl+letters as key events the browser makes', async () => {
    const page = await harness.newPage(usualWindow);
    try {
      await page.goto(`${harness.origin}/keys.html`);
      await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'typed');
      const fKeys = Array.from({ length: 12 }, (_, i) => `F${i + 1}`);
      await typeKeys(page, [{ text: 'aZ9 é€ü░' }, { press: 'Enter' }, { press: 'Backspace' }, { press: 'Escape' },
        ...fKeys.map((key) => ({ press: key })), { ctrl: 'c' }, { ctrl: 'z' }, { ctrl: 'h' }]);
      const seen = await page.evaluate(() => window.seenKeys);
      const want = [...'aZ9 é€ü░', 'Enter', 'Backspace', 'Escape', ...fKeys, 'c', 'z', 'h'];
      assert.deepEqual(seen.map((k) => k.key), want);
      assert.deepEqual(seen.filter((k) => k.ctrl).map((k) => k.key), ['c', 'z', 'h']);
      assert.ok(seen.every((k) => k.trusted), 'every key event comes from the browser');
      assert.equal(await page.evaluate(() => document.getElementById('typed').value), 'aZ9 é€ü░');
    } finally {
      await page.close();
    }
  });
});
