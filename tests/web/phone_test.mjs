// The page on a phone, a tablet and desktop windows in headless Chromium
// (mobile emulation with touch where it is a phone): the largest readable
// layout at each size with nothing but the cells in the terminal's place,
// text typed as on-screen keyboards and input methods send it, the keys
// that stay the program's, the key row, a tap, and the on-screen keyboard
// covering part of the screen.
//
//   node phone_test.mjs BUILD_DIR      (ctest runs it so in the web build)

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { typeKeys } from './browsers/chromium.mjs';
import { differences, openHarness, readScreen, showScreen, waitFor } from './page_harness.mjs';
import { protocolSequences, sequences } from './phone_sequences.mjs';

const buildDir = path.resolve(process.argv[2] || process.env.SWEET_BUILD_DIR || 'build-web');
const scenariosTool = path.join(buildDir, 'tests', 'web', 'page_scenarios.js');
// A scenario's steps and screens for a terminal of that size, made once.
const scenarios = new Map();
function scenario(name, columns, rows) {
  const key = `${name} ${columns} ${rows}`;
  if (!scenarios.has(key)) {
    scenarios.set(key, JSON.parse(execFileSync(process.execPath, [scenariosTool, name, String(columns), String(rows)],
      { encoding: 'utf8', maxBuffer: 256 * 1024 * 1024 })));
  }
  return scenarios.get(key);
}

const phone = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3 };
const desktop = { width: 1000, height: 700 };

let harness = null;
before(async () => { harness = await openHarness(buildDir); });
after(async () => { if (harness) await harness.close(); });

async function openPage(viewport) {
  const page = await harness.browser.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  await page.setViewport(viewport);
  const session = await page.createCDPSession();
  if (viewport.hasTouch) await session.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  await page.goto(`${harness.origin}/`);
  await page.waitForFunction(() => document.body.dataset.state === 'running');
  await expectScreens(page, (s) => scenario('FirstCycle', s.columns, s.rows).steps[0].screens, 'the first prompt');
  // Every byte the program is sent, chunk by chunk.
  await page.evaluate(() => {
    window.sentToProgram = [];
    window.sweetTerminal.onData((data) => window.sentToProgram.push(data));
  });
  const close = async () => {
    await session.detach().catch(() => {});
    await page.close();
    assert.deepEqual(problems, []);
  };
  return { page, session, close };
}

// Waits until the screen shows one of `screens(size)` (the expected screens
// for the terminal's size when the check is made).
async function expectScreens(page, screens, what) {
  const { ok, screen } = await waitFor(page, (s) => screens(s).some((want) => differences(s, want) === ''));
  assert.ok(ok, `${what}: no expected screen shows at ${screen.columns}x${screen.rows}; against the first:\n` +
    `${differences(screen, screens(screen)[0])}\n${showScreen(screen)}`);
  return screen;
}

const nextFrame = (page) => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));

// The terminal's place, its drawn cells, the font and the line above it.
function geometry(page) {
  return page.evaluate(() => {
    const term = window.sweetTerminal;
    const rect = (element) => {
      const r = element.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
    };
    return {
      columns: term.cols, rows: term.rows, fontSize: term.options.fontSize,
      box: rect(document.getElementById('terminal')), drawn: rect(term.element),
      hintFont: parseFloat(getComputedStyle(document.getElementById('how')).fontSize),
      keys: getComputedStyle(document.getElementById('keys')).display === 'none' ? null : rect(document.getElementById('keys')),
      page: { width: innerWidth, height: innerHeight, scrollWidth: document.documentElement.scrollWidth,
        scrollHeight: document.documentElement.scrollHeight },
    };
  });
}

// The drawn size of the terminal's cells at another font size, the page
// put back as it was at once.
function drawnAt(page, fontSize, columns, rows) {
  return page.evaluate((size, c, r) => {
    const term = window.sweetTerminal;
    const was = term.options.fontSize;
    term.options.fontSize = size;
    const drawn = term.element.getBoundingClientRect();
    term.options.fontSize = was;
    return { width: drawn.width / term.cols * c, height: drawn.height / term.rows * r };
  }, fontSize, columns, rows);
}

