// keys.test.js - keys as players' keyboards send them: answers and initials follow what the
// layout typed, moves and the keypad the key's place; the game's keys stay the game's.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./helpers');

const env = h.useBrowser();
const earlier = h.earlierGame;
const shift = 8;  // the DevTools protocol's modifier bit for Shift

// One key pressed and released as a keyboard of some layout sends it (both at once, as h.press).
async function send(session, { code, key, modifiers = 0 }) {
  const text = key.length === 1 ? key : undefined;
  await Promise.all([
    session.send('Input.dispatchKeyEvent', { type: text ? 'keyDown' : 'rawKeyDown', code, key, text, modifiers,
      windowsVirtualKeyCode: 0 }),
    session.send('Input.dispatchKeyEvent', { type: 'keyUp', code, key, modifiers }),
  ]);
}

test('initials follow what the layout typed; the keypad follows Num Lock', async () => {
  // What each press must enter, as the headless game enters it; null: nothing.
  const presses = [
    { what: 'Shift+1 on AZERTY types 1', code: 'Digit1', key: '1', modifiers: shift, enters: '1' },
    { what: 'an A sent without Shift', code: 'KeyA', key: 'A', enters: 'A' },
    { what: 'German ö where the US layout has ;', code: 'Semicolon', key: '\u00f6', enters: null },
    { what: 'the keypad without Num Lock', code: 'Numpad2', key: 'ArrowDown', enters: null },
    { what: 'the keypad with Num Lock', code: 'Numpad3', key: '3', enters: '3' },
  ];
  const entered = presses.filter((p) => p.enters).map((p) => `wait ${p.enters}\n`).join('');
  const board = fs.readFileSync(path.join(h.runSim(`wait l\n+20 q\nwait y\n${entered}`, [], { 'TILTBLOX.SAV': earlier }),
    'TILTBLOX.SCR'), 'latin1');

  const { page, errors, context } = await h.openPage(env.browser);
  const session = await page.createCDPSession();
  await page.goto(env.url);
  await h.seedSavedGame(page, earlier);
  await h.quitToInitials(page);
  const last = presses.filter((p) => p.enters).pop();
  for (const press of presses) {
    const before = await h.readsSoFar(page);
    await send(session, press);
    // A key that enters something is read, and the entry asks for the next one; the third
    // ends the entry with the board.
    if (press.enters && press !== last) await h.waitForWant(page, 'typing', undefined, 5000, before);
  }
  await h.waitForWant(page, 'anyKey');
  const stored = (await h.storedFiles(page))['TILTBLOX.SCR'];
  assert.strictEqual(stored, board, presses.map((p) => `${p.what}: ${p.enters || 'nothing'}`).join('; '));
  assert.deepStrictEqual(errors, []);
  await context.close();
});

test('the keys the game reads do nothing else in the browser; its shortcuts stay its own', async () => {
  const { page, errors, context } = await h.openPage(env.browser);
  await page.goto(env.url);
  await h.waitForWant(page, 'anyKey');
  await h.press(page, 'Space');
  await h.waitForWant(page, 'play');
  await page.evaluate(() => {
    window.tbPrevented = {};
    addEventListener('keydown', (event) => {
      window.tbPrevented[(event.ctrlKey ? 'Ctrl+' : '') + event.code] = event.defaultPrevented;
    });
  });
  const cases = [
    { keys: ['ArrowLeft'], prevented: true },
    { keys: ['ArrowDown'], prevented: true },
    { keys: ['KeyS'], prevented: true },
    { keys: ['KeyS'], prevented: true },
    { keys: ['Control', 'KeyL'], name: 'Ctrl+KeyL', prevented: false },
    { keys: ['F5'], prevented: false },
  ];
  for (const c of cases) {
    if (c.keys.length === 2) {
      await page.keyboard.down(c.keys[0]);
      await h.press(page, c.keys[1]);
      await page.keyboard.up(c.keys[0]);
    } else {
      await h.press(page, c.keys[0]);
    }
  }
  const prevented = await page.evaluate(() => window.tbPrevented);
  for (const c of cases) {
    const name = c.name || c.keys[0];
    assert.strictEqual(prevented[name], c.prevented, `${name} ${c.prevented ? 'reached the browser' : 'was kept from the browser'}`);
  }
  assert.deepStrictEqual(errors, []);
  await context.close();
});

test('while the files arrive a line says how much has come; keys pressed meanwhile are not lost', async () => {
  const { page, errors, context } = await h.openPage(env.browser);
  const session = await page.createCDPSession();
  // The program held back until a key was pressed on the loading page.
  await page.setRequestInterception(true);
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  page.on('request', async (request) => {
    if (request.url().endsWith('tiltblox.wasm')) await held;
    request.continue();
  });
  await page.goto(env.url, { waitUntil: 'domcontentloaded' });
  // The pictures have come, the program not yet.
  const line = await page.waitForFunction(() => /loading\.\.\. \d+ KB/.test(document.getElementById('loading').innerText),
    { timeout: 5000 }).then(() => true, () => false);
  assert.ok(line, `the loading line says "${await page.$eval('#loading', (e) => e.innerText)}"`);
  await send(session, { code: 'Space', key: ' ' });
  release();
  // The space answers the title's prompt: a game starts with nothing more pressed.
  await h.waitForWant(page, 'play');
  assert.deepStrictEqual(errors, []);
  await context.close();
});
