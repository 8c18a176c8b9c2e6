// recordings.test.js - every run in the browser is recorded in the page's storage: a game
// played here replays on the headless runner with the same pages and files, a recording made
// by the headless runner is watched here with the same pages, and a file that is not a
// recording, dropped on the page, gets its line and nothing else.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const h = require('./helpers');

const env = h.useBrowser();
const sim = process.env.TILTBLOX_SIM || path.join(__dirname, '..', '..', 'build', 'tiltblox-sim');

// The recordings the page keeps, oldest first: name and bytes (as a latin1 string).
async function keptRecordings(page) {
  const files = await h.storedFiles(page);
  return Object.keys(files).filter((key) => key.startsWith('/tiltblox-replays/')).sort()
    .map((key) => ({ name: key.slice('/tiltblox-replays/'.length), bytes: files[key] }));
}

// This run's recording as it stands in the page's memory now.
async function recordingSoFar(page) {
  return page.evaluate(() => {
    const size = Module._tb_recording_size();
    const at = Module._tb_recording_data();
    return String.fromCharCode(...Module.HEAPU8.subarray(at, at + size));
  });
}

// The headless runner replays a recording in a folder of its own: its output, status and files.
function replay(bytes, args = []) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tiltblox-webrec-'));
  for (const name of ['TILTBLOX.OV0', 'TILTBLOX.OV1']) fs.copyFileSync(path.join(h.site, '..', 'native', name), path.join(folder, name));
  fs.writeFileSync(path.join(folder, 'r.tbr'), bytes, 'latin1');
  const run = spawnSync(sim, ['--replay', 'r.tbr', ...args], { cwd: folder, encoding: 'latin1' });
  return { folder, status: run.status, out: run.stdout + run.stderr };
}


