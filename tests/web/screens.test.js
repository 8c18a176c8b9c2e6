// screens.test.js - the page shows what the headless game shows, pixel for pixel, and plays with keys.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const h = require('./helpers');

const env = h.useBrowser();

test('the title with the typed intro, then the game screen, as the headless game shows them', async () => {
  // The headless game: the title a few ticks in (the intro types without waiting, then the
  // title stays a second), and the game screen at the first key wait (the title prompt).
  const folder = h.runSim('', ['--shot', '9:title.png', '--shot', 'end:game.png']);
  const title = h.readPng(path.join(folder, 'title.png'));
  const game = h.readPng(path.join(folder, 'game.png'));

  const { page, errors, context } = await h.openPage(env.browser);
  await h.watchForPicture(page, title.rgb);  // the title stands only a second
  await page.goto(env.url + '?pixels');
  await h.waitForWant(page, 'anyKey');
  assert.strictEqual(await h.pictureSeen(page), 0, 'title pixels differ');
  assert.strictEqual(await h.waitForPicture(page, game.rgb, { timeout: 2000 }), 0, 'game screen pixels differ');
  assert.deepStrictEqual(errors, []);
  await context.close();
});

test('keys start a game and move the catcher; a caught block let go with space scores 1', async () => {
  // The catcher (drawn at y 78) from the headless game: at the start, and after three steps
  // to the right; the score line of the status panel with one point.
  const start = h.readPng(path.join(h.runSim('wait space\n', ['--shot', 'end:a.png', '--until', '40']), 'a.png'));
  const moved = h.readPng(path.join(h.runSim('wait space\n+2 right\n+2 right\n+2 right\n',
    ['--shot', 'end:m.png', '--until', '40']), 'm.png'));
  const catcherRows = h.differingRect(start, moved, 70, 30);
  assert.ok(catcherRows, 'the headless catcher did not move');
  const band = [0, catcherRows[1], 640, catcherRows[3]];
  const scored = h.readPng(path.join(h.runSim('wait l\n', ['--shot', 'end:s.png'],
    { 'TILTBLOX.SAV': ' 0 \r\n 1 \r\n 0 \r\n' }), 's.png'));  // a game resumed with 1 point
  const scoreLine = [440, 42, 200, 14];

  const { page, errors, context } = await h.openPage(env.browser);
  // The clock runs four times as fast, so that blocks soon reach the catcher.
  await page.goto(env.url + '?pixels&clock=4');
  await h.waitForWant(page, 'anyKey');
  await h.press(page, 'Space');
  await h.waitForWant(page, 'play');
  assert.strictEqual(await h.waitForPicture(page, start.rgb, { rect: band, timeout: 2000 }), 0, 'no catcher at the start');
  // The arrow keys and the keypad's 6 (with Num Lock: the browser says it types "6").
  for (const key of ['ArrowRight', 'Numpad6', 'ArrowRight']) await h.press(page, key);
  assert.strictEqual(await h.waitForPicture(page, moved.rgb, { rect: band, timeout: 2000 }), 0,
    'the catcher is not three lanes to the right');

  // A block that comes down the catcher's lane is caught, and the space bar lets it go at once,
  // for a point. The space bar is held down from here on: the keyboard repeats it ten times a
  // second, which does nothing outside a catch, so a repeat comes within the catch's second
  // however long the test takes to look.
  await page.keyboard.down('Space');
  const scoredOne = await h.waitForPicture(page, scored.rgb, { rect: scoreLine, timeout: 60000 });
  await page.keyboard.up('Space');
  assert.strictEqual(scoredOne, 0, 'the score is not 1');
  assert.deepStrictEqual(errors, []);
  await context.close();
});
