// A tab of a browser puppeteer-core drives (Chromium over its pipe, Firefox
// over WebDriver BiDi) as the tests' page: what they use, and the puppeteer
// page itself as `puppeteer` for what only one engine offers.

import { callExpression, waitInPage } from './in_page.mjs';

// Types the tests' key tokens into a puppeteer page as trusted key events:
// {text}, {press: 'Enter', 'F5' ...}, {ctrl: 'c'}.
export async function typeKeysInto(page, keys, typeCharacter) {
  const keyboard = page.keyboard;
  for (const key of keys) {
    if (key.text !== undefined) {
      // A run of ASCII in one call (one round trip over WebDriver BiDi).
      for (const [run] of key.text.matchAll(/[\x00-\x7f]+|[^\x00-\x7f]/gu)) {
        if (run.codePointAt(0) < 0x80) await keyboard.type(run);
        else await typeCharacter(page, run);
      }
    } else if (key.press !== undefined) {
      await keyboard.press(key.press);
    } else if (key.ctrl !== undefined) {
      await keyboard.down('Control');
      await keyboard.press(key.ctrl);
      await keyboard.up('Control');
    }
  }
}

// `typeCharacter(puppeteerPage, ch)` types one character outside ASCII as a
// key of a keyboard layout that has it, in the engine's own way.
export async function openPuppeteerPage(browser, viewport, typeCharacter) {
  const page = await browser.newPage();
  const requests = [];
  const problems = [];
  page.on('request', (request) => requests.push(request.url()));
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console: ${message.text()}`);
  });
  try {
    await page.setViewport(viewport);
  } catch (error) {
    await page.close().catch(() => {});
    throw error;
  }
  return {
    puppeteer: page,
    goto: async (url) => { await page.goto(url); },
    evaluate: (fn, ...args) => page.evaluate(callExpression(fn, args)),
    waitForFunction(check, options, ...args) { return waitInPage(this, check, options, ...args); },
    setViewport: (size) => page.setViewport(size),
    typeKeys: (keys) => typeKeysInto(page, keys, typeCharacter),
    click: (x, y, { button = 'left' } = {}) => page.mouse.click(x, y, { button }),
    requests: async () => [...requests],
    problems: async () => [...problems],
    close: () => page.close(),
  };
}
