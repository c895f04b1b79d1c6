// The floor of the page's key-to-screen time: the same browser terminal,
// font and settings, each key's bytes written straight back (Backspace as
// BS, blank, BS), nothing in between.
'use strict';
(() => {
  const term = new Terminal({
    cols: 80, rows: 25, scrollback: 0, fontFamily: '"Sweet Mono", monospace', fontSize: 16,
    lineHeight: 1, screenReaderMode: true, theme: { background: '#000000', foreground: '#AAAAAA' },
  });
  window.sweetTerminal = term;
  term.onData((data) => term.write(data === '\x7f' ? '\b \b' : data));
  const open = () => {
    term.open(document.getElementById('terminal'));
    term.write('\x1b[3;1HName 1: ');
    term.focus();
  };
  document.fonts.load('16px "Sweet Mono"').then(open, open);
})();
