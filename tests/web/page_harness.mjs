// What the page's tests and benchmarks share: the built page served from
// 127.0.0.1 by this process, a browser of one engine (browsers/: Chromium,
// Firefox, WebKit) with its profile in a scratch folder, and reading the
// terminal's cells back. Everything is stopped and removed by close().

import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { createRequire } from 'node:module';

import * as chromium from './browsers/chromium.mjs';
import * as firefox from './browsers/firefox.mjs';
import { awaitEnd, endAllNaming, familyNaming } from './browsers/processes.mjs';
import * as webkit from './browsers/webkit.mjs';

export const engines = { chromium, firefox, webkit };

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.ttf': 'font/ttf', '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2', '.png': 'image/png', '.webmanifest': 'application/manifest+json',
};

// The build folder's parts: page/ (what is shipped), tests/web/ (the error
// program), npm/ (the pinned browser driver).
export function buildPaths(buildDir) {
  return {
    page: path.join(buildDir, 'page'),
    tests: path.join(buildDir, 'tests', 'web'),
    npm: path.join(buildDir, 'npm'),
  };
}

const watcherName = 'sweet-harness-watch.js';

// The watcher right after the page's policy, so the policy applies to it too.
function withWatcher(html, watch) {
  if (!watch) return html;
  return html.replace(/(<meta http-equiv="Content-Security-Policy"[^>]*>)/, `$1\n<script src="${watcherName}"></script>`);
}

