// tabs.test.js - the page open in two and three tabs of one browser: one tab plays at a time,
// a second says so and offers to take over, and no tab undoes what another wrote.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./helpers');

const env = h.useBrowser();
const earlier = h.earlierGame;

async function notice(page, pattern) {
  try {
    await page.waitForFunction((source) => {
      const box = document.getElementById('notice');
      return box && getComputedStyle(box).display !== 'none' && new RegExp(source).test(box.innerText);
    }, { timeout: 10000 }, pattern.source);
  } catch (error) {
    const shown = await page.evaluate(() => (document.getElementById('notice') || { innerText: '(no notice)' }).innerText);
    throw new Error(`the page does not say ${pattern}; it says "${shown}"`);
  }
}

// The headless game's board after each of the entries in turn, each from the earlier game.
function boardsAfter(entries) {
  let board = null;
  return entries.map((letters) => {
    const keys = `wait l\n+20 q\nwait y\n${[...letters].map((l) => `wait ${l}\n`).join('')}wait enter\n`;
    const folder = h.runSim(keys, [], board ? { 'TILTBLOX.SAV': earlier, 'TILTBLOX.SCR': board } : { 'TILTBLOX.SAV': earlier });
    board = fs.readFileSync(path.join(folder, 'TILTBLOX.SCR'), 'latin1');
    return board;
  });
}

test('three tabs: each takes over in turn, and every entry made in one is on the board of the next', async () => {
  const [afterA, afterB, afterC] = boardsAfter(['aaa', 'bbb', 'ccc']);
  const context = await env.browser.createBrowserContext();
  const errors = [];
  async function tab() {
    const page = await context.newPage();
    page.on('pageerror', (error) => errors.push(String(error)));
    page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
    await page.setViewport({ width: 960, height: 720 });
    return page;
  }
  try {
    const a = await tab();
    await a.goto(env.url);
    await h.seedSavedGame(a, earlier);
    await h.enterInitials(a, 'aaa');
    assert.strictEqual((await h.storedFiles(a))['TILTBLOX.SCR'], afterA, 'the first entry is not stored');

    // A second tab: the game does not start there until the player takes over.
    const b = await tab();
    await b.goto(env.url);
    await notice(b, /already open in another tab/);
    assert.strictEqual(await b.evaluate(() => document.body.dataset.want), undefined, 'the second tab plays as well');
    await h.storeFiles(b, { 'TILTBLOX.SAV': earlier });  // another game saved to resume there
    await b.click('#noticeButton');
    await h.enterInitials(b, 'bbb');
    assert.strictEqual((await h.storedFiles(b))['TILTBLOX.SCR'], afterB, 'the second entry did not join the first');

    // The first tab has stopped: its keys do nothing and it writes nothing.
    await a.bringToFront();
    await notice(a, /played in another tab now/);
    const readsBefore = await h.readsSoFar(a);
    await h.press(a, 'Space');
    await h.press(a, 'KeyN');
    assert.strictEqual(await h.readsSoFar(a), readsBefore, 'the stopped tab still plays');

    const c = await tab();
    await c.goto(env.url);
    await notice(c, /already open in another tab/);
    await h.storeFiles(c, { 'TILTBLOX.SAV': earlier });
    await c.click('#noticeButton');
    await h.enterInitials(c, 'ccc');
    await b.bringToFront();
    await notice(b, /played in another tab now/);
    const stored = await h.storedFiles(c);
    assert.strictEqual(stored['TILTBLOX.SCR'], afterC, 'an entry was lost');

    // The stopped tab offers to play again: it takes over after a reload.
    await a.bringToFront();
    await Promise.all([a.waitForNavigation(), a.click('#noticeButton')]);
    await a.waitForFunction(() => document.body.dataset.want !== undefined, { timeout: 10000 });  // it plays
    await c.bringToFront();
    await notice(c, /played in another tab now/);
    assert.strictEqual((await h.storedFiles(a))['TILTBLOX.SCR'], afterC, 'taking over changed the board');
    assert.deepStrictEqual(errors, []);
  } finally {
    await context.close();
  }
});
