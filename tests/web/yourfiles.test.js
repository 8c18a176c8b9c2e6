// yourfiles.test.js - the player's files panel: a board and a saved game from the desktop game
// put in through it are the page's from then on, they download as stored, and a file the game
// would not read is refused with its line, nothing stored changed.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const h = require('./helpers');

const env = h.useBrowser();

// Puts a file in through the panel's chooser, as a player picks one from the desktop.
async function choose(page, name, text) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tiltblox-webfiles-'));
  fs.writeFileSync(path.join(folder, name), text, 'latin1');
  await page.click('#files');
  const chooser = await page.$('#putFile');
  assert.ok(chooser, 'the page has no way to put a file in');
  await chooser.uploadFile(path.join(folder, name));
}

async function reloaded(page) {
  return page.evaluate(() => performance.getEntriesByType('navigation')[0].type === 'reload');
}

test('a board and a saved game from the desktop game put in show as the headless game shows them, and download as stored', async () => {
  const played = h.runSim('wait l\n+20 q\nwait y\nwait a\nwait b\nwait c\nwait enter\n', [], { 'TILTBLOX.SAV': h.earlierGame });
  const board = fs.readFileSync(path.join(played, 'TILTBLOX.SCR'), 'latin1');
  const shown = h.readPng(path.join(h.runSim('wait d\nwait space\n+20 c\n', ['--shot', 'end:c.png'],
    { 'TILTBLOX.SCR': board, 'TILTBLOX.SAV': h.earlierGame }), 'c.png'));

  const { page, errors, context } = await h.openPage(env.browser);
  await page.goto(env.url + '?pixels');
  await h.waitForWant(page, 'anyKey');
  for (const [name, text] of [['tiltblox.sav', h.earlierGame], ['TILTBLOX.SCR', board]]) {
    // The page starts again with it.
    const navigated = page.waitForNavigation({ timeout: 10000 }).then(() => true, () => false);
    await choose(page, name, text);
    if (!await navigated) assert.fail(`${name} was not taken: "${await page.evaluate(() => document.body.dataset.filesSaid)}"`);
    await page.waitForFunction(() => document.body.dataset.want, { timeout: 10000 });
  }
  const stored = await h.storedFiles(page);
  assert.strictEqual(stored['TILTBLOX.SCR'], board, 'the board stored differs from the file put in');
  assert.strictEqual(stored['TILTBLOX.SAV'], h.earlierGame, 'the saved game stored differs from the file put in');

  // Downloaded: the same bytes as stored.
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'tiltblox-webfiles-down-'));
  const session = await env.browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, eventsEnabled: true,
    browserContextId: context.id });
  await page.click('#files');
  for (const [button, name] of [['#downloadSaved', 'TILTBLOX.SAV'], ['#downloadBoard', 'TILTBLOX.SCR']]) {
    const finished = new Promise((resolve) => session.on('Browser.downloadProgress', (progress) => {
      if (progress.state === 'completed' || progress.state === 'canceled') resolve(progress.state);
    }));
    await page.click(button);
    assert.strictEqual(await finished, 'completed', `${name} did not download`);
    assert.strictEqual(fs.readFileSync(path.join(downloads, name), 'latin1'), stored[name], `${name} downloaded differs`);
  }
  await page.click('#filesDone');

  // The board the game shows, as the headless game shows it with the same files (the saved
  // game offered on the title).
  await h.waitForWant(page, 'oneOf', 'LDE');
  await h.boardDuringPlay(page);
  assert.strictEqual(await h.waitForPicture(page, shown.rgb, { timeout: 3000 }), 0, 'the board shown differs');
  assert.deepStrictEqual(errors, []);
  await session.detach();
  await context.close();
});

test('a file the game would not read is refused with its line, and nothing stored changes', async () => {
  const { page, errors, context } = await h.openPage(env.browser);
  await page.goto(env.url);
  await h.waitForWant(page, 'anyKey');
  const board = fs.readFileSync(path.join(h.runSim('wait l\n+20 q\nwait y\nwait a\nwait b\nwait c\nwait enter\n', [],
    { 'TILTBLOX.SAV': h.earlierGame }), 'TILTBLOX.SCR'), 'latin1');
  await h.storeFiles(page, { 'TILTBLOX.SAV': h.earlierGame, 'TILTBLOX.SCR': board });
  await page.reload();
  await h.waitForWant(page, 'oneOf', 'LDE');
  const before = h.gameFilesOf(await h.storedFiles(page));

  const cases = [
    ['TILTBLOX.SAV', ' 1 \r\n 5000 \r\n', /TILTBLOX\.SAV was not put in: .+\./, 'a saved game cut short'],
    ['TILTBLOX.SAV', ' 1 \r\n -5000 \r\n 0 \r\n', /not put in/, 'a negative score'],
    ['TILTBLOX.SCR', 'these are not the scores\r\n', /TILTBLOX\.SCR was not put in: .+\./, 'text that is no board'],
    ['TILTBLOX.SCR', '', /not put in/, 'an empty board'],
    ['notes.txt', 'hello', /notes\.txt was not put in: .+\./, 'a file the game does not keep'],
    ['tiltblox.scr', 'these are not the scores\r\n', /tiltblox\.scr was not put in: .+\./, 'a damaged board dropped', 'drop'],
  ];
  for (const [index, [name, text, line, what, how]] of cases.entries()) {
    if (how === 'drop') await h.dropFile(page, name, text);
    else await choose(page, name, text);
    await page.waitForFunction((n) => Number(document.body.dataset.filesRefused || 0) === n, { timeout: 5000 }, index + 1)
      .catch(async () => assert.fail(`${what} was not refused: "${await page.evaluate(() => document.body.dataset.filesSaid)}"`));
    assert.match(await page.$eval('#filesSaid', (said) => said.textContent), line, what);
    assert.ok(await page.$eval('#filesSaid', (said) => said.offsetParent !== null), `${what}: the line is not shown`);
    await page.click('#filesDone');
  }
  assert.strictEqual(await reloaded(page), true);  // the reload above, and none after it
  assert.deepStrictEqual(h.gameFilesOf(await h.storedFiles(page)), before, 'a refused file changed what is stored');
  // And the game plays on at its prompt.
  await h.press(page, 'KeyD');
  await h.waitForWant(page, 'anyKey');
  assert.deepStrictEqual(errors, []);
  await context.close();
});
