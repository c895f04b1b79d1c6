// The page's pure parts under node: the layout for a box, the keys of an
// edit of the typing area, and the queue the program's key wait reads.
//
//   node page_core_test.mjs      (ctest runs it so in the web build)

import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import { describe, test } from 'node:test';

const require = createRequire(import.meta.url);
const { layout, fitLayout, editKeys, programLink, smallestFont } = require('../../web/page_core.js');

// This font's cell: 0.6 of the size wide, 1.17 of it high (as DejaVu Sans
// Mono measures), and a cell of exact halves to check floors against.
const dejaVu = (size) => ({ width: size * 0.602, height: Math.ceil(size * 1.164) });
const halves = (size) => ({ width: size / 2, height: size });

describe('the layout', () => {
  const cases = [
    // A desktop window: 80x25 at the largest font whose cells fit.
    { box: [1000, 650], cell: dejaVu, want: { fontSize: 20, columns: 80, rows: 25 } },
    { box: [800, 560], cell: dejaVu, want: { fontSize: 16, columns: 80, rows: 25 } },
    { box: [4000, 4000], cell: dejaVu, want: { fontSize: 48, columns: 80, rows: 25 } },
    // 80 cells of 6 px need 480 px exactly: it fits at 12 px, not a pixel less.
    { box: [480, 300], cell: halves, want: { fontSize: 12, columns: 80, rows: 25 } },
    { box: [479, 300], cell: halves, want: { fontSize: 12, columns: 79, rows: 25 } },
    // A phone upright: the smallest readable font, columns and rows floored,
    // more than 25 rows where the rows fold.
    { box: [382, 700], cell: dejaVu, want: { fontSize: 12, columns: 52, rows: 50 } },
    { box: [200, 300], cell: halves, want: { fontSize: 12, columns: 33, rows: 25 } },
    { box: [200, 311], cell: halves, want: { fontSize: 12, columns: 33, rows: 25 } },
    { box: [200, 312], cell: halves, want: { fontSize: 12, columns: 33, rows: 26 } },
    // Turned: 80 columns fit but 25 rows do not; no more than 25 rows at 80 columns.
    { box: [780, 330], cell: dejaVu, want: { fontSize: 12, columns: 80, rows: 23 } },
    { box: [600, 2000], cell: halves, want: { fontSize: 15, columns: 80, rows: 25 } },
    // Cells that grow unevenly with the font: the largest size that fits, not the first guess.
    { box: [900, 700], cell: (size) => ({ width: size / 2 + (size > 20 ? 2 : 0), height: size }),
      want: { fontSize: 20, columns: 80, rows: 25 } },
    { box: [900, 700], cell: (size) => ({ width: size / 2 - (size > 18 ? 1 : 0), height: size }),
      want: { fontSize: 24, columns: 80, rows: 25 } },
    // Smaller than one cell: still one.
    { box: [3, 3], cell: halves, want: { fontSize: 12, columns: 1, rows: 1 } },
  ];
  for (const { box, cell, want } of cases) {
    test(`${box[0]}x${box[1]} px`, () => {
      assert.deepEqual(layout({ width: box[0], height: box[1] }, cell), want);
    });
  }

  test('never below the smallest readable font', () => {
    assert.equal(smallestFont, 12);
    for (let width = 50; width <= 1200; width += 37) {
      for (let height = 50; height <= 900; height += 53) {
        const got = layout({ width, height }, dejaVu);
        assert.ok(got.fontSize >= smallestFont, `${width}x${height}: ${got.fontSize} px`);
        const c = dejaVu(got.fontSize);
        assert.ok(got.columns * c.width <= width || got.columns === 1, `${width}x${height}: columns pass the box`);
        assert.ok(got.rows * c.height <= height || got.rows === 1, `${width}x${height}: rows pass the box`);
      }
    }
  });

  test('nothing to lay out in an empty box', () => {
    assert.equal(layout({ width: 0, height: 500 }, dejaVu), null);
    assert.equal(layout({ width: 500, height: 0 }, dejaVu), null);
  });
});

describe('fitting from a guess', () => {
  // A drawing that counts the sizes it was asked to draw at.
  const drawing = (cell) => {
    const sizes = [];
    return { sizes, at: (size) => { sizes.push(size); return cell(size); } };
  };
  const box = { width: 1000, height: 650 };

  test('a guess the drawn screen agrees with costs one drawing', () => {
    const drawn = drawing(dejaVu);
    assert.deepEqual(fitLayout(box, dejaVu, drawn.at), { fontSize: 20, columns: 80, rows: 25 });
    assert.deepEqual(drawn.sizes, [20]);
  });

  test('a wrong guess gives way to the drawn sizes', () => {
    // The drawn cells are wider than guessed: 20 px would pass the box.
    const drawn = drawing((size) => ({ width: size * 0.64, height: Math.ceil(size * 1.164) }));
    const want = layout(box, (size) => ({ width: size * 0.64, height: Math.ceil(size * 1.164) }));
    assert.deepEqual(fitLayout(box, dejaVu, drawn.at), want);
    assert.equal(want.fontSize, 19);
    assert.equal(drawn.sizes[0], 20);
  });

  test('nothing to fit in an empty box', () => {
    assert.equal(fitLayout({ width: 0, height: 0 }, dejaVu, dejaVu), null);
  });
});

