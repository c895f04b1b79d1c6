// The floor of the page's key-to-screen time: the same browser terminal,
// font and settings (the font size the page chose, given as ?size=N), each
// key's bytes written straight back (Backspace as BS, blank, BS), nothing in
// between.
'use strict';
(() => {
  const theme = {
    background: '#000000', foreground: '#AAAAAA',
    cursor: '#AAAAAA', cursorAccent: '#000000', selectionBackground: '#5555FF',
    black: '#000000', red: '#AA0000', green: '#00AA00', yellow: '#AA5500',
    blue: '#0000AA', magenta: '#AA00AA', cyan: '#00AAAA', white: '#AAAAAA',
    brightBlack: '#555555', brightRed: '#FF5555', brightGreen: '#55FF55', brightYellow: '#FFFF55',
    brightBlue: '#5555FF', brightMagenta: '#FF55FF', brightCyan: '#55FFFF', brightWhite: '#FFFFFF',
  };
  const size = Number(new URLSearchParams(window.location.search).get('size')) || 16;
  const term = new Terminal({
    cols: 80, rows: 25, theme, scrollback: 0,
    fontFamily: '"Sweet Mono", monospace', fontSize: size, lineHeight: 1,
    screenReaderMode: true, drawBoldTextInBrightColors: false, minimumContrastRatio: 1,
    allowTransparency: false,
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