// The pixels of the page that are not black inside each rectangle (CSS px),
// from a screenshot decoded in a blank tab.
async function litPixels(page, rects) {
  const scale = await page.evaluate(() => devicePixelRatio);
  const png = await page.screenshot({ encoding: 'base64' });
  const blank = await harness.browser.newPage();
  try {
    return await blank.evaluate(async (data, areas, ratio) => {
      const image = new Image();
      image.src = `data:image/png;base64,${data}`;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      return areas.map((area) => {
        const x0 = Math.ceil(area.left * ratio);
        const y0 = Math.ceil(area.top * ratio);
        const x1 = Math.floor(area.right * ratio);
        const y1 = Math.floor(area.bottom * ratio);
        if (x1 <= x0 || y1 <= y0) return { lit: 0 };
        const pixels = context.getImageData(x0, y0, x1 - x0, y1 - y0).data;
        let lit = 0;
        let first = null;
        for (let i = 0; i < pixels.length; i += 4) {
          if (pixels[i] + pixels[i + 1] + pixels[i + 2] > 0) {
            lit += 1;
            if (!first) first = { x: x0 + (i / 4) % (x1 - x0), y: y0 + Math.floor(i / 4 / (x1 - x0)) };
          }
        }
        return { lit, first };
      });
    }, png, rects, scale);
  } finally {
    await blank.close();
  }
}

describe('the layout at each size', () => {
  const sizes = [
    { name: 'phone upright 360x740', viewport: { width: 360, height: 740, isMobile: true, hasTouch: true, deviceScaleFactor: 2 } },
    { name: 'phone upright 390x844', viewport: phone },
    { name: 'phone turned 844x390', viewport: { width: 844, height: 390, isMobile: true, hasTouch: true, deviceScaleFactor: 3 }, grid: true },
    { name: 'tablet 768x1024', viewport: { width: 768, height: 1024, isMobile: true, hasTouch: true, deviceScaleFactor: 2 }, grid: true },
    { name: 'desktop 800x600', viewport: { width: 800, height: 600 }, grid: true },
    { name: 'desktop 1000x700', viewport: desktop, grid: true },
    { name: 'desktop 1366x768', viewport: { width: 1366, height: 768 }, grid: true },
    { name: 'desktop 1920x1080', viewport: { width: 1920, height: 1080 }, grid: true },
    { name: 'small window 200x300', viewport: { width: 200, height: 300 } },
    // The line above the terminal folds into more lines than the window holds.
    { name: 'tiny window 120x100', viewport: { width: 120, height: 100 } },
    { name: 'small window 560x700', viewport: { width: 560, height: 700 } },
  ];
  for (const { name, viewport, grid } of sizes) {
    test(name, async () => {
      const { page, close } = await openPage(viewport);
      try {
        const g = await geometry(page);
        const slack = 0.01;
        // Whole cells inside the terminal's place, and nothing beside the page.
        assert.ok(g.drawn.left >= g.box.left - slack && g.drawn.right <= g.box.right + slack &&
          g.drawn.top >= g.box.top - slack && g.drawn.bottom <= g.box.bottom + slack,
        `the cells ${JSON.stringify(g.drawn)} pass the box ${JSON.stringify(g.box)}`);
        assert.ok(g.page.scrollWidth <= g.page.width && g.page.scrollHeight <= g.page.height, 'the page scrolls');
        assert.ok(g.fontSize >= 12, `a ${g.fontSize} px font`);
        assert.ok(g.hintFont <= g.fontSize, `the line above (${g.hintFont} px) larger than the program's text`);
        if (grid) {
          assert.deepEqual([g.columns, g.rows], [80, 25], 'a window that holds 80x25 readable shows 80x25');
          if (g.fontSize < 48) {
            const larger = await drawnAt(page, g.fontSize + 1, 80, 25);
            assert.ok(larger.width > g.box.width + slack || larger.height > g.box.height + slack,
              `80x25 fits at ${g.fontSize + 1} px too`);
          }
        } else {
          // The smallest readable font, exactly, and as many cells as it fits.
          assert.equal(g.fontSize, 12);
          const more = await drawnAt(page, 12, g.columns + 1, g.rows + 1);
          assert.ok(g.columns < 80 && more.width > g.box.width + slack, `${g.columns} columns, and room for another`);
          assert.ok(more.height > g.box.height + slack, `${g.rows} rows, and room for another`);
        }
        if (viewport.hasTouch) {
          assert.ok(g.keys, 'a touch screen shows the key row');
          for (const button of await keyRowButtons(page)) {
            assert.ok(button.width >= 44 && button.height >= 44, `${button.key}: ${button.width}x${button.height} px`);
            assert.ok(button.left + button.width <= g.page.width && button.top + button.height <= g.page.height,
              `${button.key} off the screen`);
          }
          if (viewport.width > viewport.height) {
            assert.ok(g.keys.left >= g.box.right - slack, 'turned, the key row stands beside the terminal');
          } else {
            assert.ok(g.keys.top >= g.box.bottom - slack, 'upright, the key row stands below the terminal');
          }
        } else {
          assert.equal(g.keys, null, 'a mouse and keyboard get no key row');
        }
        // No element in the terminal's place keeps room for a scroll bar (the
        // browser may draw it black when there is nothing to scroll; users' do not).
        const scrollBars = await page.evaluate(() => {
          const holder = document.getElementById('terminal');
          return [holder, ...holder.querySelectorAll('*')].filter((element) => {
            const style = getComputedStyle(element);
            if (style.display === 'inline' || style.display === 'none') return false;
            const borders = (a, b) => parseFloat(style[a]) + parseFloat(style[b]);
            return element.offsetWidth - element.clientWidth - borders('borderLeftWidth', 'borderRightWidth') > 0.5 ||
              element.offsetHeight - element.clientHeight - borders('borderTopWidth', 'borderBottomWidth') > 0.5;
          }).map((element) => element.className || element.tagName);
        });
        assert.deepEqual(scrollBars, [], 'room kept for a scroll bar');
        // No scroll bar or other line in or beside the terminal: below the
        // prompt's row and right of the cells the screen is black.
        // (A glyph in the last column may reach a pixel past its cell.)
        const cellHeight = g.drawn.height / g.rows;
        const promptLine = (await readScreen(page)).cursor[0];
        const [below, beside] = await litPixels(page, [
          { left: g.box.left, top: g.drawn.top + promptLine * cellHeight, right: g.box.right, bottom: g.box.bottom },
          { left: g.drawn.right + 1, top: g.box.top, right: g.box.right, bottom: g.box.bottom }]);
        assert.equal(below.lit, 0, `lit pixels below the prompt, first at ${JSON.stringify(below.first)}`);
        assert.equal(beside.lit, 0, `lit pixels beside the cells, first at ${JSON.stringify(beside.first)}`);
        // And it plays at this size.
        const steps = scenario('FirstCycle', g.columns, g.rows).steps;
        await typeKeys(page, steps[1].keys);
        await expectScreens(page, () => steps[1].screens, 'the first cycle');
      } finally {
        await close();
      }
    });
  }
});

