// helpers.js - what the browser tests share: the built page served on 127.0.0.1, the system's
// Chromium, the headless game's pictures of the same key script, and canvas read-back.
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { execFileSync } = require('node:child_process');
const { before, after } = require('node:test');
const puppeteer = require('puppeteer-core');
const { press, smallMachine, patience } = require('./engines');

const root = path.resolve(__dirname, '..', '..');
const webBuild = process.env.WEB_BUILD_DIR || path.join(root, 'build-web');
const site = path.join(webBuild, 'site');
const pictures = path.join(webBuild, 'native');
const sim = process.env.TILTBLOX_SIM || path.join(root, 'build', 'tiltblox-sim');
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json', '.png': 'image/png' };

// The site folder (or another copy of it) as a static host serves it, on `port` (any free
// one unless given). `firstScript`, when given, is run first of all in the page: the page
// served carries it at the top of its head, so that it runs in any browser before the game
// starts (a browser driven over W3C WebDriver has no other way to run a script that early).
function serve(folder = site, port = 0, { firstScript } = {}) {
  return new Promise((resolve) => {
    const server = http.createServer((request, response) => {
      const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
      const file = path.join(folder, name === '/' ? 'index.html' : name);
      if (!file.startsWith(folder) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
        // A page of its own all the same, so that a test can reach the site's storage there.
        response.writeHead(404, { 'Content-Type': 'text/html' });
        response.end('<!DOCTYPE html><title>not found</title>');
        return;
      }
      response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
      if (firstScript && file === path.join(folder, 'index.html')) {
        response.end(fs.readFileSync(file, 'utf8').replace('<head>', () => `<head>\n<script>${firstScript}</script>`));
        return;
      }
      fs.createReadStream(file).pipe(response);
    });
    server.listen(port, '127.0.0.1', () => resolve({ server, url: `http://127.0.0.1:${server.address().port}/`,
      port: server.address().port }));
  });
}

async function launch() {
  return puppeteer.launch({
    executablePath: chromium,
    headless: 'new',
    args: ['--no-sandbox', '--headless=new', '--autoplay-policy=no-user-gesture-required', '--mute-audio'],
  });
}

// A page of its own (own storage) with every console error and page error collected.
async function openPage(browser, options = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.setViewport(options.viewport || { width: 960, height: 720 });
  page.setDefaultTimeout(30000 * patience);
  page.setDefaultNavigationTimeout(30000 * patience);
  return { context, page, errors };
}

// A key tapped in the page, its down and up in one go, so that the game always reads them
// together. Sent through the browser's input (press), the up comes as a task of its own, and
// on a loaded machine it has come later than the half second after which the game repeats a
// held key: the repeat then moved the catcher on, or answered the next question. Tests whose
// subject is not the keyboard tap so; the browser's own key path is tested with press.
async function tap(page, code) {
  await page.evaluate((code) => {
    const key = /^Key[A-Z]$/.test(code) ? code.slice(3).toLowerCase() : code === 'Space' ? ' ' : code;
    const target = document.activeElement || document.body;
    for (const type of ['keydown', 'keyup'])
      target.dispatchEvent(new KeyboardEvent(type, { code, key, bubbles: true, cancelable: true }));
  }, code);
}

// How many times what the game reads has changed so far; with `after`, waitForWant waits for
// a read that came later than that (the same prompt again after a key was handled).
async function readsSoFar(page) {
  return page.evaluate(() => Number(document.body.dataset.reads || 0));
}

async function waitForWant(page, want, keys, timeout = 20000, after = -1) {
  timeout *= patience;
  try {
    await page.waitForFunction((w, k, a) => document.body.dataset.want === w &&
      (k === undefined || document.body.dataset.keys === k) && Number(document.body.dataset.reads || 0) > a,
    { timeout, polling: 10 }, want, keys, after);
  } catch (error) {
    const now = await page.evaluate(() => `${document.body.dataset.want} "${document.body.dataset.keys}"`);
    throw new Error(`waited for the game to read ${want}${keys === undefined ? '' : ` "${keys}"`}; it reads ${now}`);
  }
}

// ---------------------------------------------------------------- the headless game

// Runs the headless game in a fresh folder with the page's own pictures; returns the folder.
function runSim(keys, args, files = {}) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tiltblox-web-'));
  for (const name of ['TILTBLOX.OV0', 'TILTBLOX.OV1']) fs.copyFileSync(path.join(pictures, name), path.join(folder, name));
  for (const [name, content] of Object.entries(files)) fs.writeFileSync(path.join(folder, name), content, 'latin1');
  fs.writeFileSync(path.join(folder, 'keys.txt'), keys);
  execFileSync(sim, ['--keys', 'keys.txt', ...args], { cwd: folder, stdio: 'pipe' });
  return folder;
}

