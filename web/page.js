// The page around the program: a browser terminal with the text palette's
// colours, as many cells of it as the window shows at a readable size (80x25
// as large as fits), the program started in it (createSweethearometer from
// sweethearometer.js), its keys queued for the program's key wait, a row of
// the keys a phone's keyboard lacks on a touch screen, and "start again"
// when it ends. The layout, the keys of an edit and the queue are in
// page_core.js.
'use strict';

(() => {
  const { grid, layout, fitLayout, sameSize, editKeys, programLink } = window.sweetPageCore;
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
  // The bytes the terminal sends for these keys, sent as they are by the key row.
  const keyBytes = { escape: '\x1b', backspace: '\x7f', enter: '\r', break: '\x03' };

  const body = document.body;
  const holder = document.getElementById('terminal');
  const endLine = document.getElementById('end');
  const endText = document.getElementById('end-text');
  const again = document.getElementById('again');
  const keyRow = document.getElementById('keys');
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

  // Its input is on from the start (keys before the program runs are
  // dropped below): a change of an option redraws the terminal.
  const term = new Terminal({
    cols: grid.columns, rows: grid.rows, theme, scrollback: 0,
    fontFamily: '"Sweet Mono", monospace', fontSize: 16, lineHeight: 1,
    screenReaderMode: true, drawBoldTextInBrightColors: false, minimumContrastRatio: 1,
    allowTransparency: false,
  });

  // What the program's binding (console/web/) uses: the size, the output,
  // the input chunks (each key whole in one chunk), a size change, the
  // resume of the program paused for them, the end.
  const link = programLink();
  let running = false;
  const page = {
    rows: () => term.rows,
    columns: () => term.cols,
    write: (bytes) => term.write(bytes),
    pending: link.pending,
    wait: link.wait,
    nextInput: link.nextInput,
    takeInput: link.takeInput,
    takeResize: link.takeResize,
    ended: () => end('The program has ended.'),
  };

  // Everything typed reaches the program through the terminal's data event:
  // its own keys (Enter, Escape, F1 ...), the text the page reads from the
  // typing area, the key row's keys.
  term.onData((data) => {
    // A key the terminal turned into bytes is the program's: the browser does nothing else with it.
    if (keyInHand) {
      keyInHand.preventDefault();
      keyInHand = null;
      forgetTypedSoon();
    }
    if (running) link.send(data);
  });
  term.onResize(() => link.resize());
  // A screen reader reads out what the program writes from the terminal's
  // live region, which the terminal empties at each key it handles itself
  // and stops filling after its 20th line. The keys of names are the page's:
  // at an Enter, once the region holds too many lines to take the answer
  // (at most 8), the page gives the terminal a new one (the mode turned off
  // and on again, which costs a redraw: not at every Enter), so every
  // round's answer is read out, not only the first few rounds'.
  let linesAnnounced = 0;
  term.onLineFeed(() => { linesAnnounced += 1; });
  term.onKey(() => { linesAnnounced = 0; });
  const freshAnnouncements = () => {
    if (linesAnnounced <= 20 - 8) return;
    linesAnnounced = 0;
    term.options.screenReaderMode = false;
    term.options.screenReaderMode = true;
  };
  const send = (data) => {
    if (data === '') return;
    if (data.includes('\r')) freshAnnouncements();
    term.input(data, true);
  };

  // Text. The terminal's own text path keys on keydown and patches up input
  // methods with timers that diff its typing area; in screen-reader mode it
  // drops text that comes without a key event, and a phone's keyboard
  // (keyCode 229 keydowns, then beforeinput, input and composition events)
  // gets doubled or lost characters from it. So the page takes all text from
  // the typing area itself, the same way for a desktop key, an input method,
  // an on-screen keyboard, an emoji picker and a pasted drop: after each
  // edit of the area the program gets the keys that turn what it had into
  // what the area holds now (Backspaces, then the new characters). That is
  // exact whatever the order and kind of events (composition updates,
  // autocorrect replacing a word, a delete then an insert) since it depends
  // only on the text. The terminal keeps every key that is not text, and
  // the screen's text stays in its accessibility tree. A desktop key with
  // its text is sent at its keydown, without waiting for the edit.
  const area = () => term.textarea;
  let typed = '';  // the typing area's text as the program has it
  let composing = false;
  const forgetTyped = () => {
    if (composing || !area()) return;
    area().value = '';
    typed = '';
  };
  // The same after a keyboard's key, once the terminal has drawn its
  // answer: setting a focused area's text costs a Chromium about as long as
  // the rest of the key's echo. Until then `typed` still mirrors the area,
  // so edits meanwhile diff as before.
  let forgetPending = false;
  const forgetTypedSoon = () => { forgetPending = true; };
  term.onRender(() => {
    if (!forgetPending) return;
    forgetPending = false;
    forgetTyped();
  });

  const takeTyped = () => {
    const now = area().value;
    if (now !== typed) {
      const keys = editKeys(typed, now);
      typed = now;
      send(keys);
    }
    // A line break ended the name: what the area holds is no name's any more.
    if (/[\r\n]/.test(now)) forgetTyped();
  };
  const onArea = (type, handle) => holder.addEventListener(type, (event) => {
    if (event.target === area()) handle(event);
  }, true);
  // Caught on the way to the area, so the terminal's own handlers never see them.
  onArea('compositionstart', (event) => {
    event.stopPropagation();
    composing = true;
  });
  onArea('compositionupdate', (event) => event.stopPropagation());
  onArea('compositionend', (event) => {
    event.stopPropagation();
    composing = false;
    if (running) takeTyped();
  });
  onArea('beforeinput', (event) => {
    if (!running) return;
    if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') {
      event.preventDefault();
      takeTyped();
      send(keyBytes.enter);
      forgetTyped();
    } else if (event.inputType === 'deleteContentBackward' && area().value === '') {
      // Nothing in the area to take it from: a Backspace for the name itself.
      event.preventDefault();
      send(keyBytes.backspace);
    }
  });
  // A right click (or the menu key) has the terminal put its selection into
  // the typing area, all of it selected, or nothing when there is none, for
  // the browser's menu to copy or paste into (its own handler, which runs
  // first: on the right button's mousedown in Firefox, on contextmenu in
  // the others). None of that is the program's, and the next edit replaces
  // all of it: it counts from nothing, not as the erasing of the name.
  // (Typing leaves the area's caret at its end, never a range selected.)
  const afterMenuText = (event) => {
    const typing = area();
    if (event.type === 'mousedown' && event.button !== 2) return;
    if (typing && (typing.selectionStart !== typing.selectionEnd || typing.value === '')) typed = '';
  };
  holder.addEventListener('mousedown', afterMenuText);
  holder.addEventListener('contextmenu', afterMenuText);
  // A paste (Ctrl+Shift+V, Shift+Insert, a menu's Paste) is text as well:
  // the terminal's own paste handler would send an Escape or a Ctrl+C in it
  // as the key, so it never sees the paste. Its line breaks end names. A
  // letter and its accent kept apart in it (as some systems keep file
  // names) are sent as the one letter they make, as typed: the program
  // shows a character for each code.
  onArea('paste', (event) => {
    event.stopPropagation();
    event.preventDefault();
    if (running && event.clipboardData) send(editKeys('', event.clipboardData.getData('text/plain').normalize('NFC')));
  });
  onArea('input', (event) => {
    event.stopPropagation();
    if (!running) {
      forgetTyped();
    } else if (event.inputType === 'deleteCompositionText') {
      // The committed text replaces it in the same task: one edit, not an erase and a retype.
      setTimeout(() => { if (running) takeTyped(); }, 0);
    } else {
      takeTyped();
    }
  });

  // Keys. While the program runs every key the terminal sends bytes for is
  // the program's: the page stops the browser's action for it (F1 help, F5
  // reload, Ctrl+H history, Backspace, Escape). Keys it sends nothing for
  // (Shift+Insert, Ctrl+Shift+V) keep the browser's action. A text key's
  // text goes to the program and into the typing area (above); keys that
  // are part of a composition are the input method's. Ctrl+C with text
  // selected copies it, as in any page; otherwise it is the break key.
  let keyInHand = null;  // the keydown the terminal is handling
  const oneCharacter = (key) => key.length === 1 || (key.length === 2 && key.codePointAt(0) > 0xFFFF);
  const isText = (event) => oneCharacter(event.key) &&
    ((!event.ctrlKey && !event.altKey && !event.metaKey) || event.getModifierState('AltGraph'));
  const editingKeys = new Map([['Backspace', keyBytes.backspace], ['Enter', keyBytes.enter], ['Escape', keyBytes.escape]]);
  const isCopy = (event) => event.ctrlKey && !event.altKey && !event.shiftKey && event.key === 'c' && term.hasSelection();
  // A key held down repeats: one already down when the program starts
  // ("Start again" pressed with Enter, a page opened from the address bar's
  // Enter) is not the program's, its repeats would be taken as its keys.
  let heldAtStart = false;
  term.attachCustomKeyEventHandler((event) => {
    if (event.type === 'keypress') return false;
    if (event.type !== 'keydown') return true;
    if (heldAtStart) {
      if (event.repeat) {
        event.preventDefault();
        return false;
      }
      heldAtStart = false;
    }
    if (!running || event.isComposing || event.keyCode === 229 || event.key === 'Unidentified' ||
        event.key === 'Dead' || isCopy(event)) {
      return false;
    }
    if (isText(event)) {
      // A key with its text: the program has it at once, and the text the
      // browser then puts into the area is already counted as sent (if
      // the browser puts anything else there, the next edit corrects it).
      typed += event.key;
      send(event.key);
      return false;
    }
    const bytes = editingKeys.get(event.key);
    if (bytes && !event.ctrlKey && !event.altKey && !event.metaKey) {
      // The keys that edit a name, as the terminal would send them, sent at
      // once: the terminal's own handling of a key costs more than the
      // program's answer to it.
      event.preventDefault();
      forgetTypedSoon();
      send(bytes);
      return false;
    }
    keyInHand = event;
    return true;
  });

  // The key row: each key sends what its keyboard key sends, and never
  // takes the focus, so the on-screen keyboard stays up. A key is sent as
  // it is pressed, as a keyboard's is: a finger held on it is a long press,
  // of which a phone's browser makes no click. Backspace held goes on
  // erasing, as a keyboard's does, until it is lifted. A click that no
  // pointer made (a screen reader's, its count of clicks 0) sends the key
  // too; a pointer's click comes after its press, which sent it.
  const repeatDelay = 500;
  const repeatEvery = 50;
  for (const button of keyRow.querySelectorAll('button')) {
    const bytes = keyBytes[button.dataset.key];
    const repeats = button.dataset.key === 'backspace';
    let repeat = null;
    const sendKey = (typingHadFocus) => {
      if (!running) return false;
      // Should a browser move the focus all the same, it goes back.
      if (typingHadFocus && document.activeElement !== area()) term.focus();
      forgetTyped();
      send(bytes);
      return true;
    };
    const lift = () => {
      clearTimeout(repeat);
      repeat = null;
    };
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      lift();
      const typingHadFocus = document.activeElement === area();
      const again = (delay) => {
        repeat = setTimeout(() => { if (sendKey(typingHadFocus)) again(repeatEvery); }, delay);
      };
      if (sendKey(typingHadFocus) && repeats) again(repeatDelay);
    });
    // Let go, or a mouse pressed on it moved off it.
    for (const type of ['pointerup', 'pointercancel', 'pointerleave']) button.addEventListener(type, lift);
    button.addEventListener('mousedown', (event) => event.preventDefault());
    button.addEventListener('click', (event) => {
      if (event.detail === 0) sendKey(document.activeElement === area());
    });
  }
  // A tap on the screen gives it the keyboard (and brings a phone's keyboard up).
  holder.addEventListener('click', () => { if (running) term.focus(); });

  // The cell size the terminal draws at `size`, read off its drawn screen
  // (drawing it at another size redraws it).
  const cellAt = (size) => {
    if (term.options.fontSize !== size) term.options.fontSize = size;
    const drawn = term.element.getBoundingClientRect();
    return { width: drawn.width / term.cols, height: drawn.height / term.rows };
  };
  // The same worked out without drawing, as the terminal measures its font
  // (the advance and the line height of a W, from a canvas's text metrics,
  // or else the width of 32 W's and the height of a line in the page) and
  // draws whole device pixels of that. A guess (another version of the
  // terminal may measure otherwise): fit() keeps it only where the drawn
  // screen agrees.
  const fontAt = (size) => `${size}px ${term.options.fontFamily}`;
  const metricsAt = (() => {
    try {
      const context = new OffscreenCanvas(100, 100).getContext('2d');
      const metrics = context.measureText('W');
      if ('width' in metrics && 'fontBoundingBoxAscent' in metrics && 'fontBoundingBoxDescent' in metrics) {
        return (size) => {
          context.font = fontAt(size);
          const w = context.measureText('W');
          return { width: w.width, height: w.fontBoundingBoxAscent + w.fontBoundingBoxDescent };
        };
      }
    } catch {
      // No canvas text metrics here: the page's own measure below.
    }
    const probe = document.createElement('span');
    probe.setAttribute('aria-hidden', 'true');
    probe.textContent = 'W'.repeat(32);
    Object.assign(probe.style, {
      position: 'absolute', top: '0', left: '-9999em', visibility: 'hidden', lineHeight: 'normal',
      whiteSpace: 'pre', fontKerning: 'none',
    });
    holder.appendChild(probe);
    return (size) => {
      probe.style.font = fontAt(size);
      return { width: probe.offsetWidth / 32, height: probe.offsetHeight };
    };
  })();
  const guessCellAt = (size) => {
    const ratio = window.devicePixelRatio || 1;
    const metrics = metricsAt(size);
    const width = metrics.width * ratio;
    const height = Math.ceil(metrics.height * ratio);
    return {
      width: Math.round((width * term.cols) / ratio) / term.cols,
      height: Math.round((height * term.rows) / ratio) / term.rows,
    };
  };
  const box = () => ({ width: holder.clientWidth, height: holder.clientHeight });

  // The largest readable layout for the terminal's place (fitLayout), then
  // whole cells only.
  let fitted = null;  // the place the terminal was last fitted to
  let fittedSize = null;  // and the size of the screen drawn in it then
  const fit = () => {
    const room = box();
    if (fitted && fitted.width === room.width && fitted.height === room.height) return;
    const want = fitLayout(room, guessCellAt, cellAt);
    if (!want) return;
    cellAt(want.fontSize);
    fitted = room;
    let { columns, rows } = want;
    for (;;) {
      if (columns !== term.cols || rows !== term.rows) term.resize(columns, rows);
      // Whole cells only: the drawn screen, rounded to device pixels, must not pass the box.
      const drawn = term.element.getBoundingClientRect();
      if (drawn.width > room.width + 0.01 && columns > 1) {
        columns -= 1;
      } else if (drawn.height > room.height + 0.01 && rows > 1) {
        rows -= 1;
      } else {
        fittedSize = { width: drawn.width, height: drawn.height };
        break;
      }
    }
  };
  // Whenever the terminal's place changes size: the window resized or
  // turned, a phone's keyboard shown or hidden.
  let fitPending = false;
  const fitSoon = () => {
    if (fitPending) return;
    fitPending = true;
    requestAnimationFrame(() => { fitPending = false; fit(); });
  };

  // The page takes the visible part of the window: where a phone's keyboard
  // covers the lower part (the visual viewport shrinks, the layout one may
  // not), the terminal refits above it, so the prompt stays in sight. Pinch
  // zoom leaves the visible height at scale 1 as it was. Left unset while
  // it is the window's whole height, as at load: setting it restyles the page.
  let visibleHeight = null;
  const followViewport = () => {
    const view = window.visualViewport;
    if (!view) return;
    const height = Math.round(view.height * view.scale);
    if (height !== visibleHeight && !(visibleHeight === null && height === window.innerHeight)) {
      document.documentElement.style.setProperty('--visible-height', `${height}px`);
      visibleHeight = height;
    }
    if (view.scale === 1 && window.scrollY !== 0) window.scrollTo(0, 0);
  };
  if (window.visualViewport) window.visualViewport.addEventListener('resize', followViewport);

  const setState = (state) => { body.dataset.state = state; };

  function end(message) {
    running = false;
    link.dropInput();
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
    link.reset();
    running = true;
    heldAtStart = true;
    forgetTyped();
    // Only after an end: each change of an option redraws the terminal.
    if (term.options.disableStdin) term.options.disableStdin = false;
    setState('running');
    term.focus();
    // The terminal takes in what is written right after a user's input at
    // once, not a task later: the program's first screen (at the page's
    // load or "Start again") then shows in the terminal's next frame.
    term.input('', true);
    createSweethearometer({
      sweetPage: page,
      arguments: programArguments,
      print: (text) => console.log(text),
      printErr: (text) => console.error(text),
      // Once the program waits for its first key, its main() returns (the
      // page resumes it later) and the loader ends the call with an
      // ExitStatus it throws and catches again itself; that throw costs a
      // page's load about 2 ms, so the loader's end returns instead. The
      // program never calls exit() (the module imports no exit), and every
      // other error is thrown as before.
      quit: (status, toThrow) => {
        if (toThrow && toThrow.name === 'ExitStatus') return;
        throw toThrow;
      },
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
  // Nor does a key held down since before the end start it again (Enter
  // held at the last name would end and start round after round).
  again.addEventListener('keydown', (event) => { if (event.repeat) event.preventDefault(); });

  const open = () => {
    followViewport();
    // The terminal opens at the guessed layout, so it draws only once.
    const guess = layout(box(), guessCellAt);
    if (guess) {
      term.options.fontSize = guess.fontSize;
      term.resize(guess.columns, guess.rows);
    }
    term.open(holder);
    // After the terminal's own keydown handler, which sends a key's bytes at once.
    area().addEventListener('keydown', () => { keyInHand = null; });
    // After the terminal's own blur handler, which empties the typing area
    // when the focus leaves (another window, a click elsewhere): what the
    // program has stays its, and the next edit counts from the empty area
    // (not as the erasing of the whole name). It empties its live region
    // then too.
    area().addEventListener('blur', () => {
      typed = area().value;
      linesAnnounced = 0;
    });
    // The guess is checked against the drawn screen after the first frame
    // (the observer's first report), so the program's first screen is not
    // held up by it; a wrong guess is put right a frame later.
    new ResizeObserver(fitSoon).observe(holder);
    // The screen's own size may change in the same place: the terminal
    // measures its cells again when the window moves to a screen of another
    // scale (whole device pixels of another size). Then the fit runs anew.
    new ResizeObserver(() => {
      const drawn = term.element.getBoundingClientRect();
      if (fittedSize && sameSize(drawn, fittedSize)) return;
      fitted = null;
      fitSoon();
    }).observe(term.element);
    start();
  };
  // The terminal measures its cells with the page's font: once it is loaded
  // (and the program's code compiled, which goes on meanwhile).
  const ready = () => {};
  Promise.all([document.fonts.load('16px "Sweet Mono"').catch(ready), programCode.catch(ready)]).then(open);

  // For the page's tests and benchmarks: the terminal whose cells they read.
  window.sweetTerminal = term;
})();

// Offline after one visit: the service worker (service-worker.js) keeps
// this version's files. When a newer version takes over later, the page
// reloads into it at once if nothing has been typed yet, otherwise at "Start
// again", so that a run never mixes the files of two versions.
(() => {
  if (!('serviceWorker' in navigator)) return;
  const workers = navigator.serviceWorker;
  const script = new URL('service-worker.js', document.baseURI).href;
  const ours = (worker) => worker !== null && worker.scriptURL === script;
  let controller = workers.controller;
  let used = false;
  let outdated = false;
  for (const type of ['keydown', 'beforeinput', 'pointerdown']) {
    window.addEventListener(type, () => { used = true; }, true);
  }
  workers.addEventListener('controllerchange', () => {
    const before = controller;
    controller = workers.controller;
    // Only a new version of this page's worker after another: on the first
    // visit it only starts keeping the files the page has, also when the page
    // was answered by the worker of a folder above it.
    if (!ours(before) || !ours(controller)) return;
    if (used) outdated = true;
    else window.location.reload();
  });
  window.addEventListener('click', (event) => {
    if (!outdated || !event.target.closest || !event.target.closest('#again')) return;
    event.stopImmediatePropagation();
    window.location.reload();
  }, true);
  // Once the page has loaded: the worker's own fetching of every file does
  // not compete with the page's.
  window.addEventListener('load', () => { workers.register('service-worker.js').catch(() => {}); });
})();