// The page's scenarios on a phone upright and turned: rows folded into
// fewer columns and more rows than the grid's, or fewer rows at 80 columns.
describe('the scenarios on a phone', () => {
  const names = ['WarningAndReprompt', 'ScrollingAtTheBottom', 'LongNameAcrossTheRowStart', 'NarrowWindowFolds',
    'CtrlCEndsAtOnce'];
  const phones = [
    ['upright', phone, (s) => s.columns < 80 && s.rows > 25],
    ['turned, a short one', { width: 740, height: 320, isMobile: true, hasTouch: true }, (s) => s.columns === 80 && s.rows < 25]];
  for (const [how, viewport, shape] of phones) {
    for (const name of names) {
      test(`${name}, ${how}`, async () => {
        const { page, close } = await openPage(viewport);
        try {
          const size = await readScreen(page);
          assert.ok(shape(size), `${size.columns}x${size.rows}`);
          const steps = scenario(name, size.columns, size.rows).steps;
          for (const [index, step] of steps.entries()) {
            await typeKeys(page, step.keys);
            await expectScreens(page, () => step.screens, `step ${index + 1}`);
          }
          assert.deepEqual([(await readScreen(page)).columns, (await readScreen(page)).rows], [size.columns, size.rows]);
        } finally {
          await close();
        }
      });
    }
  }
});

describe('a change of size refits', () => {
  const changes = [
    // Only the columns change, then only the rows.
    { name: 'narrower only', from: { width: 360, height: 740 }, to: { width: 300, height: 740 }, same: 'rows' },
    { name: 'lower only', from: { width: 360, height: 740 }, to: { width: 360, height: 600 }, same: 'columns' },
    { name: 'from 80x25 to folded and back', from: desktop, to: { width: 300, height: 700 } },
  ];
  for (const { name, from, to, same } of changes) {
    test(name, async () => {
      const { page, close } = await openPage({ ...from, isMobile: true, hasTouch: true });
      try {
        await typeKeys(page, [{ text: 'Alice' }, { press: 'Enter' }, { text: 'Bob' }, { press: 'Enter' }]);
        const before = await expectScreens(page, (s) => scenario('FirstCycle', s.columns, s.rows).steps[1].screens, 'before');
        await page.setViewport({ ...to, isMobile: true, hasTouch: true });
        const changed = await waitFor(page, (s) => s.columns !== before.columns || s.rows !== before.rows);
        assert.ok(changed.ok, `still ${before.columns}x${before.rows}`);
        if (same) assert.equal(changed.screen[same], before[same], `the ${same} stay`);
        await expectScreens(page, (s) => scenario('FirstCycle', s.columns, s.rows).steps[1].screens, 'after');
        const g = await geometry(page);
        assert.ok(g.drawn.right <= g.box.right + 0.01 && g.drawn.bottom <= g.box.bottom + 0.01, 'the cells fit');
        await page.setViewport({ ...from, isMobile: true, hasTouch: true });
        const back = await waitFor(page, (s) => s.columns === before.columns && s.rows === before.rows);
        assert.ok(back.ok, 'the size comes back');
        await expectScreens(page, (s) => scenario('FirstCycle', s.columns, s.rows).steps[1].screens, 'back');
      } finally {
        await close();
      }
    });
  }

  test('the end keeps the size and the last screen', async () => {
    const { page, close } = await openPage({ width: 200, height: 300 });
    try {
      const start = await geometry(page);
      const expected = (s) => scenario('BothNamesEmptyEnd', s.columns, s.rows).steps[0].screens;
      await typeKeys(page, scenario('BothNamesEmptyEnd', start.columns, start.rows).steps[0].keys);
      const last = await expectScreens(page, expected, 'the last screen');
      assert.ok((await waitFor(page, (s) => s.state === 'ended')).ok, 'the end shows');
      await nextFrame(page);
      const end = await geometry(page);
      assert.deepEqual([end.columns, end.rows, end.box], [start.columns, start.rows, start.box]);
      assert.equal(differences(await readScreen(page), expected(last).find((want) => differences(last, want) === '')), '');
    } finally {
      await close();
    }
  });
});