test('a game played in the browser is recorded and replays headless with the same pages and files', async () => {
  const { page, errors, context } = await h.openPage(env.browser);
  await page.goto(env.url + '?pixels');
  await h.seedSavedGame(page, h.earlierGame);
  await h.enterInitials(page, 'abc');  // the board with the new entry
  // The run up to here, replayed headless, ends on the page the browser shows now.
  const soFar = await recordingSoFar(page);
  const cut = replay(soFar, ['--shot', 'end:board.png']);
  assert.strictEqual(cut.status, 3, `a recording cut at the board: ${cut.out}`);
  const board = h.readPng(path.join(cut.folder, 'board.png'));
  assert.strictEqual(await h.waitForPicture(page, board.rgb, { timeout: 3000 }), 0, 'the replayed board differs from the one shown');
  await h.press(page, 'Space');
  await h.waitForWant(page, 'oneOf', 'YN');  // another game?
  await h.press(page, 'KeyN');
  await page.waitForFunction(() => document.body.dataset.ended === '0', { timeout: 10000 });

  // Kept in the storage once the run has ended (the page says so).
  await page.waitForFunction(() => document.body.dataset.recordingKept === 'whole', { timeout: 5000 });
  // This run's: the page before the saved game was put in may have kept its own run too.
  const kept = (await keptRecordings(page)).filter((recording) => recording.bytes.startsWith(soFar));
  assert.strictEqual(kept.length, 1, 'one run, one recording');
  const whole = replay(kept[0].bytes);
  assert.strictEqual(whole.status, 0, whole.out);
  assert.match(whole.out, /verdict=ok/);
  const stored = await h.storedFiles(page);
  assert.strictEqual(fs.readFileSync(path.join(whole.folder, 'TILTBLOX.SCR'), 'latin1'), stored['TILTBLOX.SCR'],
    'the replay wrote another board');
  // The new entry leads to the game that earned it.
  assert.match(stored['TILTBLOX.RPL'] || '', new RegExp(`^entry [0-9a-f]+ ${kept[0].name.replace('.', '\\.')}$`, 'm'));

  // The panel lists it with what it earned; it downloads as kept, and is watched.
  const name = kept[0].name;
  await page.reload();
  await page.waitForFunction(() => (document.body.dataset.want || 'none') !== 'none', { timeout: 10000 });
  await page.click('#replays');
  await page.waitForFunction(() => document.body.dataset.replaysListed, { timeout: 5000 });
  const rows = await page.$$eval('#replaysList tr', (all) => all.map((row) => ({ name: row.dataset.name,
    cells: Array.from(row.cells, (cell) => cell.textContent) })));
  const row = rows.find((each) => each.name === name);
  assert.ok(row, `the recording is not listed: ${JSON.stringify(rows)}`);
  const [, score, level, initials, length, entry] = row.cells;
  assert.strictEqual(initials, 'abc');  // as typed
  assert.strictEqual(`score=${score} level=${level}`, whole.out.match(/score=\S+ level=\S+/)[0]);
  assert.match(length, /^0:[0-5][0-9]$/);
  assert.strictEqual(entry, `board: abc ${score} ${level}`);

  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'tiltblox-webrec-down-'));
  const session = await env.browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, eventsEnabled: true,
    browserContextId: context.id });
  const finished = new Promise((resolve) => session.on('Browser.downloadProgress', (progress) => {
    if (progress.state === 'completed' || progress.state === 'canceled') resolve(progress.state);
  }));
  await page.evaluate((name) => Array.from(document.querySelectorAll('#replaysList tr'))
    .find((tr) => tr.dataset.name === name).querySelectorAll('button')[1].click(), name);
  assert.strictEqual(await finished, 'completed');
  assert.strictEqual(fs.readFileSync(path.join(downloads, name), 'latin1'), kept[0].bytes, 'the download differs');

  await page.evaluate((name) => Array.from(document.querySelectorAll('#replaysList tr'))
    .find((tr) => tr.dataset.name === name).querySelectorAll('button')[0].click(), name);
  await page.waitForFunction(() => document.body.dataset.watching === '1' && document.body.dataset.want, { timeout: 10000 });
  assert.strictEqual(await h.waitForPicture(page, board.rgb, { timeout: 15000 }), 0, 'the watched board differs');
  await page.waitForFunction(() => document.body.dataset.watched, { timeout: 10000 });
  assert.strictEqual(await page.evaluate(() => document.body.dataset.watched), 'ok');
  assert.deepStrictEqual(errors, []);
  await context.close();
});

// A new page with the recording's bytes dropped on it, once it is being watched.
async function watchDropped(bytes) {
  const opened = await h.openPage(env.browser);
  await opened.page.goto(env.url + '?pixels');
  await h.waitForWant(opened.page, 'anyKey');
  await h.dropFile(opened.page, 'r.tbr', bytes);
  await opened.page.waitForFunction(() => document.body.dataset.watching === '1' && document.body.dataset.want,
    { timeout: 10000 });
  return opened;
}

test('a recording made headless is watched in the browser with the same pages; the viewer pauses', async () => {
  const keys = 'wait l\n+20 q\nwait y\nwait a\nwait b\nwait c\nwait enter\n';
  const made = h.runSim(keys, ['--record', 'r.tbr', '--shot', 'end:board.png'], { 'TILTBLOX.SAV': h.earlierGame });
  const bytes = fs.readFileSync(path.join(made, 'r.tbr'), 'latin1');
  const board = h.readPng(path.join(made, 'board.png'));

  const { page, errors, context } = await watchDropped(bytes);
  await h.press(page, 'Space');
  await page.waitForFunction(() => document.body.dataset.viewer === 'paused', { timeout: 3000 });
  assert.strictEqual(await page.$eval('#viewer', (box) => box.textContent), 'PAUSED: SPACE GOES ON');
  await h.press(page, 'Space');
  await page.waitForFunction(() => document.body.dataset.viewer === '1', { timeout: 3000 });
  assert.strictEqual(await page.$eval('#viewer', (box) => box.style.display), 'none', 'an indicator at normal speed');
  await h.press(page, 'ArrowRight');
  await page.waitForFunction(() => document.body.dataset.viewer === '4', { timeout: 3000 });
  assert.strictEqual(await h.waitForPicture(page, board.rgb, { timeout: 8000 }), 0, 'the watched board differs');
  await page.waitForFunction(() => document.body.dataset.watched, { timeout: 10000 });
  assert.strictEqual(await page.evaluate(() => document.body.dataset.watched), 'ok');
  // Watching wrote nothing into the player's storage.
  assert.deepStrictEqual(Object.keys(h.gameFilesOf(await h.storedFiles(page))), []);
  // The left arrow watches it again from the start; Escape ends watching and the game plays.
  await h.press(page, 'ArrowLeft');
  await page.waitForFunction(() => document.body.dataset.watching === '1' && document.body.dataset.want &&
    !document.body.dataset.watched, { timeout: 10000 });
  await h.press(page, 'Escape');
  await page.waitForFunction(() => !document.body.dataset.watching && document.body.dataset.want === 'anyKey', { timeout: 10000 });
  assert.deepStrictEqual(errors, []);
  await context.close();
});

