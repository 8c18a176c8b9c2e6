// engines.test.js - the page in each browser engine named in TILTBLOX_ENGINES (chromium,
// firefox, webkit; all three by default): the title and the game screen as the headless game
// shows them, keys, a save that survives a reload, and two tabs.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./helpers');
const { startEngine } = require('./engines');

const engines = (process.env.TILTBLOX_ENGINES || 'chromium,firefox,webkit').split(',').filter(Boolean);
const earlier = h.earlierGame;

// Polls `fn` in the tab until it gives a true value; fails with `what` and the last value.
// The time allowed is longer on a small machine, as for the other browser tests.
async function waitIn(tab, what, fn, args = [], timeout = 20000) {
  const end = Date.now() + timeout * h.patience;
  let last;
  for (;;) {
    last = await tab.evaluate(fn, ...args).catch((error) => `(${error.message})`);
    if (last === true) return;
    if (Date.now() > end) throw new Error(`${what}; the page: ${JSON.stringify(last)}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

function wantIs(want, keys, after = -1) {
  return (w, k, a) => (document.body.dataset.want === w && (k === null || document.body.dataset.keys === k) &&
    Number(document.body.dataset.reads || 0) > a) || `${document.body.dataset.want} "${document.body.dataset.keys}"`;
}

async function waitForWant(tab, want, keys = null, after = -1, timeout = 20000) {
  await waitIn(tab, `waited for the game to read ${want} ${keys === null ? '' : `"${keys}"`}`, wantIs(), [want, keys, after], timeout);
}

const reads = (tab) => tab.evaluate(() => Number(document.body.dataset.reads || 0));

// The canvas (at its own 640 x 350 pixels) shows exactly `rgb` within `rect`, or the number of
// pixels that differ.
function pictureIs(expected, rect, comparison) {
  const canvas = document.getElementById('screen');
  if (canvas.width !== 640 || canvas.height !== 350) return 'no canvas yet';
  const bytes = Uint8Array.from(atob(expected), (c) => c.charCodeAt(0));
  const differ = (0, eval)(comparison)(canvas.getContext('2d'), bytes, rect);
  return differ === 0 || `${differ} pixels differ`;
}

async function waitForPicture(tab, what, png, rect = [0, 0, 640, 350], timeout = 5000) {
  await waitIn(tab, what, pictureIs, [png.rgb.toString('base64'), rect, h.comparison], timeout);
}

function storeSaved(text) {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open('/tiltblox', 21);
    request.onupgradeneeded = () => request.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp');
    request.onerror = () => reject(String(request.error));
    request.onsuccess = () => {
      const db = request.result;
      const transaction = db.transaction(['FILE_DATA'], 'readwrite');
      transaction.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 33206,
        contents: Uint8Array.from(text, (c) => c.charCodeAt(0)) }, '/tiltblox/TILTBLOX.SAV');
      transaction.oncomplete = () => { db.close(); resolve(true); };
      transaction.onabort = () => reject(String(transaction.error));
    };
  });
}

function noticeSays(source) {
  const box = document.getElementById('notice');
  return (getComputedStyle(box).display !== 'none' && new RegExp(source).test(box.innerText)) || box.innerText;
}

for (const name of engines) {
  const env = {};
  before(async () => {
    env.engine = await startEngine(name);
  });
  after(async () => {
    if (env.engine) await env.engine.close();
  });
  // Each test on a site of its own (another port: another origin with a storage of its own).
  // Runs `body` with a site of its own, closed again whatever happens; `options` as serve()'s.
  const onSite = async (body, options) => {
    const served = await h.serve(undefined, 0, options);
    try {
      await body(served.url);
    } finally {
      served.server.close();
    }
  };

  test(`${name}: the title and the game screen as the headless game shows them, and keys`, async () => {
    const folder = h.runSim('', ['--shot', '9:title.png', '--shot', 'end:game.png']);
    const title = h.readPng(path.join(folder, 'title.png'));
    const game = h.readPng(path.join(folder, 'game.png'));
    // The title stands a second, which a look over the driver can miss on a loaded machine:
    // every picture the page puts on its canvas is compared with it, from the first.
    await onSite(async (url) => {
    const tab = await env.engine.newTab();
    await tab.goto(url + '?pixels');
    await waitForWant(tab, 'anyKey');
    await waitIn(tab, 'title pixels differ', () => window.tbTitleDiffering === 0 ||
      `at best ${window.tbTitleDiffering} pixels differ`, [], 3000);
    await waitForPicture(tab, 'game screen pixels differ', game);
    await tab.press('Space');
    await waitForWant(tab, 'play');
    await tab.press('KeyQ');
    await waitForWant(tab, 'oneOf', 'YN');
    await tab.close();
    }, { firstScript: h.pictureWatchScript(title.rgb, 'tbTitleDiffering') });
  });

  test(`${name}: the board the game wrote survives a reload`, async () => {
    const keys = 'wait l\n+20 q\nwait y\nwait a\nwait b\nwait c\nwait enter\n';
    const board = fs.readFileSync(path.join(h.runSim(keys, [], { 'TILTBLOX.SAV': earlier }), 'TILTBLOX.SCR'), 'latin1');
    const readBoard = () => Array.from(FS.readFile('/tiltblox/TILTBLOX.SCR'), (c) => String.fromCharCode(c)).join('');
    await onSite(async (url) => {
    const tab = await env.engine.newTab();
    await tab.goto(url);
    await waitForWant(tab, 'anyKey');
    await tab.evaluate(storeSaved, earlier);
    await tab.reload();
    await waitForWant(tab, 'oneOf', 'LDE');
    await tab.press('KeyL');
    await waitForWant(tab, 'play');
    await tab.press('KeyQ');
    await waitForWant(tab, 'oneOf', 'YN');
    await tab.press('KeyY');
    await waitForWant(tab, 'typing');
    // The third initial ends the entry: the board.
    for (const key of ['KeyA', 'KeyB', 'KeyC']) {
      const before = await reads(tab);
      await tab.press(key);
      await waitForWant(tab, key === 'KeyC' ? 'anyKey' : 'typing', null, before);
    }
    await tab.reload();
    await waitForWant(tab, 'oneOf', 'LDE');  // the saved game is still offered
    assert.strictEqual(await tab.evaluate(readBoard), board, 'the board was not kept');
    await tab.close();
    });
  });

  test(`${name}: a second tab says the game is open and takes over; the first then stops`, async () => {
    await onSite(async (url) => {
    const first = await env.engine.newTab();
    await first.goto(url);
    await waitForWant(first, 'anyKey');
    const second = await env.engine.newTab();
    await second.goto(url);
    await waitIn(second, 'no notice of the other tab', noticeSays, ['already open in another tab']);
    assert.strictEqual(await second.evaluate(() => document.body.dataset.want === undefined), true, 'both tabs play');
    await second.click('#noticeButton');
    await waitForWant(second, 'anyKey');
    await second.press('Space');
    await waitForWant(second, 'play');
    await first.front();
    await waitIn(first, 'the first tab does not say it stopped', noticeSays, ['played in another tab now']);
    await second.close();
    await first.close();
    });
  });
}