// Plays a sequence's events on the typing area as a browser fires them.
function playEvents(page, steps) {
  return page.evaluate((all) => {
    const area = window.sweetTerminal.textarea;
    let composition = null;  // where the composed text stands in the area
    let cancelledKey = false;
    const keyEvent = (type, key, keyCode) => {
      const event = new KeyboardEvent(type, { key, bubbles: true, cancelable: true, composed: true,
        isComposing: composition !== null });
      for (const name of ['keyCode', 'which']) Object.defineProperty(event, name, { value: keyCode });
      if (type === 'keypress') Object.defineProperty(event, 'charCode', { value: keyCode });
      area.dispatchEvent(event);
      return event;
    };
    const splice = (from, to, text) => {
      area.value = area.value.slice(0, from) + text + area.value.slice(to);
      area.setSelectionRange(from + text.length, from + text.length);
      return from + text.length;
    };
    const edit = (inputType, data, replaced) => {
      const start = area.selectionStart;
      const end = area.selectionEnd;
      switch (inputType) {
        case 'insertCompositionText': {
          const [from, to] = composition || [start, end];
          composition = [from, splice(from, to, data)];
          break;
        }
        case 'deleteCompositionText': {
          const [from, to] = composition;
          composition = [from, splice(from, to, '')];
          break;
        }
        case 'insertReplacementText': {
          const from = area.value.lastIndexOf(replaced);
          splice(from, from + replaced.length, data);
          break;
        }
        case 'deleteContentBackward': {
          if (start !== end) {
            splice(start, end, '');
          } else if (start > 0) {
            const before = [...area.value.slice(0, start)];
            splice(start - before.at(-1).length, start, '');
          }
          break;
        }
        // The word before the caret with the blanks after it, or the whole line before it.
        case 'deleteWordBackward':
        case 'deleteSoftLineBackward': {
          const before = area.value.slice(0, start);
          const from = inputType === 'deleteWordBackward' ? before.search(/\S*\s*$/) : 0;
          splice(start === end ? from : start, end, '');
          break;
        }
        case 'insertLineBreak':
          splice(start, end, '\n');
          break;
        default:
          splice(start, end, data);
      }
    };
    for (const [kind, a, b, c] of all) {
      if (kind === 'keydown') {
        cancelledKey = keyEvent('keydown', a, b).defaultPrevented;
      } else if (kind === 'keyup') {
        keyEvent('keyup', a, b);
        cancelledKey = false;
      } else if (kind === 'keypress') {
        if (!cancelledKey) keyEvent('keypress', a, b);
      } else if (kind === 'blur') {
        area.blur();
      } else if (kind === 'focus') {
        area.focus();
      } else if (kind.startsWith('composition')) {
        if (kind === 'compositionstart') composition = [area.selectionStart, area.selectionEnd];
        area.dispatchEvent(new CompositionEvent(kind, { data: a || '', bubbles: true, composed: true }));
        if (kind === 'compositionend') composition = null;
      } else if (kind === 'edit' && !cancelledKey) {
        const init = { inputType: a, data: b, bubbles: true, composed: true, isComposing: composition !== null };
        const cancelable = a !== 'insertCompositionText' && a !== 'deleteCompositionText';
        // Chromium's constructor drops the input types only Safari has (deleteCompositionText ...).
        const inputEvent = (type, options) => {
          const event = new InputEvent(type, options);
          if (event.inputType !== a) Object.defineProperty(event, 'inputType', { value: a });
          return event;
        };
        const beforeInput = inputEvent('beforeinput', { ...init, cancelable });
        area.dispatchEvent(beforeInput);
        if (!beforeInput.defaultPrevented) {
          edit(a, b, c);
          area.dispatchEvent(inputEvent('input', init));
        }
      }
    }
  }, steps);
}