// A game with catches, watched sixteen times as fast: the watch runs to the recorded end of
// the game. (A catch polls the keys thousands of times between two answers, and each poll
// once gave the browser its turn.)
test('a longer recording watched sixteen times as fast runs to its end', async () => {
  const keys = '38 space\n60 right\n90 right\n1400 q\n1430 y\n1500 enter\n1530 n\n';
  const made = h.runSim(keys, ['--record', 'r.tbr']);
  const bytes = fs.readFileSync(path.join(made, 'r.tbr'), 'latin1');

  const { page, errors, context } = await watchDropped(bytes);
  await h.press(page, 'ArrowRight');
  await page.waitForFunction(() => document.body.dataset.viewer === '4', { timeout: 3000 });
  await h.press(page, 'ArrowRight');
  await page.waitForFunction(() => document.body.dataset.viewer === '16', { timeout: 3000 });
  // The game lasts 84 s; sixteen times as fast, about five.
  const ended = await page.waitForFunction(() => document.body.dataset.watched, { timeout: 30000 }).then(() => true, () => false);
  assert.ok(ended, `the watch stood still, 30 s after sixteen times as fast was asked for: ${
    await page.evaluate(() => JSON.stringify(document.body.dataset))}`);
  assert.strictEqual(await page.evaluate(() => document.body.dataset.watched), 'ok');
  assert.deepStrictEqual(errors, []);
  await context.close();
});

test('a damaged or hostile file dropped on the page gets its line and nothing else', async () => {
  const made = h.runSim('wait l\n+20 q\n', ['--record', 'r.tbr'], { 'TILTBLOX.SAV': h.earlierGame });
  const good = fs.readFileSync(path.join(made, 'r.tbr'), 'latin1');
  const cases = [
    ['a picture', '\x89PNG\r\n\x1a\n' + 'x'.repeat(40), /not a recording/],
    ['an empty file', '', /not a recording/],
    ['a later version', good.slice(0, 8) + '\x09' + good.slice(9), /not a recording/],
    ['notes without end', good.slice(0, 9) + '\xff'.repeat(64), /not a recording/],
  ];
  const { page, errors, context } = await h.openPage(env.browser);
  await page.goto(env.url + '?pixels');
  await h.waitForWant(page, 'anyKey');
  for (const [what, bytes, line] of cases) {
    await page.evaluate(() => { delete document.body.dataset.replaysSaid; });
    await h.dropFile(page, 'x.tbr', bytes);
    await page.waitForFunction(() => document.body.dataset.replaysSaid, { timeout: 3000 });
    const said = await page.evaluate(() => document.body.dataset.replaysSaid);
    assert.match(said, line, what);
    assert.match(said, /^x\.tbr /, what);
    assert.strictEqual(await page.evaluate(() => document.body.dataset.watching), undefined, `${what} is watched`);
  }
  assert.strictEqual(await page.evaluate(() => document.body.dataset.want), 'anyKey', 'the game was disturbed');
  assert.deepStrictEqual(errors, []);
  await context.close();
});

