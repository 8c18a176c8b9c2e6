// choices.test.js - the colours and keys panel beside the picture: a whole level played with
// the player's own keys, the colour modes on the continue offer's five colours, the initials
// typed with the same keys, and the choices kept in the browser.
//
// Colour vision is simulated with the matrices of Machado, Oliveira and Fernandes, "A
// Physiologically-based Model for Simulation of Color Vision Deficiency", IEEE Transactions on
// Visualization and Computer Graphics 15(6), 2009, at severity 1.0, applied to linear RGB;
// distances are CIE 1976 L*a*b* differences (D65).
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./helpers');

const env = h.useBrowser();

// A game saved after level 15 with points for the board: its level 16 is lost at the end.
const lateGame = ' 15 \r\n 2730 \r\n 0 \r\n';

const visions = {
  normal: [[1, 0, 0], [0, 1, 0], [0, 0, 1]],
  protanopia: [[0.152286, 1.052583, -0.204868], [0.114503, 0.786281, 0.099216], [-0.003882, -0.048116, 1.051998]],
  deuteranopia: [[0.367322, 0.860646, -0.227968], [0.280085, 0.672501, 0.047413], [-0.011820, 0.042940, 0.968881]],
  tritanopia: [[1.255528, -0.076749, -0.178779], [-0.078411, 0.930809, 0.147602], [0.004733, 0.691367, 0.303900]],
};

function linear(c) { return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4; }

// [r, g, b] as that vision sees it, in CIELAB.
function seen([r, g, b], vision) {
  const m = visions[vision];
  const l = [linear(r / 255), linear(g / 255), linear(b / 255)];
  const c = m.map((row) => Math.min(1, Math.max(0, row[0] * l[0] + row[1] * l[1] + row[2] * l[2])));
  const x = (0.4124 * c[0] + 0.3576 * c[1] + 0.1805 * c[2]) / 0.95047;
  const y = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
  const z = (0.0193 * c[0] + 0.1192 * c[1] + 0.9505 * c[2]) / 1.08883;
  const f = (t) => (t > 0.008856 ? Math.cbrt(t) : 7.787 * t + 16 / 116);
  return [116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))];
}

function apart(a, b, vision) {
  const p = seen(a, vision), q = seen(b, vision);
  return Math.hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

// The canvas at its own 640 x 350 pixels, as [r, g, b, a] bytes.
async function canvasPixels(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    return Array.from(canvas.getContext('2d').getImageData(0, 0, 640, 350).data);
  });
}
const at = (pixels, x, y) => { const i = (y * 640 + x) * 4; return [pixels[i], pixels[i + 1], pixels[i + 2]]; };
const hex = (rgb) => rgb.map((v) => v.toString(16).padStart(2, '0')).join('');

// In the page: where the catcher stands, the middle of what is not the blue ground in its rows
// at the foot of the ramp, or -1 when it is not there (a block is being carried). Only those
// rows are read, so that a look is quick and two looks in a row are close in time.
function catcherPlace() {
  const data = document.getElementById('screen').getContext('2d').getImageData(8, 80, 422, 8).data;
  let count = 0, sum = 0, least = 640, most = -1;
  for (let i = 0; i < data.length; i += 4)
    if (data[i] !== 0x00 || data[i + 1] !== 0x00 || data[i + 2] !== 0xaa) {
      const x = 8 + (i / 4) % 422;
      count++; sum += x; least = Math.min(least, x); most = Math.max(most, x);
    }
  return count < 40 || most - least > 40 ? -1 : Math.round(sum / count);
}
const catcherAt = (page) => page.evaluate(catcherPlace);