// The name the first prompt shows (and Name 2 asked once Enter was typed).
async function expectName(page, shows, enter) {
  const want = [...shows];
  const { ok, screen } = await waitFor(page, (s) => {
    const row = (r) => s.cells[r - 1].map((cell) => cell[0]).join('');
    if (row(3).trimEnd() !== `Name 1: ${shows}`.trimEnd()) return false;
    if (enter) return row(4).startsWith('Name 2: ') && s.cursor[0] === 4 && s.cursor[1] === 9;
    return s.cursor[0] === 3 && s.cursor[1] === 9 + want.length;
  });
  assert.ok(ok, `want "Name 1: ${shows}"${enter ? ' and Name 2' : ''}:\n${showScreen(screen)}\ncursor ${screen.cursor}`);
}

const sentToProgram = (page) => page.evaluate(() => window.sentToProgram.join(''));

describe('typed without a desktop keyboard', () => {
  for (const { name, steps, shows, enter, bytes } of sequences) {
    test(name, async () => {
      const { page, close } = await openPage(phone);
      try {
        await playEvents(page, steps);
        await expectName(page, shows, enter);
        assert.equal(await sentToProgram(page), bytes);
        // The typing area goes on from here: one more letter lands once.
        await playEvents(page, [['edit', 'insertText', 'z']]);
        assert.equal(await sentToProgram(page), `${bytes}z`);
      } finally {
        await close();
      }
    });
  }

  for (const { name, calls, shows, bytes } of protocolSequences) {
    test(`${name}, in the browser's own input path`, async () => {
      const { page, session, close } = await openPage(phone);
      try {
        for (const [method, parameters] of calls) await session.send(method, parameters);
        await expectName(page, shows, false);
        assert.equal(await sentToProgram(page), bytes);
        // Still in screen-reader mode, with the screen's text for screen readers.
        assert.equal(await page.evaluate(() => window.sweetTerminal.options.screenReaderMode), true);
        await page.waitForFunction((text) => document.querySelector('.xterm-accessibility-tree').textContent.includes(text),
          {}, `Name 1: ${shows}`.trimEnd());
      } finally {
        await close();
      }
    });
  }
});

