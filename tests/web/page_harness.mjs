// What the page's tests and benchmarks share: the built page served from
// 127.0.0.1 by this process, headless Chromium (the system's own, driven
// through puppeteer-core) with a profile in a scratch folder, and reading
// the terminal's cells back. Everything is stopped and removed by close().

import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { createRequire } from 'node:module';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.ttf': 'font/ttf', '.svg': 'image/svg+xml',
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

// Serves the page at /; below /run/NAME/ARGUMENT/ the same page starts
// tests/web/NAME.js with the argument instead of the program (error_program).
function startServer(paths, extraPages = {}, isolated = false) {
  // Cross-origin isolated, a page's clock counts in microseconds, not tenths of a millisecond.
  const headers = isolated ? { 'cross-origin-opener-policy': 'same-origin', 'cross-origin-embedder-policy': 'require-corp' } : {};
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    let file = null;
    let body = null;
    const run = url.pathname.match(/^\/run\/([a-z_]+)\/([a-z0-9]+)\/(.*)$/);
    const name = run ? run[3] : url.pathname.slice(1);
    if (extraPages[name] !== undefined) {
      body = extraPages[name];
    } else if (run && (name === '' || name === 'index.html')) {
      body = fs.readFileSync(path.join(paths.page, 'index.html'), 'utf8')
        .replace('src="sweethearometer.js"', `src="${run[1]}.js"`)
        .replace('<body data-state="loading">', `<body data-state="loading" data-arguments="${run[2]}">`);
    } else if (run && fs.existsSync(path.join(paths.tests, name)) && name.startsWith(run[1] + '.')) {
      file = path.join(paths.tests, name);
    } else if (/^[A-Za-z0-9_.-]*$/.test(name)) {
      file = path.join(paths.page, name === '' ? 'index.html' : name);
    }
    const type = types[path.extname(file || 'x.html')] || 'application/octet-stream';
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

// Starts the server and the browser; close() ends both and removes the scratch folder.
export async function openHarness(buildDir, { extraPages, isolated } = {}) {
  const paths = buildPaths(buildDir);
  const require = createRequire(path.join(paths.npm, 'package.json'));
  const puppeteer = require('puppeteer-core');
  // In the build folder, so the check that no test left a process running
  // (tests/no_process_left.sh) sees the browser by its profile's path.
  const scratch = fs.mkdtempSync(path.join(paths.tests, 'scratch-'));
  let server = null;
  let browser = null;
  let pid = null;
  const close = async () => {
    if (browser) await browser.close().catch(() => {});
    if (pid !== null) {
      try { process.kill(pid, 'SIGKILL'); } catch { /* already gone */ }
    }
    if (server) await new Promise((resolve) => server.close(resolve));
    fs.rmSync(scratch, { recursive: true, force: true });
  };
  try {
    server = await startServer(paths, extraPages, isolated);
    const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-breakpad'];
    // The sandbox needs a user other than root.
    if (process.geteuid && process.geteuid() === 0) args.push('--no-sandbox');
    browser = await puppeteer.launch({
      executablePath: process.env.SWEET_CHROMIUM || '/usr/bin/chromium',
      headless: true,
      pipe: true,
      userDataDir: path.join(scratch, 'profile'),
      args,
      // Scroll bars drawn, as users have them: a test must see one that shows.
      ignoreDefaultArgs: ['--hide-scrollbars'],
      // Whatever else the browser keeps below the home folder stays in the scratch folder too.
      env: { ...process.env, HOME: scratch, XDG_CONFIG_HOME: path.join(scratch, 'config'),
        XDG_CACHE_HOME: path.join(scratch, 'cache') },
    });
    pid = browser.process() ? browser.process().pid : null;
  } catch (error) {
    await close();
    throw error;
  }
  const origin = `http://127.0.0.1:${server.address().port}`;
  return { browser, origin, close };
}

// What the terminal shows: every cell (character, colours as the terminal's
// numbers, -1 for its default, blinking) and the cursor, from 1.
export function readScreen(page) {
  return page.evaluate(() => {
    const term = window.sweetTerminal;
    const buffer = term.buffer.active;
    const colour = (palette, isDefault, value) => (isDefault ? -1 : palette ? value : -1000 - value);
    const cells = [];
    for (let y = 0; y < term.rows; y++) {
      const line = buffer.getLine(buffer.viewportY + y);
      const row = [];
      for (let x = 0; x < term.cols; x++) {
        const cell = line.getCell(x);
        row.push([cell.getChars() || ' ',
          colour(cell.isFgPalette(), cell.isFgDefault(), cell.getFgColor()),
          colour(cell.isBgPalette(), cell.isBgDefault(), cell.getBgColor()),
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

async function typeCharacterKey(page, ch) {
  const session = await page.createCDPSession();
  try {
    await session.send('Input.dispatchKeyEvent', { type: 'keyDown', key: ch, text: ch, unmodifiedText: ch });
    await session.send('Input.dispatchKeyEvent', { type: 'keyUp', key: ch });
  } finally {
    await session.detach();
  }
}

// Types keys as a user does, into the focused terminal.
export async function typeKeys(page, keys) {
  for (const key of keys) {
    if (key.text !== undefined) {
      for (const ch of key.text) {
        if (ch.codePointAt(0) < 0x80) {
          await page.keyboard.type(ch);
        } else {
          // A key of a keyboard layout that types the character itself.
          await typeCharacterKey(page, ch);
        }
      }
    } else if (key.press !== undefined) {
      await page.keyboard.press(key.press);
    } else if (key.ctrl !== undefined) {
      await page.keyboard.down('Control');
      await page.keyboard.press(key.ctrl);
      await page.keyboard.up('Control');
    }
  }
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
