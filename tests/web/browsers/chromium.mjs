// Chromium, the system's own, headless, driven by puppeteer-core over its
// pipe, with its profile in the scratch folder. Scroll bars are drawn as a
// user sees them. SWEET_CHROMIUM names another executable.

import path from 'node:path';

import { openPuppeteerPage, typeKeysInto } from './puppeteer_page.mjs';

// A key of a keyboard layout that types the character itself (puppeteer's
// own typing inserts such text without key events).
async function typeCharacter(page, ch) {
  const session = await page.createCDPSession();
  try {
    await session.send('Input.dispatchKeyEvent', { type: 'keyDown', key: ch, text: ch, unmodifiedText: ch });
    await session.send('Input.dispatchKeyEvent', { type: 'keyUp', key: ch });
  } finally {
    await session.detach();
  }
}

// The tests' key tokens typed into one of Chromium's puppeteer pages, for
// the tests that use its pages directly (phone emulation, DevTools).
export const typeKeys = (page, keys) => typeKeysInto(page, keys, typeCharacter);

export async function launch({ puppeteer, scratch, env }) {
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-breakpad'];
  // The sandbox needs a user other than root.
  if (process.geteuid && process.geteuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.SWEET_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    pipe: true,
    userDataDir: path.join(scratch, 'profile'),
    args,
    // Scroll bars drawn, as users have them: puppeteer's defaults for a
    // headless browser hide them, and a test could not see one that shows.
    ignoreDefaultArgs: puppeteer.defaultArgs({ headless: true }).filter((arg) => /^--hide-scroll/.test(arg)),
    env,
  });
  return {
    engine: 'chromium',
    puppeteer: browser,
    can: { mobileEmulation: true, devTools: true, rightClick: true },
    newPage: (viewport) => openPuppeteerPage(browser, viewport, typeCharacter),
    close: () => browser.close(),
  };
}
