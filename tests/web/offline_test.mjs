// The page installable and offline, in headless Chromium: what the browser
// itself says of the manifest and the icons; one visit, then the network gone
// (the browser offline and the server dropping every connection), and a
// reload plays a whole round; a new version served replaces the old one,
// its cache and the old cache's removal, also when the new version arrives
// while a name is being typed.
//
//   node offline_test.mjs BUILD_DIR      (ctest runs it so in the web build)

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { typeKeys } from './browsers/chromium.mjs';
import { buildPaths, differences, openHarness, showScreen, waitFor } from './page_harness.mjs';

const buildDir = path.resolve(process.argv[2] || process.env.SWEET_BUILD_DIR || 'build-web');
const pageDir = buildPaths(buildDir).page;
const scenariosTool = path.join(buildDir, 'tests', 'web', 'page_scenarios.js');
const scenario = (name) => JSON.parse(execFileSync(process.execPath, [scenariosTool, name, '80', '25'], { encoding: 'utf8' }));
const firstCycle = scenario('FirstCycle').steps;
// An argument the error program (the page's tests' other program) takes.
const errorArgument = scenario(execFileSync(process.execPath, [scenariosTool, 'list'], { encoding: 'utf8' })
  .split('\n').find((name) => name.startsWith('ErrorReport.'))).arguments[0];
const usualWindow = { width: 1000, height: 700 };

// What the server is given to serve instead of the built files (a new
// version), whether it answers at all, and every path asked of it.
const replaced = {};
let serving = true;
const asked = [];
let harness = null;
before(async () => {
  harness = await openHarness(buildDir, {
    extraPages: replaced,
    answers: (pathname) => { asked.push(pathname); return serving; },
  });
});
after(async () => { if (harness) await harness.close(); });

// Each test in a browser context of its own (its own service workers and
// caches), or in the browser's first one: the others are private windows,
// where the browser installs nothing. done() closes what was opened.
async function visit({ privately = true } = {}) {
  const context = privately ? await harness.browser.createBrowserContext() : harness.browser.defaultBrowserContext();
  const page = await context.newPage();
  const done = () => (privately ? context.close() : page.close());
  const problems = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  await page.setViewport(usualWindow);
  await page.goto(`${harness.origin}/`);
  return { done, page, problems };
}

async function expectScreens(page, screens, what) {
  const { ok, screen } = await waitFor(page, (s) => screens.some((want) => differences(s, want) === ''));
  assert.ok(ok, `${what}: no expected screen shows; against the first:\n${differences(screen, screens[0])}\n${showScreen(screen)}`);
}

// Once the service worker has kept the files and answers this page's requests.
const untilKept = (page) => page.waitForFunction(() => navigator.serviceWorker.controller !== null &&
  document.body.dataset.state === 'running');

// The page's caches: name -> the addresses each holds, sorted.
const cachesOf = (page) => page.evaluate(async () => {
  const out = {};
  for (const name of await caches.keys()) {
    out[name] = (await (await caches.open(name)).keys()).map((request) => request.url).sort();
  }
  return out;
});

// The built page with another version: the same files, a title that shows
// which one runs, and a service worker whose version differs.
function serveNewVersion(mark) {
  const worker = fs.readFileSync(path.join(pageDir, 'service-worker.js'), 'utf8');
  const newWorker = worker.replace(/version: '([^']+)'/, `version: '$1-${mark}'`);
  assert.notEqual(newWorker, worker, 'the service worker names its version');
  const index = fs.readFileSync(path.join(pageDir, 'index.html'), 'utf8');
  const newIndex = index.replace(/<title>[^<]*<\/title>/, `<title>${mark}</title>`);
  assert.notEqual(newIndex, index);
  replaced['service-worker.js'] = newWorker;
  replaced['index.html'] = newIndex;
  replaced[''] = newIndex;
  return newWorker.match(/version: '([^']+)'/)[1];
}