test('beyond 100 recordings the oldest go first, never one the board leads to', async () => {
  const made = h.runSim('wait l\n+20 q\n', ['--record', 'r.tbr'], { 'TILTBLOX.SAV': h.earlierGame });
  const bytes = fs.readFileSync(path.join(made, 'r.tbr'), 'latin1');
  const { page, errors, context } = await h.openPage(env.browser);
  // The storage is filled from a page of the site that does not play: a game's page keeps its
  // own recording as it goes (and as it is left), pruning by the board it read at its start.
  await page.goto(env.url + 'nothing-here');
  const old = {};
  for (let n = 0; n < 101; n++) old[`2020${String(1000 + n)}-000000-1.tbr`] = bytes;  // 20201000 ... 20201100
  await h.storeFiles(page, old, '/tiltblox-replays');  // recordings, as the page keeps them
  // The oldest earned the board's first entry.
  await h.storeFiles(page, { 'TILTBLOX.RPL': `entry ${Buffer.from('a board line').toString('hex')} 20201000-000000-1.tbr\n` });
  await page.goto(env.url + '?pixels');
  await h.waitForWant(page, 'anyKey');
  // Opening the panel keeps this run's recording: 102 then, 100 stay.
  await page.click('#replays');
  await page.waitForFunction(() => document.body.dataset.recordingsKept, { timeout: 5000 });
  const names = (await keptRecordings(page)).map((each) => each.name);
  assert.strictEqual(names.length, 100);
  assert.ok(names.includes('20201000-000000-1.tbr'), 'the recording the board leads to went');
  assert.ok(!names.includes('20201001-000000-1.tbr'), 'the oldest free recording stayed');
  assert.ok(!names.includes('20201002-000000-1.tbr'), 'the second oldest free recording stayed');
  assert.ok(names.includes('20201003-000000-1.tbr'), 'a newer recording went');
  assert.deepStrictEqual(errors.filter((e) => !/404/.test(e)), []);  // nothing-here is not found
  await context.close();
});

test('a tab closed in the middle of a game leaves its recording, kept as it grew, readable up to then', async () => {
  const { page, errors, context } = await h.openPage(env.browser);
  await page.goto(env.url + '?pixels');
  await h.seedSavedGame(page, h.earlierGame);
  await h.quitToInitials(page);
  // A letter typed writes no file: the recording with it is kept all the same, soon after.
  const reads = await h.readsSoFar(page);
  await h.press(page, 'KeyA');
  await h.waitForWant(page, 'typing', undefined, 5000, reads);
  const soFar = await recordingSoFar(page);
  const keptBefore = await page.evaluate(() => Number(document.body.dataset.recordingsKept || 0));
  // Kept every two seconds while it grows: on a loaded machine the storage may take a while.
  await page.waitForFunction((before) => Number(document.body.dataset.recordingsKept || 0) > before, { timeout: 20000 }, keptBefore);
  const name = await page.evaluate(() => {
    let end = Module._tb_recording_name();
    const start = end;
    while (Module.HEAPU8[end]) end++;
    return new TextDecoder().decode(Module.HEAPU8.subarray(start, end));
  });
  await page.close({ runBeforeUnload: true });
  const next = await context.newPage();
  await next.goto(env.url + '?pixels');
  await next.waitForFunction(() => (document.body.dataset.want || 'none') !== 'none', { timeout: 10000 });
  const kept = (await keptRecordings(next)).find((each) => each.name === name);
  assert.ok(kept, `the closed tab's recording ${name} was not kept`);
  assert.ok(kept.bytes.startsWith(soFar), 'the kept recording is not the one the tab made');
  const cut = replay(kept.bytes);
  assert.strictEqual(cut.status, 3, `a recording cut where the tab closed: ${cut.out}`);
  assert.deepStrictEqual(errors, []);
  await context.close();
});
