// files.test.js - the score board and the saved game live in the browser's storage: they
// survive a reload, and a save says so when the browser refuses its storage.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./helpers');

const env = h.useBrowser();

async function readGameFile(page, name) {
  return page.evaluate((file) => {
    try {
      return Array.from(FS.readFile('/tiltblox/' + file), (c) => String.fromCharCode(c)).join('');
    } catch (e) {
      return null;
    }
  }, name);
}

const earlier = h.earlierGame;

test('the score board survives a reload', async () => {
  // The headless game's board after the same initials, and that board seen during play.
  const quitKeys = 'wait l\n+20 q\nwait y\nwait a\nwait b\nwait c\nwait enter\n';
  const played = h.runSim(quitKeys, [], { 'TILTBLOX.SAV': earlier });
  const board = fs.readFileSync(path.join(played, 'TILTBLOX.SCR'), 'latin1');
  const shown = h.readPng(path.join(h.runSim('wait d\nwait space\n+20 c\n', ['--shot', 'end:c.png'],
    { 'TILTBLOX.SCR': board, 'TILTBLOX.SAV': earlier }), 'c.png'));

  const { page, errors, context } = await h.openPage(env.browser);
  await page.goto(env.url + '?pixels');
  await h.seedSavedGame(page, earlier);
  await h.waitForWant(page, 'oneOf', 'LDE');
  await page.keyboard.press('KeyL');
  await h.waitForWant(page, 'play');
  await page.keyboard.press('KeyQ');
  await h.waitForWant(page, 'oneOf', 'YN');
  await page.keyboard.press('KeyY');
  await h.waitForWant(page, 'typing');
  for (const key of ['KeyA', 'KeyB', 'KeyC', 'Enter']) await page.keyboard.press(key);
  await h.waitForWant(page, 'anyKey');  // the board with the new entry
  assert.strictEqual(await readGameFile(page, 'TILTBLOX.SCR'), board);
  await page.keyboard.press('Space');
  await h.waitForWant(page, 'oneOf', 'YN');  // another game?
  await page.keyboard.press('KeyN');
  await page.waitForFunction(() => document.body.dataset.ended === '0', { timeout: 10000 });
  assert.ok(await page.$eval('#again', (button) => button.offsetParent !== null), 'no way to start again');

  await page.reload();
  await h.waitForWant(page, 'oneOf', 'LDE');
  assert.strictEqual(await readGameFile(page, 'TILTBLOX.SCR'), board, 'the board was not kept');
  await page.keyboard.press('KeyD');
  await h.waitForWant(page, 'anyKey');
  await page.keyboard.press('Space');
  await h.waitForWant(page, 'play');
  await page.keyboard.press('KeyC');
  await h.waitForWant(page, 'anyKey');
  assert.strictEqual(await h.waitForPicture(page, shown.rgb, { timeout: 3000 }), 0, 'the board shown differs');
  assert.deepStrictEqual(errors, []);
  await context.close();
});

test('a game saved at the level end survives a reload and is offered on the title', async () => {
  // Level 2 of the earlier game, then the bonus round, then the next-level prompt where S saves.
  const offer = h.readPng(path.join(h.runSim('', ['--shot', 'end:o.png'], { 'TILTBLOX.SAV': earlier }), 'o.png'));
  const prompt = h.readPng(path.join(h.runSim('wait l\nwait space\n', ['--shot', 'end:p.png'],
    { 'TILTBLOX.SAV': earlier }), 'p.png'));
  const saved = h.runSim('wait l\nwait space\nwait s\n', [], { 'TILTBLOX.SAV': earlier });
  const savedFile = fs.readFileSync(path.join(saved, 'TILTBLOX.SAV'), 'latin1');
  const resumed = h.readPng(path.join(h.runSim('wait l\n', ['--shot', 'end:r.png'], { 'TILTBLOX.SAV': savedFile }), 'r.png'));
  const levelLine = [440, 28, 200, 14];

  const { page, errors, context } = await h.openPage(env.browser);
  // The clock runs 64 times as fast: two rounds of play take seconds.
  await page.goto(env.url + '?pixels&clock=64');
  await h.seedSavedGame(page, earlier);
  await h.waitForWant(page, 'oneOf', 'LDE');
  assert.strictEqual(await h.waitForPicture(page, offer.rgb, { timeout: 2000 }), 0, 'no offer of the saved game');
  await h.playToNextLevelPrompt(page, prompt);
  const before = await h.readsSoFar(page);
  await page.keyboard.press('KeyS');
  await page.waitForFunction(() => {
    try {
      return Array.from(FS.readFile('/tiltblox/TILTBLOX.SAV'), (c) => String.fromCharCode(c)).join('').startsWith(' 2 ');
    } catch (e) {
      return false;
    }
  }, { timeout: 5000 });
  // Back at the prompt once the save is shown and kept: the read of S, then the prompt again.
  await h.waitForWant(page, 'anyKey', undefined, 20000, before + 1);

  await page.reload();
  await h.waitForWant(page, 'oneOf', 'LDE');
  const kept = await readGameFile(page, 'TILTBLOX.SAV');
  assert.match(kept, /^ 2 \r\n \d+ \r\n 5000 \r\n$/, 'the saved game was not kept');
  assert.strictEqual(await h.waitForPicture(page, offer.rgb, { timeout: 2000 }), 0, 'no offer after the reload');
  await page.keyboard.press('KeyL');
  assert.strictEqual(await h.waitForPicture(page, resumed.rgb, { rect: levelLine, timeout: 5000 }), 0,
    'the resumed game is not at level 3');
  assert.deepStrictEqual(errors, []);
  await context.close();
});

test('where the browser refuses its storage the game plays on and a save says SAVE FAILED', async () => {
  const prompt = h.readPng(path.join(h.runSim('wait l\nwait space\n', ['--shot', 'end:p.png'],
    { 'TILTBLOX.SAV': earlier }), 'p.png'));
  const { page, errors, context } = await h.openPage(env.browser);
  await page.evaluateOnNewDocument(() => {
    IDBFactory.prototype.open = () => { throw new DOMException('The storage is refused.', 'SecurityError'); };
  });
  await page.goto(env.url + '?pixels&clock=64');
  // The earlier game in the page's files, which now last only as long as the page; another
  // game (after a quit) offers it.
  await h.seedSavedGame(page, earlier, { reload: false });
  await page.keyboard.press('Space');
  await h.waitForWant(page, 'play');
  await page.keyboard.press('KeyQ');
  await h.waitForWant(page, 'oneOf', 'YN');
  await page.keyboard.press('KeyY');
  await h.waitForWant(page, 'anyKey');
  await page.keyboard.press('Space');
  await h.waitForWant(page, 'oneOf', 'YN');
  await page.keyboard.press('KeyY');
  await h.playToNextLevelPrompt(page, prompt);
  await page.keyboard.press('KeyS');
  // "SAVE FAILED" at text row 8, column 2 in yellow: its last four letters lie where the
  // seven of "SAVED!!" do not reach.
  const failed = await page.waitForFunction(() => {
    const data = document.getElementById('screen').getContext('2d').getImageData(64, 98, 32, 14).data;
    for (let i = 0; i < data.length; i += 4) if (data[i] === 0xff && data[i + 1] === 0xff && data[i + 2] === 0x55) return true;
    return false;
  }, { timeout: 5000, polling: 5 }).then(() => true, () => false);
  assert.ok(failed, 'no SAVE FAILED');
  assert.deepStrictEqual(errors, []);
  await context.close();
});