describe('the keys of an edit', () => {
  const cases = [
    ['', 'A', 'A'],
    ['Al', 'Alice', 'ice'],
    ['Alice', 'Alic', '\x7f'],
    ['Alice', '', '\x7f'.repeat(5)],
    // Autocorrect replacing the word: from where the two differ.
    ['Teh ', 'The ', '\x7f\x7f\x7fhe '],
    // A composition building an accented letter.
    ['Chlo\u00b4', 'Chlo\u00e9', '\x7f\u00e9'],
    // An emoji is one character, one Backspace however many UTF-16 units.
    ['x\u{1F600}', 'x', '\x7f'],
    ['', '\u{1F600}', '\u{1F600}'],
    // Line breaks as Enter; other control characters type nothing.
    ['Bob', 'Bob\n', '\r'],
    ['', 'a\r\nb', 'a\rb'],
    ['', 'a\x1b[2Jb\x03\tc\x7f', 'a[2Jb\tc'],
    ['same', 'same', ''],
  ];
  for (const [before, after, keys] of cases) {
    test(`${JSON.stringify(before)} to ${JSON.stringify(after)}`, () => {
      assert.equal(editKeys(before, after), keys);
    });
  }
});

describe("the program's queue", () => {
  // A program waiting as the binding does: it asks whether anything is
  // pending and, only when nothing is, waits; `woken` counts the resumes.
  const waiting = (link) => {
    const program = { woken: 0 };
    assert.equal(link.pending(), false);
    link.wait(() => { program.woken += 1; });
    return program;
  };
  const microtasks = () => new Promise((resolve) => setImmediate(resolve));

  test('a size change while the program is busy is pending for its next wait', async () => {
    const link = programLink();
    link.resize();
    assert.equal(link.pending(), true);
    assert.equal(link.takeResize(), true);
    assert.equal(link.takeResize(), false);
    assert.equal(link.pending(), false);
  });

  test('a waiting program is resumed once: by input at once, by a size change after its handler', async () => {
    const link = programLink();
    const program = waiting(link);
    link.send('é');
    assert.equal(program.woken, 1, 'inside the handler that sent it');
    link.send('x');
    assert.equal(program.woken, 1, 'input while it runs waits for its next wait');
    assert.equal(link.pending(), true);
    link.takeInput();
    link.takeInput();
    const again = waiting(link);
    link.resize();
    assert.equal(again.woken, 0, 'not inside the resize');
    link.resize();
    await microtasks();
    assert.equal(again.woken, 1, 'once for both');
    assert.equal(link.takeResize(), true);
    const third = waiting(link);
    link.send('');
    assert.equal(third.woken, 0, 'no input, no resume');
  });

  test('input comes out in chunks as sent, oldest first', () => {
    const link = programLink();
    assert.equal(link.nextInput(), undefined);
    link.send('é');
    link.send('\x7fab');
    assert.equal(link.nextInput(), 'é');
    assert.equal(link.takeInput(), 'é');
    assert.equal(link.takeInput(), '\x7fab');
    assert.equal(link.nextInput(), undefined);
  });

  test('a character sent in two UTF-16 halves reaches the program whole', () => {
    const link = programLink();
    const [high, low] = ['\u{1F600}'.charCodeAt(0), '\u{1F600}'.charCodeAt(1)].map((c) => String.fromCharCode(c));
    link.send(high);
    assert.equal(link.nextInput(), undefined, 'the first half waits');
    link.send(low + 'a');
    assert.equal(link.takeInput(), '\u{1F600}a');
    link.send(high);
    link.reset();
    link.send('b');
    assert.equal(link.takeInput(), 'b', 'a reset drops a waiting half');
  });

  // What Firefox's typing area does with a character typed in two halves:
  // for a moment it holds the first half alone, and the page's edits say so.
  test("a half the typing area held alone for a moment is never the program's", () => {
    const link = programLink();
    const high = '\u{1F600}'.slice(0, 1);
    for (const [sent, want] of [
      [['\u{1F600}', `\x7f${high}`, '\x7f\u{1F600}'], ['\u{1F600}', '\x7f', '\u{1F600}']],
      [[`a${high}`, 'b'], ['a', '\uFFFDb']],
      [[`\uDE00x`], ['\uFFFDx']],
    ]) {
      for (const data of sent) link.send(data);
      const got = [];
      while (link.nextInput() !== undefined) got.push(link.takeInput());
      assert.deepEqual(got, want, JSON.stringify(sent));
    }
  });

  test('dropped input and a reset leave nothing pending and nobody waiting', async () => {
    const link = programLink();
    link.send('a');
    link.dropInput();
    assert.equal(link.nextInput(), undefined);
    const program = waiting(link);
    link.reset();
    link.resize();
    link.send('b');
    await microtasks();
    assert.equal(program.woken, 0, 'the wait before the reset is gone');
    link.reset();
    assert.equal(link.pending(), false);
    assert.equal(link.takeResize(), false);
  });
});

// The terminal library's members whose names start with an underscore are
// its own, free to change in any release: the page's scripts use none.
test("the page's scripts use no private member of the terminal", () => {
  for (const name of ['page.js', 'page_core.js']) {
    const text = fs.readFileSync(new URL(`../../web/${name}`, import.meta.url), 'utf8')
      .replace(/\/\/.*$/gm, '');
    assert.deepEqual(text.match(/\.\s*_[A-Za-z]\w*/g) || [], [], name);
  }
});
