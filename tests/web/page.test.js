// page.test.js - the page around the game: full screen by the button and by Alt+Enter, and the
// end screen when the game cannot start, with a way to start again.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const h = require('./helpers');

const env = h.useBrowser();

async function waitForFullScreen(page, on) {
  try {
    await page.waitForFunction((want) => (document.fullscreenElement !== null) === want, { timeout: 5000 }, on);
  } catch (error) {
    throw new Error(on ? 'the page did not go full screen' : 'the page did not leave full screen');
  }
}

async function altEnter(page) {
  await page.keyboard.down('AltLeft');
  await h.press(page, 'Enter');
  await page.keyboard.up('AltLeft');
}

test('full screen by the button and by Alt+Enter, which the game does not get as a key', async () => {
  const { page, errors, context } = await h.openPage(env.browser);
  await page.goto(env.url);
  await h.waitForWant(page, 'anyKey');
  await page.click('#full');
  await waitForFullScreen(page, true);
  await page.click('#full');
  await waitForFullScreen(page, false);

  // At the title's prompt any key starts a game (Alt+Enter too, were it passed on).
  await altEnter(page);
  await waitForFullScreen(page, true);
  await altEnter(page);
  await waitForFullScreen(page, false);
  assert.strictEqual(await page.evaluate(() => document.body.dataset.want), 'anyKey', 'Alt+Enter reached the game');
  await h.press(page, 'Space');
  await h.waitForWant(page, 'play');
  assert.deepStrictEqual(errors, []);
  await context.close();
});

test('a site without its pictures: the game says what it needs, and starts again once they are there', async () => {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'tiltblox-site-'));
  for (const name of fs.readdirSync(h.site)) if (name !== 'tiltblox.data') fs.copyFileSync(path.join(h.site, name), path.join(copy, name));
  const served = await h.serve(copy);
  const { page, context } = await h.openPage(env.browser);
  try {
    // The clock runs fast: the message stays eight seconds before the program ends.
    await page.goto(served.url + '?clock=16');
    await page.waitForFunction(() => document.body.dataset.ended !== undefined, { timeout: 10000 });
    const shown = await page.$eval('#end', (end) => (end.offsetParent !== null || getComputedStyle(end).display !== 'none') && end.innerText);
    assert.match(shown, /TILTBLOX NEEDS 'EGA' NOT \(MCGA\) AND FILES\.\.\. TILTBLOX\.OV0 & TILTBLOX\.OV1/);
    assert.ok(await page.$eval('#again', (button) => button.offsetParent !== null), 'no way to start again');
    await altEnter(page);  // full screen on the end screen as well
    await waitForFullScreen(page, true);

    fs.copyFileSync(path.join(h.site, 'tiltblox.data'), path.join(copy, 'tiltblox.data'));
    await Promise.all([page.waitForNavigation(), page.click('#again')]);
    await h.waitForWant(page, 'anyKey');  // the title's prompt
    assert.strictEqual(await page.evaluate(() => document.body.dataset.ended), undefined);
  } finally {
    await context.close();
    served.server.close();
    fs.rmSync(copy, { recursive: true, force: true });
  }
});

test('a hidden page stands still: its clock goes on only while it is shown', async () => {
  const { page, errors, context } = await h.openPage(env.browser);
  // The test hides and shows the page as a switch of tabs does.
  await page.evaluateOnNewDocument(() => {
    window.tbHidden = false;
    Object.defineProperty(Document.prototype, 'hidden', { get: () => window.tbHidden, configurable: true });
    Object.defineProperty(Document.prototype, 'visibilityState', { get: () => (window.tbHidden ? 'hidden' : 'visible'), configurable: true });
  });
  await page.goto(env.url);
  await h.waitForWant(page, 'anyKey');
  await h.press(page, 'Space');
  await h.waitForWant(page, 'play');
  const setHidden = (hidden) => page.evaluate((on) => {
    window.tbHidden = on;
    document.dispatchEvent(new Event('visibilitychange'));
    return performance.now();
  }, hidden);
  const gameMs = () => page.evaluate(() => Module.tb.nowMs());
  const before = await gameMs();
  const hiddenAt = await setHidden(true);
  const hidden = await gameMs();
  await page.waitForFunction((from) => performance.now() > from + 800, {}, hiddenAt);
  const stillHidden = await gameMs();
  await setHidden(false);
  const after = await gameMs();
  assert.ok(stillHidden - hidden < 50, `the game's clock ran ${Math.round(stillHidden - hidden)} ms while the page was hidden`);
  assert.ok(after - before < 400, `the game's clock ran ${Math.round(after - before)} ms over the hidden time`);
  assert.deepStrictEqual(errors, []);
  await context.close();
});

test('in a desktop window the full-screen button, at least 44 pixels, leaves the picture free', async () => {
  for (const viewport of [{ width: 800, height: 600 }, { width: 1280, height: 720 }, { width: 600, height: 800 }]) {
    const { page, errors, context } = await h.openPage(env.browser, { viewport });
    await page.goto(env.url);
    await h.waitForWant(page, 'anyKey');
    const boxes = await page.evaluate(() => {
      const rect = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
      return { full: rect('full'), picture: rect('screen') };
    });
    const { full, picture } = boxes;
    const size = `${viewport.width} x ${viewport.height}`;
    assert.ok(full.width >= 44 && full.height >= 44, `${size}: the button is ${full.width} x ${full.height}`);
    const overlaps = full.left < picture.right && full.right > picture.left && full.top < picture.bottom && full.bottom > picture.top;
    assert.ok(!overlaps, `${size}: the button covers the picture`);
    // The picture is still as large as the window allows, less the button's band.
    assert.ok(picture.width >= Math.min(viewport.width, (viewport.height - 112) * 4 / 3) - 2, `${size}: the picture is ${picture.width} wide`);
    assert.deepStrictEqual(errors, []);
    await context.close();
  }
});