// An 8-bit palette PNG as the headless game writes it: the RGB of every pixel.
function readPng(file) {
  const data = fs.readFileSync(file);
  let offset = 8;
  let width = 0, height = 0, palette = null;
  const compressed = [];
  while (offset < data.length) {
    const length = data.readUInt32BE(offset);
    const type = data.toString('latin1', offset + 4, offset + 8);
    const body = data.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 3) throw new Error('not an 8-bit palette PNG');
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'IDAT') {
      compressed.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(compressed));
  const indexes = Buffer.alloc(width * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (width + 1)];
    for (let x = 0; x < width; x++) {
      const at = y * (width + 1) + 1 + x;
      const left = x > 0 ? indexes[y * width + x - 1] : 0;
      const up = y > 0 ? indexes[(y - 1) * width + x] : 0;
      const upLeft = x > 0 && y > 0 ? indexes[(y - 1) * width + x - 1] : 0;
      let value = raw[at];
      if (filter === 1) value += left;
      else if (filter === 2) value += up;
      else if (filter === 3) value += (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
        value += pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      indexes[y * width + x] = value & 0xff;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; i++) palette.copy(rgb, i * 3, indexes[i] * 3, indexes[i] * 3 + 3);
  return { width, height, rgb };
}

// ---------------------------------------------------------------- the canvas

// In the page: how many pixels of a 640 x 350 canvas's 2D `context` within `rect` ([x, y,
// width, height]) differ from `bytes` (a whole picture's RGB bytes, as readPng gives them).
// The functions run in the page get it as source (`comparison`) and make it again there.
function differingPixels(context, bytes, rect) {
  const [x0, y0, w, h] = rect;
  const pixels = context.getImageData(x0, y0, w, h).data;
  let differ = 0;
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) {
      const i = (y * w + x) * 4, j = ((y0 + y) * 640 + x0 + x) * 3;
      if (pixels[i] !== bytes[j] || pixels[i + 1] !== bytes[j + 1] || pixels[i + 2] !== bytes[j + 2]) differ++;
    }
  return differ;
}
const comparison = `(${differingPixels})`;
const wholePicture = [0, 0, 640, 350];

// In the page: from now on every picture put on the game's canvas is compared within `rect`
// with `expected` (base64 of the RGB bytes); window[name] keeps the fewest pixels by which any
// differed (Infinity: none put yet). A picture shown too briefly for any look at the canvas is
// seen so.
function watchPictures(expected, rect, name, comparison) {
  const differing = (0, eval)(comparison);
  const bytes = Uint8Array.from(atob(expected), (c) => c.charCodeAt(0));
  const put = CanvasRenderingContext2D.prototype.putImageData;
  window[name] = Infinity;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    put.apply(this, args);
    if (this.canvas.id !== 'screen' || this.canvas.width !== 640 || this.canvas.height !== 350) return;
    window[name] = Math.min(window[name], differing(this, bytes, rect));
  };
}

// The script that watches, for serve()'s firstScript.
function pictureWatchScript(rgb, name, rect = wholePicture) {
  return `(${watchPictures})(${JSON.stringify(rgb.toString('base64'))}, ${JSON.stringify(rect)}, ${JSON.stringify(name)}, ${JSON.stringify(comparison)});`;
}

// Waits until the canvas (at the page's own 640 x 350 pixels) shows exactly `rgb` within
// the rectangle (all of it by default); returns the number of differing pixels at the best
// moment seen.
// With `differs`, waits instead until some pixel differs; returns that count.
async function waitForPicture(page, rgb, { timeout = 5000, rect = wholePicture, differs = false } = {}) {
  timeout = Math.min(timeout * patience, 150000);  // a page.evaluate lasts three minutes at most
  return page.evaluate(async (expected, rect, timeout, differs, comparison) => {
    const differing = (0, eval)(comparison);
    const bytes = Uint8Array.from(atob(expected), (c) => c.charCodeAt(0));
    const canvas = document.getElementById('screen');
    const context = canvas.getContext('2d');
    const end = performance.now() + timeout;
    let best = Infinity;
    for (;;) {
      if (canvas.width === 640 && canvas.height === 350) {
        const differ = differing(context, bytes, rect);
        if (differs && differ > 0) return differ;
        best = Math.min(best, differ);
        if ((!differs && differ === 0) || performance.now() > end) return differs ? 0 : best;
      } else if (performance.now() > end) {
        return differs ? 0 : best;
      }
      await new Promise((resolve) => setTimeout(resolve, differs ? 5 : 15));
    }
  }, rgb.toString('base64'), rect, timeout, differs, comparison);
}

