// The page around the program: a browser terminal with the text palette's
// colours, sized to show 80x25 cells as large as the window allows, the
// program started in it (createSweethearometer from sweethearometer.js), its
// keys queued for the program's key wait, and "start again" when it ends.
'use strict';

(() => {
  // The sixteen text colours in the terminal's own numbering (red is 1 there,
  // blue 4), so the program's ordinary colour sequences show them exactly.
  const theme = {
    background: '#000000', foreground: '#AAAAAA',
    cursor: '#AAAAAA', cursorAccent: '#000000', selectionBackground: '#5555FF',
    black: '#000000', red: '#AA0000', green: '#00AA00', yellow: '#AA5500',
    blue: '#0000AA', magenta: '#AA00AA', cyan: '#00AAAA', white: '#AAAAAA',
    brightBlack: '#555555', brightRed: '#FF5555', brightGreen: '#55FF55', brightYellow: '#FFFF55',
    brightBlue: '#5555FF', brightMagenta: '#FF55FF', brightCyan: '#55FFFF', brightWhite: '#FFFFFF',
  };
  const grid = { columns: 80, rows: 25 };
  // Below this font size the text gets too small to read: the terminal then
  // has fewer cells than 80x25 and the program folds its rows into them.
  const smallestFont = 6;
  const largestFont = 48;

  const body = document.body;
  const holder = document.getElementById('terminal');
  const endLine = document.getElementById('end');
  const endText = document.getElementById('end-text');
  const again = document.getElementById('again');
  // Arguments for the program, for the page's tests only (none in the page).
  const programArguments = (body.dataset.arguments || '').split(' ').filter((a) => a !== '');

  // The program's code, compiled while the font loads and the terminal
  // opens (program-code.js starts it early; without it, from here).
  const programCode = window.sweetProgramCode || (() => {
    const url = document.getElementById('program').src.replace(/\.js$/, '.wasm');
    return fetch(url, { credentials: 'same-origin' })
      .then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error(`${url}: ${r.status}`))))
      .then((bytes) => WebAssembly.compile(bytes));
  })();
  // Once compiled, a run's instance is made at once, in the same task as
  // the terminal's opening: the first screen then comes before the page's
  // first frame, not a frame later.
  let compiledCode = null;
  programCode.then((code) => { compiledCode = code; }, () => {});

  const term = new Terminal({
    cols: grid.columns, rows: grid.rows, theme, scrollback: 0,
    fontFamily: '"Sweet Mono", monospace', fontSize: 16, lineHeight: 1,
    screenReaderMode: true, drawBoldTextInBrightColors: false, minimumContrastRatio: 1,
    allowTransparency: false,
  });

  // What the program's binding (console/web/) uses: the size, the output,
  // the input chunks as text (each key arrives whole in one chunk), a size
  // change, the resume of the program paused for them, and the end.
  let input = [];
  let resized = false;
  let wake = null;
  let running = false;
  const page = {
    rows: () => term.rows,
    columns: () => term.cols,
    write: (bytes) => term.write(bytes),
    pending: () => input.length > 0 || resized,
    // Called only when nothing is pending: `resume` once something is.
    wait: (resume) => { wake = resume; },
    nextInput: () => input[0],
    takeInput: () => input.shift(),
    takeResize: () => { const was = resized; resized = false; return was; },
    ended: () => end('The program has ended.'),
  };
  // A key goes to the program at once, in its key event, as the terminal's
  // own echo would; a size change once the terminal's resize is over.
  const wakeProgram = () => {
    if (wake) { const resume = wake; wake = null; resume(); }
  };

  // Ctrl+C with text selected copies it, as in any page; otherwise it is the break key.
  term.attachCustomKeyEventHandler((event) => !(event.type === 'keydown' && event.ctrlKey &&
    !event.altKey && !event.shiftKey && event.key === 'c' && term.hasSelection()));

  term.onData((data) => {
    if (!running) return;
    input.push(data);
    wakeProgram();
  });
  term.onResize(() => {
    resized = true;
    queueMicrotask(wakeProgram);
  });

  // The cell size xterm draws at the current font size.
  const cellSize = () => {
    const cell = term._core._renderService.dimensions.css.cell;
    return { width: cell.width, height: cell.height };
  };
  const fits = (cell, width, height) => cell.width * grid.columns <= width && cell.height * grid.rows <= height;

  // The cell size the terminal will draw at font size `size`, worked out as
  // it measures its font (a 'W' on a canvas) and rounds its screen to device
  // pixels, without setting the size: each size set costs a redraw of the
  // terminal, several milliseconds of the page's start.
  const canvas = typeof OffscreenCanvas === 'function' ? new OffscreenCanvas(1, 1) : document.createElement('canvas');
  const measuring = canvas.getContext('2d');
  const cellAtSize = (size) => {
    measuring.font = `${size}px ${term.options.fontFamily}`;
    const metrics = measuring.measureText('W');
    const ratio = window.devicePixelRatio || 1;
    const height = Math.floor(Math.ceil((metrics.fontBoundingBoxAscent + metrics.fontBoundingBoxDescent) * ratio) *
      term.options.lineHeight);
    return {
      width: Math.round(metrics.width * ratio * term.cols / ratio) / term.cols,
      height: Math.round(height * term.rows / ratio) / term.rows,
    };
  };
  const sameCell = (a, b) => Math.abs(a.width - b.width) < 1e-6 && Math.abs(a.height - b.height) < 1e-6;

  // The largest font at which 80x25 cells fit the terminal's place; when even
  // the smallest does not fit, as many cells as fit at that size.
  // The largest size whose cells fit (the smallest when none does): from
  // the size the cells at 16 px scale to, a step or two up or down.
  const fittingSize = (width, height) => {
    const cell = cellAtSize(16);
    const scaled = Math.floor(16 * Math.min(width / (cell.width * grid.columns), height / (cell.height * grid.rows)));
    let size = Math.max(smallestFont, Math.min(largestFont, scaled));
    while (size < largestFont && fits(cellAtSize(size + 1), width, height)) size += 1;
    while (size > smallestFont && !fits(cellAtSize(size), width, height)) size -= 1;
    return size;
  };
  const fit = () => {
    const width = holder.clientWidth;
    const height = holder.clientHeight;
    if (width <= 0 || height <= 0) return;
    // The size as worked out, set once; where the drawn cells differ from
    // the worked-out ones, from an estimate, a size at a time.
    let size = fittingSize(width, height);
    const expected = cellAtSize(size);
    if (term.options.fontSize !== size) term.options.fontSize = size;
    let cell = cellSize();
    if (!sameCell(cell, expected)) {
      const estimate = Math.floor(size * Math.min(width / (cell.width * grid.columns), height / (cell.height * grid.rows)));
      size = Math.max(smallestFont, Math.min(largestFont, estimate + 1));
    }
    for (;;) {
      if (term.options.fontSize !== size) term.options.fontSize = size;
      cell = cellSize();
      if (size <= smallestFont || fits(cell, width, height)) break;
      size -= 1;
    }
    const columns = Math.max(1, Math.min(grid.columns, Math.floor(width / cell.width)));
    const rows = Math.max(1, Math.min(grid.rows, Math.floor(height / cell.height)));
    if (columns !== term.cols || rows !== term.rows) term.resize(columns, rows);
  };
  // Whenever the terminal's place changes size: the window resized or turned.
  let fitPending = false;
  const fitSoon = () => {
    if (fitPending) return;
    fitPending = true;
    requestAnimationFrame(() => { fitPending = false; fit(); });
  };

  const setState = (state) => { body.dataset.state = state; };

  function end(message) {
    running = false;
    input = [];
    term.options.disableStdin = true;
    // Once the terminal has taken every byte written so far.
    term.write('', () => {
      endText.textContent = message;
      endLine.dataset.shown = 'yes';
      setState('ended');
      again.focus();
    });
  }

  let started = false;
  function start() {
    endLine.dataset.shown = 'no';
    // A new terminal needs no reset (it would redraw it all).
    if (started) term.reset();
    started = true;
    input = [];
    resized = false;
    wake = null;
    running = true;
    // Only after an end: each change of an option redraws the terminal.
    if (term.options.disableStdin) term.options.disableStdin = false;
    setState('running');
    term.focus();
    createSweethearometer({
      sweetPage: page,
      arguments: programArguments,
      print: (text) => console.log(text),
      printErr: (text) => console.error(text),
      onAbort: () => { if (running) end('The program stopped unexpectedly.'); },
      instantiateWasm: (imports, receive) => {
        if (compiledCode) {
          let instance = null;
          try {
            instance = new WebAssembly.Instance(compiledCode, imports);
          } catch {
            // A browser may refuse to make an instance at once: then as below.
          }
          if (instance) {
            receive(instance);
            return {};
          }
        }
        programCode.then((code) => WebAssembly.instantiate(code, imports)).then(
          (instance) => receive(instance),
          () => { if (running) end('The program could not be started.'); });
        return {};
      },
    }).catch(() => { if (running) end('The program could not be started.'); });
  }

  again.addEventListener('click', start);

  const open = () => {
    // Opened at the size it will have, so it draws once.
    if (holder.clientWidth > 0 && holder.clientHeight > 0) {
      term.options.fontSize = fittingSize(holder.clientWidth, holder.clientHeight);
    }
    term.open(holder);
    fit();
    new ResizeObserver(fitSoon).observe(holder);
    start();
  };
  // The terminal measures its cells with the page's font: once it is loaded
  // (and the program's code compiled, which goes on meanwhile).
  const ready = () => {};
  Promise.all([document.fonts.load('16px "Sweet Mono"').catch(ready), programCode.catch(ready)]).then(open);

  // For the page's tests and benchmarks: the terminal whose cells they read.
  window.sweetTerminal = term;
})();
