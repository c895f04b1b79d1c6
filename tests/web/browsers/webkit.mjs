// WebKit (the engine of Safari): WebKitGTK's MiniBrowser in automation mode,
// driven by WebKitWebDriver (W3C WebDriver over HTTP) on a display of its
// own (Xvfb, on a free display number it picks). The three run from links in
// the scratch folder; close() ends them all. SWEET_MINIBROWSER names another
// MiniBrowser; WebKitWebDriver and Xvfb are found on PATH.

import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';

import { callExpression, waitInPage, webDriverKeys } from './in_page.mjs';
import { end, linkInto, start } from './processes.mjs';
import { waitUntilReady, webDriver } from './webdriver.mjs';

// The page's problems are collected inside it by a script the harness adds
// to the page (this driver has no console or error events).
export const problemsFromPage = true;

// MiniBrowser lives below the multiarch library folder (or libexec).
export function findMiniBrowser() {
  const named = process.env.SWEET_MINIBROWSER;
  if (named) {
    if (!fs.existsSync(named)) throw new Error(`SWEET_MINIBROWSER names ${named}, which does not exist`);
    return named;
  }
  const apis = ['webkit2gtk-4.1', 'webkitgtk-6.0', 'webkit2gtk-4.0'];
  const roots = ['/usr/lib', '/usr/lib64', '/usr/libexec', '/usr/local/lib'];
  const candidates = [];
  for (const root of roots) {
    let entries = [];
    try {
      entries = fs.readdirSync(root);
    } catch {
      continue;
    }
    for (const api of apis) {
      candidates.push(path.join(root, api, 'MiniBrowser'));
      for (const entry of entries) candidates.push(path.join(root, entry, api, 'MiniBrowser'));
    }
  }
  const found = candidates.find((file) => {
    try {
      fs.accessSync(file, fs.constants.X_OK);
      return true;
    } catch {
      return false;
    }
  });
  if (!found) throw new Error('WebKitGTK\'s MiniBrowser is not installed (webkit2gtk-driver); SWEET_MINIBROWSER may name it');
  return found;
}

// An X display of its own: Xvfb writes the number it picked to fd 3.
async function startDisplay(bin, env) {
  const xvfb = start(linkInto(bin, 'Xvfb'), ['-displayfd', '3', '-nolisten', 'tcp', '-noreset',
    '-screen', '0', '1920x1200x24'], { env, extraFds: 1 });
  const display = await new Promise((resolve, reject) => {
    let text = '';
    xvfb.stdio[3].on('data', (data) => {
      text += data;
      if (text.includes('\n')) resolve(`:${text.trim()}`);
    });
    xvfb.exited.then(() => reject(new Error(`Xvfb ended:\n${xvfb.output()}`)));
  });
  return { xvfb, display };
}

const freePort = () => new Promise((resolve, reject) => {
  const probe = net.createServer();
  probe.once('error', reject);
  probe.listen(0, '127.0.0.1', () => {
    const { port } = probe.address();
    probe.close(() => resolve(port));
  });
});

// The driver on a free port; another process may take the port between the
// probe and the driver's bind, so a driver that ends at once is tried again.
async function startDriver(program, env) {
  for (let attempt = 1; ; attempt++) {
    const port = await freePort();
    const driver = start(program, [`--port=${port}`, '--host=127.0.0.1'], { env });
    const base = `http://127.0.0.1:${port}`;
    try {
      await waitUntilReady(base, driver);
      return { driver, base };
    } catch (error) {
      await end(driver);
      if (attempt >= 3) throw error;
    }
  }
}