// The smallest rectangle [x, y, width, height] holding every pixel in which two pictures of
// the same size differ within the rows y0..y0+rows-1.
function differingRect(a, b, y0, rows) {
  let left = Infinity, right = -1, top = Infinity, bottom = -1;
  for (let y = y0; y < y0 + rows; y++)
    for (let x = 0; x < a.width; x++) {
      const i = (y * a.width + x) * 3;
      if (a.rgb[i] !== b.rgb[i] || a.rgb[i + 1] !== b.rgb[i + 1] || a.rgb[i + 2] !== b.rgb[i + 2]) {
        left = Math.min(left, x); right = Math.max(right, x);
        top = Math.min(top, y); bottom = Math.max(bottom, y);
      }
    }
  return right < 0 ? null : [left, top, right - left + 1, bottom - top + 1];
}

// The page served and Chromium started for the tests of one file: `url` and `browser` are
// there once the tests run.
function useBrowser() {
  const env = {};
  let served;
  before(async () => {
    served = await serve();
    env.url = served.url;
    env.browser = await launch();
  });
  after(async () => {
    await env.browser.close();
    served.server.close();
  });
  return env;
}

// A game saved after level 1 with 5000 points: on the board it earns a place, and its level 2
// cannot be lost (a bonus round is earned at once), so play goes on to the next-level prompt.
const earlierGame = ' 1 \r\n 5000 \r\n 0 \r\n';

// Stores files in the page's storage (IndexedDB, where the page keeps one record for each
// file of its folders) as the page would, name: text (latin1 bytes); in the game's folder, or
// in `folder` (the recordings' is /tiltblox-replays).
async function storeFiles(page, files, folder = '/tiltblox') {
  await page.evaluate((entries, folder) => new Promise((resolve, reject) => {
    const request = indexedDB.open('/tiltblox', 21);
    request.onupgradeneeded = () => request.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp');
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const db = request.result;
      const transaction = db.transaction(['FILE_DATA'], 'readwrite');
      for (const [name, text] of entries) {
        const contents = Uint8Array.from(text, (c) => c.charCodeAt(0));
        transaction.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 33206, contents }, folder + '/' + name);
      }
      transaction.oncomplete = () => { db.close(); resolve(); };
      transaction.onabort = () => reject(transaction.error);
    };
  }), Object.entries(files), folder);
}

// The text of every file the page's storage holds, name: text: the game's files by their names,
// the recordings of the runs beside them by their paths (/tiltblox-replays/NAME).
async function storedFiles(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const request = indexedDB.open('/tiltblox', 21);
    request.onupgradeneeded = () => request.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp');
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const db = request.result;
      const files = {};
      const cursor = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').openCursor();
      cursor.onsuccess = () => {
        const at = cursor.result;
        if (!at) {
          db.close();
          resolve(files);
          return;
        }
        const contents = at.value && at.value.contents;
        if (contents instanceof Uint8Array) files[String(at.key).replace('/tiltblox/', '')] = String.fromCharCode(...contents);
        at.continue();
      };
      cursor.onerror = () => reject(cursor.error);
    };
  }));
}

// Only the game's own files of what storedFiles gives: the recordings of the runs grow as the
// runs go on, written every few seconds and as a page goes.
function gameFilesOf(stored) {
  return Object.fromEntries(Object.entries(stored).filter(([name]) => !name.startsWith('/')));
}

// Puts a saved game into the page's storage at the title prompt, as a save of the game would,
// and reloads; with `reload` false in the page's files alone, for a storage that is refused.
async function seedSavedGame(page, content, { reload = true } = {}) {
  await waitForWant(page, 'anyKey');
  if (!reload) {
    await page.evaluate((text) => FS.writeFile('/tiltblox/TILTBLOX.SAV', text), content);
    return;
  }
  await storeFiles(page, { 'TILTBLOX.SAV': content });
  await page.reload();
}

const messageLine = [0, 83, 640, 14];

// From now on, every picture the page presents is looked at: once one shows a pixel of the
// colour [r, g, b] within the rectangle [x, y, width, height] of the canvas (at its own 640 x
// 350 pixels), sawColour() says true. Every picture that stands while the game waits is
// presented, however loaded the machine.
async function watchForColour(page, rect, rgb) {
  await page.evaluate((rect, rgb) => {
    const context = document.getElementById('screen').getContext('2d');
    const put = context.putImageData.bind(context);
    window.tbSawColour = false;
    context.putImageData = (...args) => {
      put(...args);
      const data = context.getImageData(...rect).data;
      for (let i = 0; i < data.length; i += 4)
        if (data[i] === rgb[0] && data[i + 1] === rgb[1] && data[i + 2] === rgb[2]) window.tbSawColour = true;
    };
  }, rect, rgb);
}