// Serves the page at /; below /run/NAME/ARGUMENT/ the same page starts
// tests/web/NAME.js with the argument instead of the program (error_program).
// With `watch`, index.html gets the problem watcher (watch.js) as its first
// script, for an engine whose driver reports no errors of the page.
// `answers(path)`, when given, sees every request first; false drops the
// connection unanswered, as a server that is gone.
function startServer(paths, extraPages = {}, isolated = false, watch = false, answers = null) {
  // Cross-origin isolated, a page's clock counts in microseconds, not tenths of a millisecond.
  const headers = isolated ? { 'cross-origin-opener-policy': 'same-origin', 'cross-origin-embedder-policy': 'require-corp' } : {};
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    if (answers && !answers(url.pathname)) {
      request.socket.destroy();
      return;
    }
    let file = null;
    let body = null;
    const run = url.pathname.match(/^\/run\/([a-z_]+)\/([a-z0-9]+)\/(.*)$/);
    const name = run ? run[3] : url.pathname.slice(1);
    if (extraPages[name] !== undefined) {
      body = extraPages[name];
    } else if (watch && name === watcherName) {
      body = fs.readFileSync(new URL('./browsers/watch.js', import.meta.url));
    } else if (run && (name === '' || name === 'index.html')) {
      body = withWatcher(fs.readFileSync(path.join(paths.page, 'index.html'), 'utf8'), watch)
        .replace('src="sweethearometer.js"', `src="${run[1]}.js"`)
        .replace('<body data-state="loading">', `<body data-state="loading" data-arguments="${run[2]}">`);
    } else if (watch && (name === '' || name === 'index.html')) {
      body = withWatcher(fs.readFileSync(path.join(paths.page, 'index.html'), 'utf8'), watch);
    } else if (run && fs.existsSync(path.join(paths.tests, name)) && name.startsWith(run[1] + '.')) {
      file = path.join(paths.tests, name);
    } else if (/^[A-Za-z0-9_.-]*$/.test(name)) {
      file = path.join(paths.page, name === '' ? 'index.html' : name);
    }
    const type = types[path.extname(file || name) || '.html'] || 'application/octet-stream';
    if (body !== null) {
      response.writeHead(200, { 'content-type': type, ...headers });
      response.end(body);
      return;
    }
    fs.readFile(file || '', (error, data) => {
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, { 'content-type': type, ...headers });
      response.end(data);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

// A page of every engine's driver (browsers/chromium.mjs, firefox.mjs,
// webkit.mjs) offers the same:
//   goto(url)                        navigates and waits for the load
//   evaluate(fn, ...args)            fn's value in the page (args and value as JSON carries them)
//   waitForFunction(fn, { timeout }, ...args)   until fn holds in the page, checked each frame
//   typeKeys(keys)                   trusted key events: {text}, {press: 'Enter', 'F5'...}, {ctrl: 'c'}
//   click(x, y, { button })          a mouse button ('left', 'right') at (x, y), CSS px of the page
//   setViewport({ width, height })   the page's size in CSS pixels (isMobile, hasTouch where can.mobileEmulation)
//   requests(), problems()           the URLs it asked for; its errors and policy violations
//   close()
// and, driven by puppeteer, `puppeteer`: the puppeteer page, for what one
// engine alone offers (Chromium's DevTools protocol: can.devTools).

// The engine the tests run in: SWEET_BROWSER, or Chromium.
export const defaultEngine = () => process.env.SWEET_BROWSER || 'chromium';

// Starts the server and a browser of `engine`; close() ends both, and every
// process whose command line names the scratch folder, and removes the
// folder. `harness.newPage(viewport)` opens a page of the tests' driver
// interface (browsers/); `harness.browser` is puppeteer's browser where
// puppeteer drives the engine (null for WebKit).
export async function openHarness(buildDir, { engine = defaultEngine(), extraPages, isolated, answers } = {}) {
  const driverModule = engines[engine];
  if (!driverModule) throw new Error(`no driver for the engine "${engine}" (one of ${Object.keys(engines).join(', ')})`);
  const paths = buildPaths(buildDir);
  const require = createRequire(path.join(paths.npm, 'package.json'));
  const puppeteer = require('puppeteer-core');
  // In the build folder, so the check that no test left a process running
  // (tests/no_process_left.sh) sees the browser by this folder's path.
  const scratch = fs.mkdtempSync(path.join(paths.tests, `scratch-${engine}-`));
  let server = null;
  let driver = null;
  // Should this process end without close(), nothing it started stays.
  const cleanUp = () => {
    endAllNaming(scratch);
    fs.rmSync(scratch, { recursive: true, force: true });
  };
  const onSignal = (signal) => {
    cleanUp();
    process.kill(process.pid, signal);
  };
  process.once('exit', cleanUp);
  process.once('SIGINT', onSignal);
  process.once('SIGTERM', onSignal);
  const close = async () => {
    if (driver) {
      // The browser's helper processes end after it: the folder is removed
      // once they have all ended.
      const family = familyNaming(scratch);
      await driver.close().catch(() => {});
      await awaitEnd(family);
    }
    driver = null;
    if (server) await new Promise((resolve) => server.close(resolve));
    server = null;
    cleanUp();
    process.off('exit', cleanUp);
    process.off('SIGINT', onSignal);
    process.off('SIGTERM', onSignal);
  };
  try {
    server = await startServer(paths, extraPages, isolated, Boolean(driverModule.problemsFromPage), answers);
    driver = await driverModule.launch({
      puppeteer, scratch,
      // Whatever else the browser keeps below the home folder stays in the scratch folder too.
      env: { ...process.env, HOME: scratch, XDG_CONFIG_HOME: path.join(scratch, 'config'),
        XDG_CACHE_HOME: path.join(scratch, 'cache'), XDG_DATA_HOME: path.join(scratch, 'data') },
    });
  } catch (error) {
    await close();
    throw error;
  }
  const origin = `http://127.0.0.1:${server.address().port}`;
  return {
    engine, origin, close,
    browser: driver.puppeteer,
    can: driver.can,
    newPage: (viewport) => driver.newPage(viewport),
  };
}

// What the terminal shows: every cell (character, colours as the terminal's
// numbers, blinking) and the cursor, from 1. The page's theme draws the
// terminal's default colours as light grey text (7) on black (0), which the
// program draws in, so they read as those.
export function readScreen(page) {
  return page.evaluate(() => {
    const term = window.sweetTerminal;
    const buffer = term.buffer.active;
    const colour = (palette, isDefault, value, shownAs) => (isDefault ? shownAs : palette ? value : -1000 - value);
    const cells = [];
    for (let y = 0; y < term.rows; y++) {
      const line = buffer.getLine(buffer.viewportY + y);
      const row = [];
      for (let x = 0; x < term.cols; x++) {
        const cell = line.getCell(x);
        row.push([cell.getChars() || ' ',
          colour(cell.isFgPalette(), cell.isFgDefault(), cell.getFgColor(), 7),
          colour(cell.isBgPalette(), cell.isBgDefault(), cell.getBgColor(), 0),
          cell.isBlink() ? 1 : 0]);
      }
      cells.push(row);
    }
    // Whether the cursor is shown is not in the terminal's public interface.
    const hidden = term._core.coreService.isCursorHidden;
    return {
      rows: term.rows, columns: term.cols, cells,
      cursor: [buffer.cursorY + 1, buffer.cursorX + 1, !hidden],
      state: document.body.dataset.state,
    };
  });
}

// Empty when the screen shows `want` (page_scenarios' JSON of a grid) from
// its top-left: characters, the foreground of every non-blank cell, every
// background, blinking, nothing beyond the grid, the cursor; otherwise the
// first differences.
export function differences(screen, want) {
  const out = [];
  let count = 0;
  const note = (text) => { if (++count <= 10) out.push(text); };
  for (let r = 1; r <= screen.rows; r++) {
    for (let c = 1; c <= screen.columns; c++) {
      const [ch, fg, bg, blink] = screen.cells[r - 1][c - 1];
      if (r > want.text.length || c > 80) {
        if (ch !== ' ') note(`cell (${r},${c}): "${ch}" outside the grid`);
        continue;
      }
      const wantCh = [...want.text[r - 1]][c - 1];
      let why = '';
      if (ch !== wantCh) why += ` char "${ch}" (want "${wantCh}")`;
      if (wantCh !== ' ' && fg !== want.fg[r - 1][c - 1]) why += ` fg ${fg} (want ${want.fg[r - 1][c - 1]})`;
      if (bg !== want.bg[r - 1][c - 1]) why += ` bg ${bg} (want ${want.bg[r - 1][c - 1]})`;
      if (blink !== Number(want.blink[r - 1][c - 1])) why += blink ? ' blinking' : ' not blinking';
      if (why) note(`cell (${r},${c}):${why}`);
    }
  }
  if (count > 10) out.push(`${count - 10} more cells differ`);
  const [row, column, visible] = screen.cursor;
  const [wantRow, wantColumn, wantVisible] = want.cursor;
  if (row !== wantRow || column !== wantColumn || visible !== wantVisible) {
    out.push(`cursor at (${row},${column}) ${visible ? 'visible' : 'hidden'}, want (${wantRow},${wantColumn}) ${wantVisible ? 'visible' : 'hidden'}`);
  }
  return out.join('\n');
}

export function showScreen(screen) {
  return screen.cells.map((row) => row.map((cell) => cell[0]).join('')).join('\n');
}

// Types keys as a user does, into the focused element: {text}, {press: a key's
// name}, {ctrl: a letter}.
export function typeKeys(page, keys) {
  return page.typeKeys(keys);
}

// Polls (each animation frame, inside the page) until `check` holds, or
// gives up after `timeout` ms with what it saw last.
export async function waitFor(page, check, timeout = 15000) {
  const start = Date.now();
  let last = null;
  for (;;) {
    last = await readScreen(page);
    if (check(last)) return { ok: true, screen: last };
    if (Date.now() - start > timeout) return { ok: false, screen: last };
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
  }
}
