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
  await h.enterInitials(page, 'abc');  // the board with the new entry
  assert.strictEqual(await readGameFile(page, 'TILTBLOX.SCR'), board);
  await h.press(page, 'Space');
  await h.waitForWant(page, 'oneOf', 'YN');  // another game?
  await h.press(page, 'KeyN');
  await page.waitForFunction(() => document.body.dataset.ended === '0', { timeout: 10000 });
  assert.ok(await page.$eval('#again', (button) => button.offsetParent !== null), 'no way to start again');

  await page.reload();
  await h.waitForWant(page, 'oneOf', 'LDE');
  assert.strictEqual(await readGameFile(page, 'TILTBLOX.SCR'), board, 'the board was not kept');
  await h.boardDuringPlay(page);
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
  await h.press(page, 'KeyS');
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
  await h.press(page, 'KeyL');
  assert.strictEqual(await h.waitForPicture(page, resumed.rgb, { rect: levelLine, timeout: 5000 }), 0,
    'the resumed game is not at level 3');
  assert.deepStrictEqual(errors, []);
  await context.close();
});

// Ways the browser's storage fails, each set up before the page loads: the page plays on, and
// a save says SAVE FAILED (never a game that waits for good).
const storageFaults = [
  { what: 'the storage refused', setup: () => {
    IDBFactory.prototype.open = () => { throw new DOMException('The storage is refused.', 'SecurityError'); };
  } },
  { what: 'no IndexedDB at all', setup: () => { delete window.indexedDB; Object.defineProperty(window, 'indexedDB', { value: undefined }); } },
  { what: 'a write that aborts (a quota)', setup: () => {
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...args) {
      const request = put.apply(this, args);
      this.transaction.abort();
      return request;
    };
  } },
  { what: 'a quota the writes exceed', quota: 1 },
  { what: 'a write that fails', setup: () => {
    IDBObjectStore.prototype.put = function () { throw new DOMException('The disk is full.', 'QuotaExceededError'); };
  } },
  { what: 'a database closed under the page', setup: () => {
    const open = IDBFactory.prototype.open;
    IDBFactory.prototype.open = function (...args) {
      const request = open.apply(this, args);
      request.addEventListener('success', () => setTimeout(() => request.result.close(), 0));
      return request;
    };
  } },
];

// Runs `work` for every item, `together` at a time; the outcome of each as Promise.allSettled
// gives it.
async function inGroups(items, together, work) {
  const outcomes = [];
  for (let i = 0; i < items.length; i += together)
    outcomes.push(...await Promise.allSettled(items.slice(i, i + together).map(work)));
  return outcomes;
}

