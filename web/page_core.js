// The page's parts that need no document, so its unit tests run them under
// node: the terminal's layout in its box, the keys an edit of the typing
// area stands for, and the queue between the terminal and the program.
'use strict';

(function (exportTo) {
  const grid = { columns: 80, rows: 25 };
  // The smallest size the program's text is drawn at. Phone makers'
  // design guides put the smallest body text at 11 to 12 points (a CSS px
  // on a phone is about a point): 12 px meets both. Below it the terminal
  // gets fewer cells instead, and the program folds its rows into them, as
  // on any narrow terminal.
  const smallestFont = 12;
  const largestFont = 48;

  // The terminal's font size and cells for a box of `box` CSS px, given the
  // size of one cell at each font size (`cellAt(size)`, CSS px): 80x25 at the
  // largest font that fits; when even the smallest readable font does not
  // fit 80x25, that font with as many whole cells as fit, columns up to 80
  // and rows (when the rows fold) as many as the height holds.
  function layout(box, measure) {
    if (!(box.width > 0 && box.height > 0)) return null;
    // Each size measured once: measuring redraws the terminal at that size.
    const measured = new Map();
    const cellAt = (size) => {
      if (!measured.has(size)) measured.set(size, measure(size));
      return measured.get(size);
    };
    // A hair of slack against cell sizes such as 7.225 that multiply to just over a whole pixel.
    const whole = (length, cell) => Math.floor(length / cell + 1e-9);
    const fitsGrid = (size) => {
      const cell = cellAt(size);
      return whole(box.width, cell.width) >= grid.columns && whole(box.height, cell.height) >= grid.rows;
    };
    const smallest = cellAt(smallestFont);
    if (fitsGrid(smallestFont)) {
      // Cells grow about in step with the font: start there, then the exact size by steps.
      const scale = Math.min(box.width / (smallest.width * grid.columns), box.height / (smallest.height * grid.rows));
      let size = Math.max(smallestFont, Math.min(largestFont, Math.floor(smallestFont * scale)));
      while (size > smallestFont && !fitsGrid(size)) size -= 1;
      while (size < largestFont && fitsGrid(size + 1)) size += 1;
      return { fontSize: size, columns: grid.columns, rows: grid.rows };
    }
    const columns = Math.max(1, Math.min(grid.columns, whole(box.width, smallest.width)));
    let rows = Math.max(1, whole(box.height, smallest.height));
    // At 80 columns nothing folds: more than 25 rows would only stay blank.
    if (columns === grid.columns) rows = Math.min(rows, grid.rows);
    return { fontSize: smallestFont, columns, rows };
  }

  // Two sizes in CSS px the same but for rounding.
  const sameSize = (a, b) => Math.abs(a.width - b.width) < 0.01 && Math.abs(a.height - b.height) < 0.01;

  // The layout for `box` from cell sizes worked out without drawing
  // (`guessAt(size)`), kept when the terminal drawn at the guessed font
  // measures as guessed (`drawnAt(size)` draws it at that size: one redraw);
  // otherwise the layout from drawing each size tried.
  function fitLayout(box, guessAt, drawnAt) {
    const guess = layout(box, guessAt);
    if (!guess) return null;
    const drawn = drawnAt(guess.fontSize);
    const guessed = guessAt(guess.fontSize);
    if (sameSize(drawn, guessed)) return guess;
    return layout(box, drawnAt);
  }

  // The keys that turn the typing area's text `before` into `after`, typed
  // at the end of the name: a Backspace (0x7F) for each character after
  // their common start, then the rest of the new text, a line break as
  // Enter. Control characters other than Tab type nothing: text from an
  // input method or a drop is text, never a key sequence.
  function editKeys(before, after) {
    const old = [...before];
    const now = [...after];
    let common = 0;
    while (common < old.length && common < now.length && old[common] === now[common]) common += 1;
    const added = now.slice(common).join('')
      .replace(/\r\n?|\n/g, '\r')
      // eslint-disable-next-line no-control-regex
      .replace(/[\u0000-\u0008\u000a-\u000c\u000e-\u001f\u007f]/g, '');
    return '\x7f'.repeat(old.length - common) + added;
  }

  // A UTF-16 half, of a pair or alone.
  const anyHalf = /[\uD800-\uDFFF]/;

  // What the program's binding (console/web/) waits on: input chunks as
  // text in the order they came and a flag for a size change. The program
  // calls wait(resume) only while neither is pending (pending()); resume()
  // is then called at the next one: for input at once, inside the handler
  // that sends it (within the key's own event, as a terminal's echo of it,
  // without another step of the event loop); for a size change once the
  // handler that brought it has returned, so the terminal has finished
  // resizing before the program draws.
  function programLink() {
    let input = [];
    let resized = false;
    let wake = null;
    // Firefox types a character beyond the first 65536 as two key presses,
    // one for each UTF-16 half: the first half waits for the second, so the
    // program gets the character whole (not two undecodable halves).
    let firstHalf = '';
    const wakeProgram = () => {
      if (wake) {
        const resume = wake;
        wake = null;
        resume();
      }
    };
    // The text the program gets for `data`: characters whole, a half held
    // for its other half, a half alone as U+FFFD.
    const wholeCharacters = (data) => {
      // A Backspace right after a held half erases that half, which the
      // program never had (the typing area held it alone for a moment).
      let text = firstHalf !== '' && data.startsWith('\x7f') ? data.slice(1) : firstHalf + data;
      firstHalf = '';
      if (/[\uD800-\uDBFF]$/.test(text)) {
        firstHalf = text.slice(-1);
        text = text.slice(0, -1);
      }
      // Any other half alone becomes U+FFFD, one character without a
      // code as the program sees it: turned into UTF-8, a lone half would
      // otherwise take the character after it along.
      return text.replace(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g, '\uFFFD');
    };
    return {
      send(data) {
        // Most keys hold no half and come with none held: they go as they are.
        const text = firstHalf === '' && !anyHalf.test(data) ? data : wholeCharacters(data);
        if (text === '') return;
        input.push(text);
        wakeProgram();
      },
      resize() {
        resized = true;
        queueMicrotask(wakeProgram);
      },
      // A fresh start: nothing pending, nobody waiting.
      reset() {
        input = [];
        firstHalf = '';
        resized = false;
        wake = null;
      },
      dropInput() { input = []; },
      pending: () => input.length > 0 || resized,
      wait: (resume) => { wake = resume; },
      nextInput: () => input[0],
      takeInput: () => input.shift(),
      takeResize() {
        const was = resized;
        resized = false;
        return was;
      },
    };
  }

  const core = { grid, smallestFont, largestFont, layout, fitLayout, sameSize, editKeys, programLink };
  if (typeof module === 'object' && module.exports) {
    module.exports = core;
  } else {
    exportTo.sweetPageCore = core;
  }
})(typeof window === 'object' ? window : globalThis);