describe('the page installed and offline', () => {
  test('the browser finds it installable: manifest, icons, policy', async () => {
    const { done, page, problems } = await visit({ privately: false });
    try {
      await untilKept(page);
      const session = await page.createCDPSession();
      const manifest = await session.send('Page.getAppManifest');
      assert.deepEqual(manifest.errors, [], 'the manifest parses');
      assert.equal(manifest.url, `${harness.origin}/manifest.webmanifest`);
      const installability = await session.send('Page.getInstallabilityErrors');
      assert.deepEqual(installability.installabilityErrors, [], 'nothing keeps it from being installed');
      await session.detach();

      const data = JSON.parse(manifest.data);
      assert.equal(data.name, 'The Sweethearometer');
      assert.ok(data.short_name && data.short_name.length <= 15, 'a short name that fits under an icon');
      assert.equal(new URL(data.start_url, manifest.url).href, `${harness.origin}/`);
      assert.equal(data.display, 'standalone');
      assert.equal(data.theme_color, '#000000');
      assert.equal(data.background_color, '#000000');
      const purposes = (icon) => (icon.purpose || 'any').split(' ');
      for (const [size, purpose] of [[192, 'any'], [512, 'any'], [512, 'maskable']]) {
        assert.ok(data.icons.some((icon) => icon.sizes === `${size}x${size}` && icon.type === 'image/png' &&
          purposes(icon).includes(purpose)), `a ${size} px PNG icon for "${purpose}"`);
      }

      // Each icon as declared, the heart on black; a maskable icon's heart
      // wholly inside the circle of 40% of its size that every mask keeps.
      for (const icon of data.icons) {
        const drawn = await page.evaluate(async (src, maskable) => {
          const image = new Image();
          image.src = src;
          await image.decode();
          const canvas = document.createElement('canvas');
          canvas.width = image.naturalWidth;
          canvas.height = image.naturalHeight;
          const context2d = canvas.getContext('2d');
          context2d.drawImage(image, 0, 0);
          const { data: pixels, width, height } = context2d.getImageData(0, 0, canvas.width, canvas.height);
          let heart = 0;
          let outside = 0;
          let corner = null;
          for (let y = 0; y < height; y++) {
            for (let x = 0; x < width; x++) {
              const at = (y * width + x) * 4;
              const [r, g, b, a] = pixels.slice(at, at + 4);
              if (x === 0 && y === 0) corner = [r, g, b, a];
              if (r === 0xFF && g === 0x55 && b === 0x55) heart++;
              if (maskable && (r | g | b) !== 0 && Math.hypot(x + 0.5 - width / 2, y + 0.5 - height / 2) > 0.4 * width) outside++;
            }
          }
          return { width, height, heart: heart / (width * height), outside, corner };
        }, new URL(icon.src, manifest.url).href, purposes(icon).includes('maskable'));
        assert.equal(`${drawn.width}x${drawn.height}`, icon.sizes, icon.src);
        assert.deepEqual(drawn.corner, [0, 0, 0, 255], `${icon.src}: black and opaque to the corners`);
        assert.ok(drawn.heart > 0.2, `${icon.src}: the heart shows (${drawn.heart})`);
        assert.equal(drawn.outside, 0, `${icon.src}: pixels outside the maskable safe zone`);
      }

      const policy = await page.evaluate(() => document.querySelector('meta[http-equiv="Content-Security-Policy"]').content);
      for (const part of ["default-src 'none'", "worker-src 'self'", "manifest-src 'self'", "script-src 'self' 'wasm-unsafe-eval' 'sha256-"]) {
        assert.ok(policy.includes(part), `the policy has ${part}: ${policy}`);
      }
      assert.doesNotMatch(policy, /unsafe-inline[^;]*; style-src|script-src[^;]*unsafe-inline/, 'no inline script but the one named');
      assert.deepEqual(problems, []);
    } finally {
      await done();
    }
  });

  test('after one visit it plays a whole round without the network', async () => {
    const { done, page, problems } = await visit();
    try {
      await untilKept(page);
      await expectScreens(page, firstCycle[0].screens, 'the first visit');
      // One cache, of every file the page has (the service worker itself
      // is the browser's to keep), all from this origin.
      const kept = await cachesOf(page);
      assert.equal(Object.keys(kept).length, 1, JSON.stringify(Object.keys(kept)));
      const files = fs.readdirSync(pageDir).filter((name) => name !== 'service-worker.js')
        .map((name) => `${harness.origin}/${name}`).sort();
      assert.deepEqual(Object.values(kept)[0], files);

      serving = false;
      asked.length = 0;
      await page.setOfflineMode(true);
      await page.reload();
      await expectScreens(page, firstCycle[0].screens, 'the first prompt, offline');
      await typeKeys(page, firstCycle[1].keys);
      await expectScreens(page, firstCycle[1].screens, 'a round, offline');
      // Only the browser's own look for a newer service worker may try the server.
      assert.deepEqual(asked.filter((p) => p !== '/service-worker.js'), [], 'asked of the server while offline');
      assert.deepEqual(problems, []);
    } finally {
      serving = true;
      await done();
    }
  });

  // The user (the browser's site settings, its developer tools) or the
  // browser itself (to make room) may remove the cache and keep the
  // service worker: the next visit keeps the files again.
  test('a cache removed, the next visit keeps the files again', async () => {
    const { done, page, problems } = await visit();
    try {
      await untilKept(page);
      const [name] = Object.keys(await cachesOf(page));
      await page.evaluate(async () => { for (const cache of await caches.keys()) await caches.delete(cache); });
      await page.reload();
      await expectScreens(page, firstCycle[0].screens, 'the first prompt from the server');
      serving = false;
      await page.setOfflineMode(true);
      await page.reload();
      assert.equal(await page.evaluate(() => window.sweetTerminal !== undefined), true, 'the page loads offline');
      await expectScreens(page, firstCycle[0].screens, 'the first prompt, offline');
      await typeKeys(page, firstCycle[1].keys);
      await expectScreens(page, firstCycle[1].screens, 'a round, offline');
      assert.deepEqual(Object.keys(await cachesOf(page)), [name], 'one cache, of this version');
      assert.deepEqual(problems, []);
    } finally {
      serving = true;
      await done();
    }
  });

  test('a new version served: one reload runs it, the old cache is gone', async () => {
    const { done, page, problems } = await visit();
    try {
      await untilKept(page);
      const [oldCache] = Object.keys(await cachesOf(page));
      const version = serveNewVersion('next');
      assert.ok(!oldCache.endsWith(version));
      await page.reload();
      // The old version answers the reload, finds the new one, which takes
      // over; the page, not typed into yet, reloads into it at once.
      await page.waitForFunction(() => document.title === 'next' && document.body.dataset.state === 'running' &&
        navigator.serviceWorker.controller !== null);
      await expectScreens(page, firstCycle[0].screens, 'the new version\'s first prompt');
      const kept = await cachesOf(page);
      assert.deepEqual(Object.keys(kept), [oldCache.replace(/ [^ ]+$/, ` ${version}`)], 'only the new version\'s cache');
      assert.ok(Object.values(kept)[0].includes(`${harness.origin}/index.html`));
      assert.deepEqual(problems, []);
    } finally {
      for (const name of Object.keys(replaced)) delete replaced[name];
      await done();
    }
  });

  test('a copy of the page in a folder below another is not reloaded when its own worker takes over', async () => {
    const { done, page, problems } = await visit();
    try {
      await untilKept(page);
      // Whether the page asks to be reloaded, seen as it asks.
      await page.evaluateOnNewDocument(() => {
        navigation.addEventListener('navigate', () => { window.sweetNavigating = true; });
      });
      const folder = `${harness.origin}/run/error_program/${errorArgument}/`;
      await page.goto(folder);
      assert.equal(await page.evaluate(() => navigator.serviceWorker.controller.scriptURL), `${harness.origin}/service-worker.js`,
        'answered by the worker of the folder above');
      await page.waitForFunction((own) => navigator.serviceWorker.controller !== null &&
        navigator.serviceWorker.controller.scriptURL === own, {}, `${folder}service-worker.js`);
      assert.deepEqual(await page.evaluate(() => [window.sweetNavigating === true, performance.getEntriesByType('navigation')[0].type]),
        [false, 'navigate'], 'not reloaded');
      assert.equal(await page.evaluate(() => document.body.dataset.state), 'ended');
      assert.deepEqual(problems, []);
    } finally {
      await done();
    }
  });

  test('a new version arriving while a name is typed waits for "Start again"', async () => {
    const { done, page, problems } = await visit();
    try {
      await untilKept(page);
      await expectScreens(page, firstCycle[0].screens, 'the first prompt');
      await page.evaluate(() => { window.sweetSameDocument = true; });
      await typeKeys(page, [{ text: 'Al' }]);
      serveNewVersion('later');
      // The browser looks for a newer service worker now and then; here at once.
      await page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        const changed = new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true }));
        await registration.update();
        await changed;
      });
      assert.equal(await page.evaluate(() => window.sweetSameDocument === true && document.title !== 'later'), true,
        'the page typed into is not reloaded under the user');
      const { ok, screen } = await waitFor(page, (s) => showScreen(s).split('\n')[2].startsWith('Name 1: Al'));
      assert.ok(ok, showScreen(screen));
      await typeKeys(page, [{ ctrl: 'c' }]);
      await page.waitForFunction(() => document.body.dataset.state === 'ended' && document.activeElement.id === 'again');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => document.title === 'later' && document.body.dataset.state === 'running');
      assert.equal(await page.evaluate(() => window.sweetSameDocument), undefined, 'started again as the new version');
      await expectScreens(page, firstCycle[0].screens, 'the new version\'s first prompt');
      assert.equal(Object.keys(await cachesOf(page)).length, 1);
      assert.deepEqual(problems, []);
    } finally {
      for (const name of Object.keys(replaced)) delete replaced[name];
      await done();
    }
  });
});