// Where the catcher stands once it has stood there a moment: the same place in looks a tenth
// of a second apart or more (a block passing through its rows may read as a catcher for a
// moment; at the fast clock the catcher stands half a second between catches). `take(place)`
// says whether that place will do; the last place it stood is returned when none did within
// `seconds`, and -1 when it stood nowhere.
async function catcherStands(page, take, seconds = 10) {
  const end = Date.now() + seconds * 1000 * h.patience;
  let last = -2, since = 0, stood = -1;
  while (Date.now() < end) {
    const now = await catcherAt(page);
    if (now !== last) since = Date.now();
    last = now;
    if (now >= 0 && Date.now() - since >= 100) {
      stood = now;
      if (take(now)) return now;
    }
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  return stood;
}

// Waits until the catcher stands the wanted number of lanes from `before`. Returns the last
// place it stood other than `before` (or throws when it never moved), so that a wrong move
// fails its check with where the catcher went.
async function catcherMoved(page, before, what, wanted) {
  let moved = -1;
  await catcherStands(page, (place) => {
    if (place !== before) moved = place;
    return place !== before && lanes(before, place) === wanted;
  });
  if (moved >= 0) return moved;
  throw new Error(`${what}: the catcher never moved from ${before}`);
}

const lanes = (from, to) => Math.round((to - from) / 45);

// Keys typed into the panel: one action's names.
async function setKey(page, action, names) {
  await page.click(`#key-${action}`, { clickCount: 3 });
  await h.press(page, 'Backspace');
  await page.type(`#key-${action}`, names);
}

async function ownKeys(page, keys) {
  await page.click('#choices');
  for (const [action, names] of Object.entries(keys)) await setKey(page, action, names);
  await page.click('#choicesDone');
}

test('a whole level with the player\'s own keys; the colour modes on the five colours of the offer', async () => {
  const { page, errors, context } = await h.openPage(env.browser);
  await page.goto(`${env.url}?clock=16&pixels`);
  await h.seedSavedGame(page, lateGame);
  await ownKeys(page, { left: 'a -left', right: 'd', drop: 'w', pause: 'f' });
  assert.strictEqual(await page.$eval('#keysSaid', (e) => e.textContent), '');
  await h.waitForWant(page, 'oneOf', 'LDE');
  await h.press(page, 'KeyL');
  await h.waitForWant(page, 'play');

  // D moves right, the left arrow out of play does nothing (D after it goes one lane on),
  // A moves left; F pauses, and at the pause A is A: it goes on and moves nothing.
  const first = await catcherStands(page, () => true);
  assert.ok(first >= 0, 'no catcher');
  for (const key of ['KeyD', 'KeyD', 'KeyD']) await h.tap(page, key);
  const right = await catcherMoved(page, first, 'D', 3);
  assert.strictEqual(lanes(first, right), 3, `D: from ${first} to ${right}`);
  await h.tap(page, 'ArrowLeft');
  await h.tap(page, 'KeyD');
  const further = await catcherMoved(page, right, 'left arrow, D', 1);
  assert.strictEqual(lanes(right, further), 1, `left arrow, D: from ${right} to ${further}`);
  await h.tap(page, 'KeyA');
  const back = await catcherMoved(page, further, 'A', -1);
  assert.strictEqual(lanes(further, back), -1, `A: from ${further} to ${back}`);
  await h.tap(page, 'KeyW');  // lets go of a caught block, if one is held
  let paused = false;
  for (let i = 0; i < 5 && !paused; i++) {
    const before = await h.readsSoFar(page);
    await h.tap(page, 'KeyF');
    paused = await h.waitForWant(page, 'anyKey', '', 3000, before).then(() => true, () => false);
  }
  assert.ok(paused, 'F never paused');
  await h.tap(page, 'KeyA');
  await h.waitForWant(page, 'play');
  await h.tap(page, 'KeyD');
  const after = await catcherMoved(page, back, 'A at the pause, then D', 1);
  assert.strictEqual(lanes(back, after), 1, `A at the pause, then D: from ${back} to ${after}`);

  // The level plays to its end: the continue offer, its five colours beside the question.
  await h.waitForWant(page, 'oneOf', undefined, 120000);
  const keys = await page.evaluate(() => document.body.dataset.keys);
  assert.strictEqual(keys.length, 5, `the offer's answers: "${keys}"`);

  // Every picture presented is counted: a colour mode shows from the next one on.
  await page.evaluate(() => {
    const context = document.getElementById('screen').getContext('2d');
    const put = context.putImageData.bind(context);
    window.tbPresented = 0;
    context.putImageData = (...args) => { put(...args); window.tbPresented++; };
  });
  const choose = async (mode) => {
    const before = await page.evaluate(() => window.tbPresented);
    await page.select('#colours', mode);
    await page.waitForFunction((n) => window.tbPresented > n, { timeout: 5000, polling: 10 }, before)
      .catch(() => { throw new Error(`no picture in the ${mode} colours`); });
    return canvasPixels(page);
  };

  // The middle of each of the five colours' swatches, found in the game's own colours.
  const standard = await canvasPixels(page);
  const blockColours = [4, 9, 2, 13, 14];
  // The EGA's sixteen colours, as the page shows them in the game's own colours.
  const palette = ['#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
    '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff'];
  const swatches = blockColours.map((index) => {
    const want = palette[index].slice(1);
    for (let y = 150; y < 345; y++)
      for (let x = 440; x < 630; x++) {
        let whole = true;
        for (let dy = 0; dy < 8 && whole; dy++)
          for (let dx = 0; dx < 8 && whole; dx++) whole = hex(at(standard, x + dx, y + dy)) === want;
        if (whole) return [x, y];
      }
    throw new Error(`no swatch of colour ${index}`);
  });

  for (const [mode, vision] of [['deuteranopia', 'deuteranopia'], ['protanopia', 'protanopia'],
    ['tritanopia', 'tritanopia'], ['patterns', null]]) {
    const pixels = await choose(mode);
    if (vision) {
      const colours = swatches.map(([x, y]) => at(pixels, x + 4, y + 4));
      let closest = Infinity, pair = '';
      for (let i = 0; i < 5; i++)
        for (let j = i + 1; j < 5; j++) {
          const d = apart(colours[i], colours[j], vision);
          if (d < closest) { closest = d; pair = `${blockColours[i]} and ${blockColours[j]}`; }
        }
      assert.ok(closest >= 30, `${mode}: colours ${pair} only ${closest.toFixed(1)} apart`);
      const standardColours = swatches.map(([x, y]) => at(standard, x + 4, y + 4));
      let standardClosest = Infinity;
      for (let i = 0; i < 5; i++)
        for (let j = i + 1; j < 5; j++) standardClosest = Math.min(standardClosest, apart(standardColours[i], standardColours[j], vision));
      if (vision !== 'tritanopia') assert.ok(standardClosest < 30, `${vision}: the game's own colours were apart already`);
    } else {
      // Each block colour's texture, seen by every kind of vision: light and dark in a 4 x 4
      // tile, shifts and light and dark changed round alike; yellow plain.
      for (const v of Object.keys(visions)) {
        const textures = swatches.map(([x0, y0]) => {
          const lightness = [];
          for (let y = 0; y < 8; y++) for (let x = 0; x < 8; x++) lightness.push(seen(at(pixels, x0 + x, y0 + y), v)[0]);
          const least = Math.min(...lightness), most = Math.max(...lightness);
          if (most - least < 10) return '';
          const middle = (least + most) / 2;
          let best = null;
          for (let oy = 0; oy < 4; oy++)
            for (let ox = 0; ox < 4; ox++)
              for (const flip of [false, true]) {
                let mask = '';
                for (let y = 0; y < 4; y++)
                  for (let x = 0; x < 4; x++) mask += ((lightness[(oy + y) * 8 + ox + x] > middle) !== flip) ? '#' : '.';
                if (best === null || mask < best) best = mask;
              }
          return best;
        });
        assert.deepStrictEqual(textures.map((t) => t === ''), [false, false, false, false, true], `${v}: ${textures}`);
        assert.strictEqual(new Set(textures).size, 5, `${v}: two block colours share a texture: ${textures}`);
      }
    }
  }
  // Back to the game's own colours: the very pixels it showed before.
  const again = await choose('standard');
  assert.ok(again.every((v, k) => v === standard[k]), 'the standard colours did not come back as they were');
  await choose('tritanopia');

  // Kept in the browser: after a reload the panel says the same and the canvas shows it.
  await page.reload();
  await h.waitForWant(page, 'oneOf', 'LDE');
  assert.strictEqual(await page.$eval('#colours', (e) => e.value), 'tritanopia');
  assert.strictEqual(await page.$eval('#key-left', (e) => e.value), 'a -left');
  assert.strictEqual(await page.$eval('#key-pause', (e) => e.value), 'f');
  assert.deepStrictEqual(errors, []);
  await context.close();
});

test('initials typed with the keys of play are their own letters; a bad key line is named', async () => {
  const board = fs.readFileSync(path.join(h.runSim('wait l\n+20 q\nwait y\nwait a\nwait d\nwait w\n', [],
    { 'TILTBLOX.SAV': lateGame }), 'TILTBLOX.SCR'), 'latin1');
  const { page, errors, context } = await h.openPage(env.browser);
  await page.goto(env.url);
  await h.seedSavedGame(page, lateGame);
  // A key given a second action, and an unknown key: each named, and its line left out.
  await ownKeys(page, { left: 'a', right: 'd', drop: 'w', quit: 'x', sound: 'a', board: 'nokey' });
  const said = await page.$eval('#keysSaid', (e) => e.textContent);
  assert.match(said, /sound: the key "a" already does left/);
  assert.match(said, /board: unknown key "nokey"/);
  await h.quitToInitials(page, 'KeyX');
  for (const key of ['KeyA', 'KeyD', 'KeyW']) {
    const before = await h.readsSoFar(page);
    await h.press(page, key);
    if (key !== 'KeyW') await h.waitForWant(page, 'typing', undefined, 5000, before);
  }
  await h.waitForWant(page, 'anyKey');
  assert.strictEqual((await h.storedFiles(page))['TILTBLOX.SCR'], board);
  assert.deepStrictEqual(errors, []);
  await context.close();
});

test('on a touch screen the colour question\'s buttons wear the colours the canvas shows', async () => {
  const { page, errors, context } = await h.openPage(env.browser,
    { viewport: { width: 844, height: 390, hasTouch: true, isMobile: true } });
  await page.goto(`${env.url}?clock=64&pixels`);
  await h.seedSavedGame(page, lateGame);
  await page.click('#choices');
  await page.select('#colours', 'deuteranopia');
  await page.click('#choicesDone');
  await h.waitForWant(page, 'oneOf', 'LDE');
  await h.press(page, 'KeyL');
  await h.waitForWant(page, 'oneOf', undefined, 120000);  // the level lost: the continue offer
  const keys = await page.evaluate(() => document.body.dataset.keys);
  await page.waitForFunction((n) => [...document.querySelectorAll('.pad button')]
    .filter((b) => b.offsetParent !== null && b.style.borderColor).length === n, { timeout: 5000 }, keys.length);
  const worn = await page.evaluate(() => [...document.querySelectorAll('.pad button')]
    .filter((b) => b.offsetParent !== null && b.style.borderColor).map((b) => {
      const probe = document.createElement('div');
      probe.style.color = b.style.borderColor;
      document.body.appendChild(probe);
      const rgb = getComputedStyle(probe).color.match(/\d+/g).slice(0, 3).map(Number);
      probe.remove();
      return rgb;
    }));
  const pixels = await canvasPixels(page);
  const egaBlocks = ['aa0000', '5555ff', '00aa00', 'ff55ff', 'ffff55'];
  for (const rgb of worn) {
    assert.ok(!egaBlocks.includes(hex(rgb)), `a button wears the game's own ${hex(rgb)}`);
    let found = false;
    for (let y = 150; y < 342 && !found; y++)
      for (let x = 440; x < 632 && !found; x++) {
        let whole = true;
        for (let dy = 0; dy < 8 && whole; dy++)
          for (let dx = 0; dx < 8 && whole; dx++) whole = hex(at(pixels, x + dx, y + dy)) === hex(rgb);
        found = whole;
      }
    assert.ok(found, `no swatch on the canvas in the button's colour ${hex(rgb)}`);
  }
  assert.deepStrictEqual(errors, []);
  await context.close();
});
