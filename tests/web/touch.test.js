// touch.test.js - on a touch screen the page offers buttons for exactly the keys the game reads,
// beside the picture, and a whole game can be played with them to the score board and the end.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./helpers');

const env = h.useBrowser();

const earlier = h.earlierGame;

// The labels of the buttons shown, and whether any of them covers the picture.
async function buttons(page) {
  return page.evaluate(() => {
    const picture = document.getElementById('screen').getBoundingClientRect();
    const shown = [...document.querySelectorAll('.pad button')].filter((b) => b.offsetParent !== null);
    const covers = shown.some((b) => {
      const r = b.getBoundingClientRect();
      return r.left < picture.right && r.right > picture.left && r.top < picture.bottom && r.bottom > picture.top;
    });
    const small = shown.filter((b) => b.getBoundingClientRect().width < 44 || b.getBoundingClientRect().height < 44)
      .map((b) => b.dataset.key);
    return { labels: shown.map((b) => b.dataset.key), covers, small };
  });
}

// A finger's tap at (x, y): the touch and its end go out at once, as h.press sends a key (a
// touch the page holds for half a second repeats its key).
const sessions = new WeakMap();
async function tapAt(page, x, y) {
  if (!sessions.has(page)) sessions.set(page, await page.createCDPSession());
  const session = sessions.get(page);
  await Promise.all([
    session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: Math.round(x), y: Math.round(y) }] }),
    session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }),
  ]);
}

async function tap(page, label) {
  const button = await page.$(`.pad button[data-key="${label}"]`);
  assert.ok(button, `no button ${label}`);
  const box = await button.boundingBox();
  assert.ok(box, `the button ${label} is not shown`);
  const viewport = page.viewport();
  assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= viewport.width && box.y + box.height <= viewport.height,
    `the button ${label} is not all on the screen`);
  await tapAt(page, box.x + box.width / 2, box.y + box.height / 2);
}

async function expectButtons(page, want, keys, labels) {
  await h.waitForWant(page, want, keys);
  await page.waitForFunction((expected) => [...document.querySelectorAll('.pad button')]
    .filter((b) => b.offsetParent !== null).map((b) => b.dataset.key).join(' ') === expected,
  { timeout: 5000 }, labels.join(' '));
  const shown = await buttons(page);
  assert.deepStrictEqual(shown.labels, labels);
  assert.strictEqual(shown.covers, false, `the ${want} buttons cover the picture`);
  assert.deepStrictEqual(shown.small, [], `the ${want} buttons smaller than 44 pixels`);
}

test('a game played with the touch buttons, from the title to the score board and the end', async () => {
  // The letter buttons enter what they show: upper-case initials, as typed with Shift; two
  // of them, and ENTER ends the entry (a third letter would end it by itself).
  const quitKeys = 'wait l\n+20 q\nwait y\nwait A\nwait B\nwait enter\n';
  const board = fs.readFileSync(path.join(h.runSim(quitKeys, [], { 'TILTBLOX.SAV': earlier }), 'TILTBLOX.SCR'), 'latin1');

  const { page, errors, context } = await h.openPage(env.browser,
    { viewport: { width: 844, height: 390, hasTouch: true, isMobile: true } });
  await page.goto(env.url);
  await expectButtons(page, 'anyKey', '', ['KEY']);
  await h.seedSavedGame(page, earlier);

  await expectButtons(page, 'oneOf', 'LDE', ['L', 'D', 'E']);
  await tap(page, 'L');
  await expectButtons(page, 'play', '', ['\u2190', '\u2192', 'SPACE', 'P', 'S', 'C', 'Q']);
  await tap(page, 'Q');
  await expectButtons(page, 'oneOf', 'YN', ['Y', 'N']);
  await tap(page, 'Y');
  const letters = [...'ABCDEFGHIJKLMNOPQRSTUVWXYZ'];
  await expectButtons(page, 'typing', '', [...letters, 'ENTER']);
  for (const label of ['A', 'B', 'ENTER']) await tap(page, label);
  await expectButtons(page, 'anyKey', '', ['KEY']);
  const kept = await page.evaluate(() => Array.from(FS.readFile('/tiltblox/TILTBLOX.SCR'), (c) => String.fromCharCode(c)).join(''));
  assert.strictEqual(kept, board, 'the board does not hold the initials tapped');
  await tap(page, 'KEY');
  await expectButtons(page, 'oneOf', 'YN', ['Y', 'N']);
  await tap(page, 'N');

  await page.waitForFunction(() => document.body.dataset.ended === '0', { timeout: 10000 });
  assert.deepStrictEqual((await buttons(page)).labels, [], 'buttons left on the end screen');
  const again = await page.$('#again');
  const box = await again.boundingBox();
  await Promise.all([page.waitForNavigation(), tapAt(page, box.x + box.width / 2, box.y + box.height / 2)]);
  await expectButtons(page, 'oneOf', 'LDE', ['L', 'D', 'E']);  // started again
  assert.deepStrictEqual(errors, []);
  await context.close();
});

test('upright, the buttons sit below the picture', async () => {
  const { page, errors, context } = await h.openPage(env.browser,
    { viewport: { width: 390, height: 844, hasTouch: true, isMobile: true } });
  await page.goto(env.url);
  await expectButtons(page, 'anyKey', '', ['KEY']);
  await tap(page, 'KEY');
  await expectButtons(page, 'play', '', ['\u2190', '\u2192', 'SPACE', 'P', 'S', 'C', 'Q']);
  const below = await page.evaluate(() => {
    const picture = document.getElementById('screen').getBoundingClientRect();
    return [...document.querySelectorAll('.pad button')].every((b) => b.getBoundingClientRect().top >= picture.bottom);
  });
  assert.ok(below, 'a button is not below the picture');
  assert.deepStrictEqual(errors, []);
  await context.close();
});

test('at the next level prompt the buttons offer any key and S, and S saves the game', async () => {
  const prompt = h.readPng(path.join(h.runSim('wait l\nwait space\n', ['--shot', 'end:p.png'],
    { 'TILTBLOX.SAV': earlier }), 'p.png'));
  const saved = fs.readFileSync(path.join(h.runSim('wait l\nwait space\nwait s\n', [], { 'TILTBLOX.SAV': earlier }),
    'TILTBLOX.SAV'), 'latin1');
  const { page, errors, context } = await h.openPage(env.browser,
    { viewport: { width: 844, height: 390, hasTouch: true, isMobile: true } });
  await page.goto(env.url + '?pixels&clock=64');
  await h.seedSavedGame(page, earlier);
  await h.playToNextLevelPrompt(page, prompt);
  await expectButtons(page, 'anyKey', 'S', ['KEY', 'S']);
  const before = await h.readsSoFar(page);
  await tap(page, 'S');
  await h.waitForWant(page, 'anyKey', 'S', 20000, before + 1);  // saved, and the prompt again
  const stored = (await h.storedFiles(page))['TILTBLOX.SAV'];
  // The score of level 2 depends on the real time of the catches: the level and base are the game's.
  assert.strictEqual(stored.split('\r\n')[0], saved.split('\r\n')[0], 'not the next level saved');
  assert.match(stored, /^ 2 \r\n \d+ \r\n 5000 \r\n$/, 'the saved game was not kept');
  assert.deepStrictEqual(errors, []);
  await context.close();
});