// A tap at the middle of an element, as a finger makes it.
async function tap(session, box) {
  const point = { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
  await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}
const keyRowButtons = (page) => page.evaluate(() => [...document.querySelectorAll('#keys button')].map((button) => {
  const r = button.getBoundingClientRect();
  return { key: button.dataset.key, label: button.getAttribute('aria-label'),
    left: r.left, top: r.top, width: r.width, height: r.height };
}));
const typingAreaHasFocus = (page) => page.evaluate(() => document.activeElement === window.sweetTerminal.textarea);

describe('the key row', () => {
  test('each key sends what its keyboard key sends and leaves the focus where it is', async () => {
    const { page, session, close } = await openPage(phone);
    try {
      const buttons = await keyRowButtons(page);
      assert.deepEqual(buttons.map((b) => b.key), ['escape', 'backspace', 'enter', 'break']);
      const keyboardKey = { escape: { press: 'Escape' }, backspace: { press: 'Backspace' }, enter: { press: 'Enter' }, break: { ctrl: 'c' } };
      for (const button of buttons.slice(0, 3)) {
        assert.ok(button.width >= 44 && button.height >= 44, `${button.key}: ${button.width}x${button.height} px`);
        assert.match(button.label, /\w+: \w+/, `${button.key} is labelled for screen readers`);
        if (button.key === 'enter') {
          // A first name, so that two Enters ask for the second name again rather than end.
          await typeKeys(page, [{ text: 'Al' }]);
          await page.evaluate(() => window.sentToProgram.splice(0));
        }
        await typeKeys(page, [keyboardKey[button.key]]);
        const fromKeyboard = await page.evaluate(() => window.sentToProgram.splice(0).join(''));
        await tap(session, button);
        assert.ok((await waitFor(page, () => true)).ok);
        assert.equal(await page.evaluate(() => window.sentToProgram.splice(0).join('')), fromKeyboard, button.key);
        assert.ok(await typingAreaHasFocus(page), `${button.key} took the focus`);
      }
      const stop = buttons[3];
      assert.ok(stop.width >= 44 && stop.height >= 44);
      await tap(session, stop);
      assert.ok((await waitFor(page, (s) => s.state === 'ended')).ok, 'Ctrl+C stops the program');
      assert.equal(await page.evaluate(() => window.sentToProgram.join('')), '\x03');
    } finally {
      await close();
    }
  });

  test('a round played with the key row and the on-screen keyboard', async () => {
    const { page, session, close } = await openPage(phone);
    try {
      const buttons = Object.fromEntries((await keyRowButtons(page)).map((b) => [b.key, b]));
      await session.send('Input.insertText', { text: 'Zed' });
      await tap(session, buttons.escape);
      await session.send('Input.insertText', { text: 'Alicx' });
      await tap(session, buttons.backspace);
      await session.send('Input.insertText', { text: 'e' });
      await tap(session, buttons.enter);
      await session.send('Input.insertText', { text: 'Bob' });
      await tap(session, buttons.enter);
      await expectScreens(page, (s) => scenario('FirstCycle', s.columns, s.rows).steps[1].screens, 'Alice and Bob');
      assert.equal(await sentToProgram(page), 'Zed\x1bAlicx\x7fe\rBob\r');
    } finally {
      await close();
    }
  });

  // A finger held on a key is a long press: the browser makes no click of
  // it. The key is sent once all the same, at once; Backspace, like a
  // keyboard's, goes on erasing while it is held, and stops when lifted.
  test('a key held down', async () => {
    const { page, session, close } = await openPage(phone);
    try {
      const buttons = Object.fromEntries((await keyRowButtons(page)).map((b) => [b.key, b]));
      const hold = (button, duration) => session.send('Input.synthesizeTapGesture',
        { x: button.left + button.width / 2, y: button.top + button.height / 2, duration, gestureSourceType: 'touch' });
      const takeSent = () => page.evaluate(() => window.sentToProgram.splice(0).join(''));
      await session.send('Input.insertText', { text: 'Zed' });
      await takeSent();
      for (const [key, bytes] of [['escape', '\x1b'], ['enter', '\r']]) {
        await hold(buttons[key], 1000);
        assert.equal(await takeSent(), bytes, `${key} held`);
        assert.ok(await typingAreaHasFocus(page), `${key} took the focus`);
      }
      await session.send('Input.insertText', { text: 'Bob'.padEnd(60, 'x') });
      await takeSent();
      await hold(buttons.backspace, 1500);
      const erased = await takeSent();
      assert.match(erased, /^\x7f{3,}$/, 'Backspace held erases again and again');
      await nextFrame(page);
      await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 200)));
      assert.equal(await takeSent(), '', 'and stops when lifted');
      // A screen reader's click (no press before it) after that long press sends the key once.
      await page.evaluate(() => document.querySelector('#keys button[data-key="backspace"]').click());
      assert.equal(await takeSent(), '\x7f', 'a screen reader\'s click');
      // Pressed with a mouse and let go off the key: it stops as the pointer leaves it.
      const backspace = buttons.backspace;
      await page.mouse.move(backspace.left + backspace.width / 2, backspace.top + backspace.height / 2);
      await page.mouse.down();
      await page.mouse.move(backspace.left + backspace.width / 2, backspace.top - 200, { steps: 4 });
      await page.mouse.up();
      assert.equal(await takeSent(), '\x7f', 'a press with a mouse');
      // Longer than a held key waits before it repeats.
      await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 800)));
      assert.equal(await takeSent(), '', 'and nothing after it');
      await hold(buttons.break, 1000);
      assert.ok((await waitFor(page, (s) => s.state === 'ended')).ok, 'Ctrl+C held stops the program');
    } finally {
      await close();
    }
  });

  test('a tap on the screen gives it the keyboard', async () => {
    const { page, session, close } = await openPage(phone);
    try {
      await page.evaluate(() => document.activeElement.blur());
      assert.equal(await typingAreaHasFocus(page), false);
      const g = await geometry(page);
      await tap(session, g.drawn);
      assert.ok(await typingAreaHasFocus(page), 'the typing area has the focus after a tap');
      // Safari on iOS zooms the page in on a text field that takes the
      // focus with its text smaller than 16 px (the hidden typing area too).
      const typingFont = await page.evaluate(() => parseFloat(getComputedStyle(window.sweetTerminal.textarea).fontSize));
      assert.ok(typingFont >= 16, `the typing area's text is ${typingFont} px: Safari would zoom in on it`);
      await session.send('Input.insertText', { text: 'Al' });
      await expectName(page, 'Al', false);
    } finally {
      await close();
    }
  });
});

