// Firefox (Debian's firefox-esr), headless, driven by puppeteer-core over
// WebDriver BiDi, with its profile in the scratch folder. Scroll bars take
// their place beside the content, as on a desktop without overlay scroll
// bars. SWEET_FIREFOX names another executable.

import path from 'node:path';

import { openPuppeteerPage } from './puppeteer_page.mjs';

// BiDi's key actions carry any character as the key's value.
const typeCharacter = (page, ch) => page.keyboard.press(ch);

export async function launch({ puppeteer, scratch, env }) {
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: process.env.SWEET_FIREFOX || '/usr/bin/firefox-esr',
    headless: true,
    userDataDir: path.join(scratch, 'profile'),
    extraPrefsFirefox: {
      'widget.gtk.overlay-scrollbars.enabled': false,
      'browser.shell.checkDefaultBrowser': false,
      'app.update.enabled': false,
    },
    env,
  });
  return {
    engine: 'firefox',
    puppeteer: browser,
    can: { mobileEmulation: false, devTools: false, rightClick: true },
    newPage: (viewport) => openPuppeteerPage(browser, viewport, typeCharacter),
    close: () => browser.close(),
  };
}
