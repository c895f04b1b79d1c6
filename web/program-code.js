// The program's code, fetched and compiled from the moment the page's head
// is read, while the terminal's script loads and runs and the font loads:
// the page's script (page.js) makes each run's instance of it. Compiled
// from the bytes when the server does not say application/wasm, which
// streaming compilation needs.
'use strict';
window.sweetProgramCode = (() => {
  const url = document.getElementById('program').src.replace(/\.js$/, '.wasm');
  const response = fetch(url, { credentials: 'same-origin' }).then((r) => {
    if (!r.ok) throw new Error(`${url}: ${r.status}`);
    return r;
  });
  const code = response.then((r) => WebAssembly.compileStreaming(r.clone()))
    .catch(() => response.then((r) => r.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes)));
  // Reported where a run starts, not as an unhandled rejection.
  code.catch(() => {});
  return code;
})();