async function openWebKitPage(command, viewport) {
  const evaluate = async (fn, ...args) => {
    const script = `const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => ${callExpression(fn, args)}).then(
        (value) => done({ value: value === undefined ? null : value }),
        (error) => done({ error: String((error && error.stack) || error) }));`;
    const answer = await command('POST', '/execute/async', { script, args: [] });
    if (answer.error !== undefined) throw new Error(`in the page: ${answer.error}`);
    return answer.value;
  };
  // The window's outer size less the page's inner size is what the window
  // itself takes; the page gets exactly the size asked for.
  const setViewport = async ({ width, height, isMobile, hasTouch }) => {
    if (isMobile || hasTouch) throw new Error('this engine\'s driver has no phone emulation');
    for (let attempt = 0; attempt < 4; attempt++) {
      const [innerWidth, innerHeight] = await evaluate(() => [window.innerWidth, window.innerHeight]);
      if (innerWidth === width && innerHeight === height) return;
      const rect = await command('GET', '/window/rect');
      await command('POST', '/window/rect', { width: rect.width + width - innerWidth, height: rect.height + height - innerHeight });
      await waitInPage(page, (w, h) => window.innerWidth === w && window.innerHeight === h, { timeout: 2000 }, width, height)
        .catch(() => {});
    }
    const [innerWidth, innerHeight] = await evaluate(() => [window.innerWidth, window.innerHeight]);
    throw new Error(`the window's page is ${innerWidth}x${innerHeight}, not ${width}x${height}`);
  };
  const page = {
    goto: async (url) => { await command('POST', '/url', { url }); },
    evaluate,
    waitForFunction(check, options, ...args) { return waitInPage(page, check, options, ...args); },
    setViewport,
    // One chain of key actions: each key down and up in turn, as typed.
    async typeKeys(keys) {
      const actions = [];
      const tap = (value) => actions.push({ type: 'keyDown', value }, { type: 'keyUp', value });
      for (const key of keys) {
        if (key.text !== undefined) {
          for (const ch of key.text) tap(ch);
        } else if (key.press !== undefined) {
          if (!webDriverKeys[key.press]) throw new Error(`no WebDriver key code for ${key.press}`);
          tap(webDriverKeys[key.press]);
        } else if (key.ctrl !== undefined) {
          actions.push({ type: 'keyDown', value: webDriverKeys.Control });
          tap(key.ctrl);
          actions.push({ type: 'keyUp', value: webDriverKeys.Control });
        }
      }
      if (actions.length > 0) await command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
    },
    // A mouse button pressed and let go at (x, y) of the page, in CSS px
    // (the right one is not let go: can.rightClick).
    async click(x, y, { button = 'left' } = {}) {
      const number = { left: 0, middle: 1, right: 2 }[button];
      const actions = [{ type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport' },
        { type: 'pointerDown', button: number }, { type: 'pointerUp', button: number }];
      await command('POST', '/actions', { actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }] });
    },
    // No request events here: what the page loaded, by its own timing entries.
    requests: () => evaluate(() => [...performance.getEntriesByType('navigation'),
      ...performance.getEntriesByType('resource')].map((entry) => entry.name)),
    problems: () => evaluate(() => [...(window.sweetProblems || ['the harness\'s problem watcher is not in the page'])]),
    close: null,
  };
  await setViewport(viewport);
  return page;
}

// The browser window's toolkit settings, in the scratch folder's
// configuration: scroll bars that take their place beside the content (as
// on a desktop without overlay scroll bars), and text entries that do not
// hold the window wider than a phone (its hidden find bar's entry does).
function writeToolkitSettings(configHome) {
  const gtk = path.join(configHome, 'gtk-3.0');
  fs.mkdirSync(gtk, { recursive: true });
  fs.writeFileSync(path.join(gtk, 'settings.ini'), '[Settings]\ngtk-overlay-scrolling = false\n');
  fs.writeFileSync(path.join(gtk, 'gtk.css'), '* { min-width: 0; } entry { margin-right: -400px; }\n');
}

export async function launch({ scratch, env }) {
  const bin = path.join(scratch, 'bin');
  fs.mkdirSync(bin, { recursive: true });
  writeToolkitSettings(env.XDG_CONFIG_HOME);
  const miniBrowser = linkInto(bin, findMiniBrowser());
  const driverProgram = linkInto(bin, 'WebKitWebDriver');
  let xvfb = null;
  let driver = null;
  let command = null;
  let session = null;
  let first = null;
  const close = async () => {
    if (session) await command('DELETE', `/session/${session}`).catch(() => {});
    session = null;
    await end(driver);
    await end(xvfb);
  };
  try {
    const display = await startDisplay(bin, env);
    xvfb = display.xvfb;
    const started = await startDriver(driverProgram, { ...env, DISPLAY: display.display });
    driver = started.driver;
    const sessions = webDriver(started.base);
    const created = await sessions('POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation', '--javascript-can-open-windows-automatically=true'] } } },
    });
    session = created.sessionId;
    command = (method, where, body) => sessions(method, where.startsWith('/session/') ? where : `/session/${session}${where}`, body);
    await command('POST', '/timeouts', { script: 120000, pageLoad: 60000 });
    // The first window stays on a blank page; each page is a window opened
    // from it as a pop-up, which has no toolbar to keep it wider than a phone.
    first = await command('GET', '/window');
    await command('POST', '/url', { url: 'about:blank' });
  } catch (error) {
    await close();
    throw error;
  }
  let current = first;
  const inWindow = (handle) => async (method, where, body) => {
    if (current !== handle) {
      await command('POST', '/window', { handle });
      current = handle;
    }
    return command(method, where, body);
  };
  return {
    engine: 'webkit',
    puppeteer: null,
    // Its driver lets go of the right button as if it were the left one:
    // the right stays down, and the keys typed after it come without Shift.
    can: { mobileEmulation: false, devTools: false, rightClick: false },
    async newPage(viewport) {
      const opener = inWindow(first);
      const before = await opener('GET', '/window/handles');
      await opener('POST', '/execute/sync', {
        script: 'window.open("about:blank", "_blank", arguments[0]); return null;',
        args: [`popup,noopener,width=${viewport.width},height=${viewport.height}`],
      });
      let handle;
      const start = Date.now();
      while (!(handle = (await opener('GET', '/window/handles')).find((h) => !before.includes(h)))) {
        if (Date.now() - start > 10000) throw new Error('the browser opened no window for the page');
      }
      const inPage = inWindow(handle);
      let page;
      try {
        page = await openWebKitPage(inPage, viewport);
      } catch (error) {
        await inPage('DELETE', '/window').catch(() => {});
        throw error;
      }
      page.close = async () => {
        await inPage('DELETE', '/window');
        current = null;
      };
      return page;
    },
    close,
  };
}