describe("a phone's keyboard covering the lower part", () => {
  // The visible part shrinks (the visual viewport) while the layout stays:
  // what Safari on iOS and Chrome on Android do by default.
  test('the terminal refits above it, the prompt in sight', async () => {
    const { page, close } = await openPage(phone);
    try {
      const size = await readScreen(page);
      await typeKeys(page, scenario('ScrollingAtTheBottom', size.columns, size.rows).steps[0].keys);
      const full = await expectScreens(page, (s) => scenario('ScrollingAtTheBottom', s.columns, s.rows).steps[0].screens, 'before');
      await page.evaluate(() => {
        const view = window.visualViewport;
        Object.defineProperty(view, 'height', { configurable: true, value: 420 });
        view.dispatchEvent(new Event('resize'));
      });
      const shrunk = await waitFor(page, (s) => s.rows < full.rows);
      assert.ok(shrunk.ok, `still ${full.rows} rows`);
      const screen = await expectScreens(page, (s) => scenario('ScrollingAtTheBottom', s.columns, s.rows).steps[0].screens, 'covered');
      const g = await geometry(page);
      assert.ok(g.drawn.bottom <= 420, `the cells reach ${g.drawn.bottom} px, under the keyboard`);
      assert.ok(screen.cursor[0] >= 1 && screen.cursor[0] <= screen.rows, 'the prompt is on the screen');
      await page.evaluate(() => {
        delete window.visualViewport.height;
        window.visualViewport.dispatchEvent(new Event('resize'));
      });
      assert.ok((await waitFor(page, (s) => s.rows === full.rows)).ok, 'the rows come back');
    } finally {
      await close();
    }
  });

  // Turned, a phone's keyboard leaves a strip: the key row folds two by two
  // beside the terminal, or into one row where two do not fit (a small
  // phone's strip of about 100 px under the line above), every key above
  // the keyboard and clear of the cells.
  const strips = [
    { turned: { width: 844, height: 390 }, visible: 180, rows: 12 },
    { turned: { width: 740, height: 360 }, visible: 120, rows: 7 },
    { turned: { width: 667, height: 375 }, visible: 100, rows: 6 },
  ];
  for (const { turned, visible, rows } of strips) {
    test(`turned ${turned.width}x${turned.height}, ${visible} px left: the key row stays on the screen`, async () => {
      const { page, close } = await openPage({ ...turned, isMobile: true, hasTouch: true });
      try {
        await page.evaluate((height) => {
          Object.defineProperty(window.visualViewport, 'height', { configurable: true, value: height });
          window.visualViewport.dispatchEvent(new Event('resize'));
        }, visible);
        assert.ok((await waitFor(page, (s) => s.rows < rows)).ok, 'the terminal refits');
        await nextFrame(page);
        const g = await geometry(page);
        for (const button of await keyRowButtons(page)) {
          assert.ok(button.width >= 44 && button.height >= 44, `${button.key}: ${button.width}x${button.height} px`);
          assert.ok(button.top + button.height <= visible, `${button.key} under the keyboard: its bottom at ${button.top + button.height} px`);
          assert.ok(button.left >= g.drawn.right, `${button.key} over the terminal's cells`);
          assert.ok(button.left + button.width <= turned.width, `${button.key} off the screen`);
        }
      } finally {
        await close();
      }
    });
  }

  // Chrome on Android told to resize the layout (the page asks for it).
  test('a shorter window refits the same way', async () => {
    const { page, close } = await openPage(phone);
    try {
      const full = await readScreen(page);
      await page.setViewport({ ...phone, height: 420 });
      const shrunk = await waitFor(page, (s) => s.rows < full.rows);
      assert.ok(shrunk.ok);
      await expectScreens(page, (s) => scenario('FirstCycle', s.columns, s.rows).steps[0].screens, 'covered');
    } finally {
      await close();
    }
  });
});

// A high-contrast theme (forced colours) takes the cells' own colours away:
// the text shows in the theme's colours, and so must the cursor, which is
// drawn as the colour behind its cell.
describe('in forced colours', () => {
  test('the cursor shows', async () => {
    const { page, session, close } = await openPage(desktop);
    try {
      await session.send('Emulation.setEmulatedMedia', { features: [{ name: 'forced-colors', value: 'active' }] });
      await page.waitForFunction(() => matchMedia('(forced-colors: active)').matches &&
        document.querySelector('.xterm-rows.xterm-focus .xterm-cursor') !== null);
      const [cursor, behind] = await page.evaluate(() => [
        getComputedStyle(document.querySelector('.xterm-cursor')).backgroundColor,
        getComputedStyle(document.querySelector('.xterm-viewport')).backgroundColor]);
      assert.notEqual(cursor, behind, 'the cursor is drawn in the colour behind it');
      await session.send('Emulation.setEmulatedMedia', { features: [] });
    } finally {
      await close();
    }
  });
});

