// gamepad.test.js - a game controller in the browser: it begins a game from the title, moves
// the catcher with the d-pad and the stick as far as the headless game's held arrow keys, and
// answers the prompts with its face buttons, as a player's controller would.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const h = require('./helpers');

const env = h.useBrowser();
const button = { a: 0, b: 1, y: 3, back: 8, right: 15 };

// The page sees one controller in the standard layout, whose buttons and stick the test sets.
function plugIn() {
  const pad = { id: 'test pad', index: 0, connected: true, mapping: 'standard', timestamp: 0,
    axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
  window.testPad = pad;
  navigator.getGamepads = () => [pad];
}

// Two of the page's frames, so that it has looked at the controller since the last change.
async function frames(page) {
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

async function set(page, number, pressed) {
  await page.evaluate((n, p) => { window.testPad.buttons[n] = { pressed: p, touched: p, value: p ? 1 : 0 }; },
    number, pressed);
  await frames(page);
}

async function tap(page, number) {
  await set(page, number, true);
  await set(page, number, false);
}

async function stick(page, x) {
  await page.evaluate((value) => { window.testPad.axes[0] = value; }, x);
  await frames(page);
}

test('a controller begins a game, moves the catcher and answers the prompts', async () => {
  // The catcher's row as the headless game draws it, moved by held arrow keys to either end.
  const catcherRow = [0, 78, 470, 11];
  const shot = (moves) => h.readPng(path.join(h.runSim(`wait enter\n${moves}`, ['--shot', '400:shot.png', '--until', '401']),
    'shot.png'));
  const farRight = shot('+1 right\n'.repeat(12));
  const farLeft = shot('+1 left\n'.repeat(12));
  assert.ok(h.differingRect(farRight, farLeft, catcherRow[1], catcherRow[3]), 'the two catchers look the same');

  const { page, errors, context } = await h.openPage(env.browser);
  await page.evaluateOnNewDocument(plugIn);
  await page.goto(`${env.url}?pixels`);  // the picture at its own pixels, to compare
  await page.evaluate(() => dispatchEvent(new Event('gamepadconnected')));

  await h.waitForWant(page, 'anyKey');
  await tap(page, button.a);  // the title's key: a game begins
  await h.waitForWant(page, 'play', undefined, 5000);

  await set(page, button.right, true);  // held: the catcher goes on moving, as a held key
  assert.ok(await h.waitForPicture(page, farLeft.rgb, { rect: catcherRow, differs: true }) > 0,
    'the d-pad held right did not take the catcher from the far left');
  await set(page, button.right, false);
  await stick(page, -1);
  assert.strictEqual(await h.waitForPicture(page, farLeft.rgb, { rect: catcherRow }), 0,
    'the stick held left did not take the catcher to the far left');
  await stick(page, 0);

  let before = await h.readsSoFar(page);
  await tap(page, button.back);
  await h.waitForWant(page, 'oneOf', 'YN', 5000, before);
  before = await h.readsSoFar(page);
  await tap(page, button.b);  // no: play goes on
  await h.waitForWant(page, 'play', undefined, 5000, before);
  before = await h.readsSoFar(page);
  await tap(page, button.back);
  await h.waitForWant(page, 'oneOf', 'YN', 5000, before);
  before = await h.readsSoFar(page);
  await tap(page, button.y);  // never yes
  await frames(page);
  assert.strictEqual(await page.evaluate(() => document.body.dataset.want), 'oneOf', 'Y answered the quit prompt');
  await tap(page, button.a);  // yes: the game ends
  await page.waitForFunction((b) => Number(document.body.dataset.reads) > b && document.body.dataset.want !== 'oneOf',
    { timeout: 5000, polling: 10 }, before).catch(() => assert.fail('A did not answer yes to the quit prompt'));
  assert.deepStrictEqual(errors, []);
  await context.close();
});