async function sawColour(page) {
  return page.evaluate(() => window.tbSawColour === true);
}

// Before the page loads: every picture it will present is compared with `rgb` (the headless
// game's, as readPng gives it), so that a page shown only briefly is seen however loaded the
// machine. pictureSeen() then says the fewest differing pixels of any picture so far.
async function watchForPicture(page, rgb) {
  await page.evaluateOnNewDocument(watchPictures, rgb.toString('base64'), wholePicture, 'tbFewestDiffering', comparison);
}

// The fewest pixels by which a picture presented since watchForPicture differed (Infinity: none
// presented yet); waits up to `timeout` ms for one that differs in none.
async function pictureSeen(page, timeout = 5000) {
  await page.waitForFunction(() => window.tbFewestDiffering === 0, { timeout, polling: 20 }).catch(() => {});
  return page.evaluate(() => window.tbFewestDiffering);
}

// From the saved-game offer: loads the saved game, quits it at once (with `quitKey`) and
// answers yes; the board then asks for the initials.
async function quitToInitials(page, quitKey = 'KeyQ') {
  await waitForWant(page, 'oneOf', 'LDE');
  await press(page, 'KeyL');
  await waitForWant(page, 'play');
  await press(page, quitKey);
  await waitForWant(page, 'oneOf', 'YN');
  await press(page, 'KeyY');
  await waitForWant(page, 'typing');
}

// The same, and the initials `letters` entered; back at the board, which shows the new entry.
// A third letter ends the entry by itself (a key after it would answer the board's prompt);
// fewer end with Enter.
async function enterInitials(page, letters) {
  await quitToInitials(page);
  for (const letter of letters) await press(page, 'Key' + letter.toUpperCase());
  if (letters.length < 3) await press(page, 'Enter');
  await waitForWant(page, 'anyKey');
}

// From the saved-game offer of the earlier game: loads it, plays level 2 and the bonus round,
// and waits at the next-level prompt (`prompt`: the headless game's picture of it). The page's
// clock must run fast for this to take seconds. The prompt blinks, at a fast clock faster than
// anything can look: every picture presented is compared, as it is put on the canvas.
async function playToNextLevelPrompt(page, prompt) {
  await waitForWant(page, 'oneOf', 'LDE');
  await page.evaluate(watchPictures, prompt.rgb.toString('base64'), messageLine, 'tbPromptDiffering', comparison);
  await press(page, 'KeyL');
  await waitForWant(page, 'anyKey', '', 30000);  // the bonus round's prompt
  const bonus = await readsSoFar(page);
  await press(page, 'Space');
  await waitForWant(page, 'anyKey', undefined, 30000, bonus);
  const shown = await page.waitForFunction(() => window.tbPromptDiffering === 0, { timeout: 30000 * patience, polling: 20 })
    .then(() => true, () => false);
  if (!shown) {
    const now = await page.evaluate(() => `${document.body.dataset.want} "${document.body.dataset.keys}", ` +
      `${window.tbPromptDiffering} pixels of its line differing at best`);
    throw new Error(`no next-level prompt: the game reads ${now}`);
  }
}

// From the title's saved-game question (D starts a new game) into play, and the board shown
// during play (C), where it waits for a key.
async function boardDuringPlay(page) {
  await press(page, 'KeyD');
  await waitForWant(page, 'anyKey');
  await press(page, 'Space');
  await waitForWant(page, 'play');
  await press(page, 'KeyC');
  await waitForWant(page, 'anyKey');
}

// Drops a file on the page as a player's drag from the desktop does.
async function dropFile(page, name, text) {
  await page.evaluate((fileName, bytes) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([Uint8Array.from(bytes, (c) => c.charCodeAt(0))], fileName));
    document.getElementById('screen').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, name, text);
}

module.exports = { serve, launch, patience, tap, comparison, pictureWatchScript, useBrowser, openPage, press, smallMachine, readsSoFar, waitForWant, runSim, readPng, waitForPicture,
  differingRect, earlierGame, watchForColour, sawColour, watchForPicture, pictureSeen, storeFiles, storedFiles, gameFilesOf, seedSavedGame, quitToInitials,
  enterInitials, playToNextLevelPrompt, boardDuringPlay, dropFile, site };