test('whatever way the storage fails, the game plays on and a save says SAVE FAILED', async () => {
  const prompt = h.readPng(path.join(h.runSim('wait l\nwait space\n', ['--shot', 'end:p.png'],
    { 'TILTBLOX.SAV': earlier }), 'p.png'));
  // Two at a time where there are the cores (each plays its clock as fast as the machine
  // allows), else one.
  const together = h.smallMachine ? 1 : 2;
  const outcomes = await inGroups(storageFaults, together, async (fault) => {
    const { page, errors, context } = await h.openPage(env.browser);
    try {
      if (fault.setup) await page.evaluateOnNewDocument(fault.setup);
      if (fault.quota !== undefined) {
        const session = await page.createCDPSession();
        await session.send('Storage.overrideQuotaForOrigin', { origin: new URL(env.url).origin, quotaSize: fault.quota });
      }
      await page.goto(env.url + '?pixels&clock=64');
      // The earlier game in the page's files (which may last only as long as the page); another
      // game (after a quit) offers it.
      await h.seedSavedGame(page, earlier, { reload: false });
      // Q pressed over and over from the key that begins play until the quit question shows:
      // at this clock a level may be lost before a look at the page could tell it had begun,
      // and a Q held down from the start was at times never read. Blocks that squared up
      // meanwhile earn a place on the new board: then the initials are asked for first.
      await h.tap(page, 'Space');
      for (let tries = 0; tries < 400; tries++) {
        await h.tap(page, 'KeyQ');
        const asking = await page.waitForFunction(() => document.body.dataset.want === 'oneOf', { timeout: 250, polling: 10 })
          .then(() => true, () => false);
        if (asking) break;
      }
      const question = await page.evaluate(() => `${document.body.dataset.want} "${document.body.dataset.keys}"`);
      assert.strictEqual(question, 'oneOf "YN"', 'Q in play: no quit question');
      const asked = await h.readsSoFar(page);
      await h.tap(page, 'KeyY');
      await page.waitForFunction((a) => Number(document.body.dataset.reads || 0) > a &&
        ['typing', 'anyKey'].includes(document.body.dataset.want), { timeout: 20000, polling: 10 }, asked);
      if (await page.evaluate(() => document.body.dataset.want) === 'typing') await h.tap(page, 'Enter');
      await h.waitForWant(page, 'anyKey');
      await h.tap(page, 'Space');
      await h.waitForWant(page, 'oneOf', 'YN');
      await h.tap(page, 'KeyY');
      await h.playToNextLevelPrompt(page, prompt);
      // "SAVE FAILED" at text row 8, column 2 in yellow: its last four letters lie where the
      // seven of "SAVED!!" do not reach.
      await h.watchForColour(page, [64, 98, 32, 14], [0xff, 0xff, 0x55]);
      const before = await h.readsSoFar(page);
      await h.press(page, 'KeyS');
      await h.waitForWant(page, 'anyKey', undefined, 20000, before + 1);  // the prompt again
      assert.ok(await h.sawColour(page), `${fault.what}: no SAVE FAILED`);
      assert.deepStrictEqual(errors, [], fault.what);
    } catch (error) {
      error.message = `${fault.what}: ${error.message}`;
      throw error;
    } finally {
      await context.close();
    }
  });
  const failed = outcomes.filter((outcome) => outcome.status === 'rejected').map((outcome) => outcome.reason.message);
  assert.deepStrictEqual(failed, []);
});

test('a damaged record in the storage is passed over, and the files written next are kept', async () => {
  const keys = 'wait l\n+20 q\nwait y\nwait a\nwait b\nwait c\nwait enter\n';
  const board = fs.readFileSync(path.join(h.runSim(keys, [], { 'TILTBLOX.SAV': earlier }), 'TILTBLOX.SCR'), 'latin1');
  const { page, errors, context } = await h.openPage(env.browser);
  await page.goto(env.url + 'nothing-here');  // the site's storage, without the game running
  await page.evaluate((saved) => new Promise((resolve, reject) => {
    const request = indexedDB.open('/tiltblox', 21);
    request.onupgradeneeded = () => request.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp');
    request.onsuccess = () => {
      const db = request.result;
      const transaction = db.transaction(['FILE_DATA'], 'readwrite');
      const files = transaction.objectStore('FILE_DATA');
      // A saved game whose time is a number, and a board that holds no bytes at all.
      files.put({ timestamp: 5, mode: 33206, contents: Uint8Array.from(saved, (c) => c.charCodeAt(0)) }, '/tiltblox/TILTBLOX.SAV');
      files.put({ timestamp: new Date(), mode: 33206, contents: 'not bytes' }, '/tiltblox/TILTBLOX.SCR');
      transaction.oncomplete = () => { db.close(); resolve(); };
      transaction.onabort = () => reject(transaction.error);
    };
    request.onerror = () => reject(request.error);
  }), earlier);
  await page.goto(env.url);
  await h.enterInitials(page, 'abc');
  assert.strictEqual((await h.storedFiles(page))['TILTBLOX.SCR'], board, 'the board was not kept');
  assert.deepStrictEqual(errors.filter((e) => !/404/.test(e)), []);
  await context.close();
});

test('opened as a file, the page says how to serve it instead of loading for ever', async () => {
  const { page, context } = await h.openPage(env.browser);
  await page.goto('file://' + path.join(h.site, 'index.html'));
  const said = await page.waitForFunction(() => /scripts\/web --serve/.test(document.getElementById('loading').innerText),
    { timeout: 5000 }).then(() => true, () => false);
  assert.ok(said, `the page says "${await page.$eval('#loading', (e) => e.innerText)}"`);
  await context.close();
});