describe("the program's keys", () => {
  // Every key the program reads, and the Ctrl+letters a page may have
  // (not Ctrl+W, Ctrl+T, Ctrl+N: the browser keeps those; not Ctrl+C, the break key).
  const keys = [
    ...Array.from({ length: 12 }, (_, i) => ({ press: `F${i + 1}` })),
    { press: 'Escape' }, { press: 'Backspace' }, { press: 'Tab' }, { press: 'ArrowLeft' }, { press: 'Home' },
    ...[...'abdefghijklopqrsuvxyz'].map((letter) => ({ ctrl: letter })),
  ];
  test('the page stops the browser acting on them while the program runs', async () => {
    const { page, close } = await openPage(desktop);
    try {
      await page.evaluate(() => {
        window.stillThisPage = true;
        window.keydowns = [];
        window.addEventListener('keydown', (event) => window.keydowns.push(event), true);
      });
      const pages = (await harness.browser.pages()).length;
      for (const key of keys) {
        await typeKeys(page, [{ text: 'x' }, key]);
      }
      const seen = await page.evaluate(() => window.keydowns.filter((e) => !(e.key === 'x' && !e.ctrlKey) && e.key !== 'Control')
        .map((e) => ({ key: (e.ctrlKey ? 'Ctrl+' : '') + e.key, prevented: e.defaultPrevented, trusted: e.isTrusted })));
      const want = keys.map((k) => (k.press ? k.press : `Ctrl+${k.ctrl}`));
      assert.deepEqual(seen.map((e) => e.key), want);
      for (const e of seen) {
        assert.ok(e.trusted, `${e.key} came as a real key`);
        assert.ok(e.prevented, `the browser still acts on ${e.key}`);
      }
      assert.equal(await page.evaluate(() => window.stillThisPage), true, 'the page was left or reloaded');
      assert.equal((await harness.browser.pages()).length, pages, 'a tab was opened');
      // Keys the terminal sends nothing for keep the browser's action (paste, copy).
      await page.evaluate(() => { window.keydowns = []; });
      for (const [modifier, name] of [['Shift', 'Insert'], ['Control', 'Insert']]) {
        await page.keyboard.down(modifier);
        await page.keyboard.press(name);
        await page.keyboard.up(modifier);
      }
      await page.keyboard.down('Control');
      await page.keyboard.down('Shift');
      await page.keyboard.press('KeyV');
      await page.keyboard.up('Shift');
      await page.keyboard.up('Control');
      assert.deepEqual(await page.evaluate(() => window.keydowns.filter((e) => e.key.length > 1 || e.key === 'V')
        .filter((e) => !['Shift', 'Control'].includes(e.key)).map((e) => [e.key, e.defaultPrevented])),
      [['Insert', false], ['Insert', false], ['V', false]]);
      // Text keys are the browser's to type into the typing area, and the
      // program's keys are the browser's again once the program has ended.
      await page.evaluate(() => { window.keydowns = []; });
      await typeKeys(page, [{ press: 'Escape' }, { text: 'a' }, { ctrl: 'c' }]);
      assert.ok((await waitFor(page, (s) => s.state === 'ended')).ok);
      await page.focus('.xterm-helper-textarea');
      await typeKeys(page, [{ press: 'F1' }]);
      const after = await page.evaluate(() => window.keydowns.map((e) => [e.key, e.defaultPrevented]));
      assert.deepEqual(after, [['Escape', true], ['a', false], ['Control', false], ['c', true], ['F1', false]]);
    } finally {
      await close();
    }
  });

  // A key held down repeats: Enter held at the second name ends the program
  // once, and does not go on to "Start again" and round after round; Enter
  // held on "Start again" starts it once, its repeats not taken as names.
  test('Enter held down ends once and starts again once', async () => {
    const { page, session, close } = await openPage(desktop);
    try {
      await page.evaluate(() => {
        window.states = [];
        new MutationObserver(() => window.states.push(document.body.dataset.state)).observe(document.body, { attributes: true });
      });
      const enter = { key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, text: '\r' };
      const hold = async (until) => {
        await session.send('Input.dispatchKeyEvent', { type: 'keyDown', ...enter });
        await session.send('Input.dispatchKeyEvent', { type: 'keyDown', ...enter, autoRepeat: true });
        await page.waitForFunction(until);
        for (let i = 0; i < 8; i++) await session.send('Input.dispatchKeyEvent', { type: 'keyDown', ...enter, autoRepeat: true });
        await session.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13 });
        await nextFrame(page);
      };
      await hold(() => document.body.dataset.state === 'ended' && document.activeElement.id === 'again');
      assert.deepEqual(await page.evaluate(() => window.states.splice(0)), ['ended'], 'ended once, not started again');
      await session.send('Input.dispatchKeyEvent', { type: 'keyDown', ...enter });
      await session.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13 });
      await page.waitForFunction(() => document.body.dataset.state === 'running');
      await page.evaluate(() => window.states.splice(0));
      await typeKeys(page, [{ ctrl: 'c' }]);
      await page.waitForFunction(() => document.body.dataset.state === 'ended' && document.activeElement.id === 'again');
      await page.evaluate(() => window.states.splice(0));
      await hold(() => document.body.dataset.state === 'running');
      assert.deepEqual(await page.evaluate(() => window.states.splice(0)), ['running'], 'started once');
      await expectScreens(page, (s) => scenario('FirstCycle', s.columns, s.rows).steps[0].screens, 'the first prompt, no name taken');
    } finally {
      await close();
    }
  });
});
