// audio.test.js - the page's audio sounds the queued tones at their frequencies, as the
// headless game's sound log has them for the same keys.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./helpers');

const env = h.useBrowser();

const earlier = h.earlierGame;

// The tones of a recording: stretches where the level stays up, each with its length and
// its frequency from the zero crossings.
function tonesOf(samples, rate) {
  const tones = [];
  const window = Math.round(rate / 1000);
  let start = -1, quiet = 0;
  const level = (i) => {
    let peak = 0;
    for (let k = Math.max(0, i - window); k <= i; k++) peak = Math.max(peak, Math.abs(samples[k]));
    return peak;
  };
  for (let i = 0; i < samples.length; i++) {
    const loud = level(i) > 0.05;
    if (loud && start < 0) start = i;
    if (!loud && start >= 0 && ++quiet > window) {
      tones.push(measure(samples, start, i - quiet, rate));
      start = -1;
    }
    if (loud) quiet = 0;
  }
  return tones;
}

function measure(samples, from, to, rate) {
  const crossings = [];
  for (let i = from + 1; i <= to; i++)
    // Strictly above zero: a note's fade from its low half back into silence is no crossing.
    if (samples[i - 1] < 0 && samples[i] > 0)
      crossings.push(i - 1 + samples[i - 1] / (samples[i - 1] - samples[i]));
  // The median period: one glitch (a late audio buffer) does not move it.
  const periods = crossings.slice(1).map((at, i) => at - crossings[i]).sort((a, b) => a - b);
  const frequency = periods.length > 0 ? rate / periods[Math.floor(periods.length / 2)] : 0;
  return { seconds: (to - from) / rate, frequency };
}

// Waits until the program's sound queue is empty and the recorder has had what the page's
// audio still held (its last blocks) as well.
// A tune plays in real time: on a small machine busy with other tests it may take longer.
const tuneSeconds = h.smallMachine ? 30 : 10;
async function playedOut(page) {
  await page.waitForFunction(() => Module._tb_audio_pending() === 0, { timeout: tuneSeconds * 1000, polling: 5 })
    .catch(() => { throw new Error(`the program's sound was still queued after ${tuneSeconds} s`); });
  const now = await page.evaluate(() => window.recorded.length);
  await page.waitForFunction((from) => window.recorded.length >= from + 3, { timeout: tuneSeconds * 1000 }, now)
    .catch(() => { throw new Error(`the page's audio recorded nothing more within ${tuneSeconds} s`); });
}

test('the queued tones sound at their frequencies', async () => {
  // The headless game's log: the tones of one L32 note each (21 units, 52.5 ms), from the
  // bonus square tune of the resumed game to the board's tune after the quit.
  const folder = h.runSim('wait l\n+20 q\nwait y\n', ['--sound', 'sound.txt'], { 'TILTBLOX.SAV': earlier });
  // A note that follows a silence shorter than 3 units (7.5 ms) runs into the note before it.
  const entries = fs.readFileSync(path.join(folder, 'sound.txt'), 'latin1').trim().split('\n').map((line) => line.split(' '));
  const logged = entries.filter((f, i) => f[1] === 'tone' && f[3] === '21' &&
    !(i > 0 && entries[i - 1][1] === 'silence' && Number(entries[i - 1][3]) < 3)).map((f) => Number(f[2]));
  assert.ok(logged.length >= 12, 'the headless game queued too few notes');

  const { page, errors, context } = await h.openPage(env.browser);
  const warnings = [];
  page.on('console', (message) => { if (message.type() === 'warn' || message.type() === 'warning') warnings.push(message.text()); });
  await page.goto(env.url);
  await h.waitForWant(page, 'anyKey');
  await h.seedSavedGame(page, earlier);
  await h.waitForWant(page, 'oneOf', 'LDE');
  // A key the offer ignores starts the audio (browsers start it only on a gesture); a
  // recorder listens to the page's audio from then on.
  await h.press(page, 'KeyX');
  await page.waitForFunction(() => Module.tb.audioNode && Module.tb.audioNode.context.state === 'running', { timeout: 5000 });
  // The page's audio is a worklet, and nothing warned of a deprecated node.
  assert.ok(await page.evaluate(() => Module.tb.audioNode instanceof AudioWorkletNode), 'the audio is no AudioWorklet');
  assert.deepStrictEqual(warnings.filter((text) => /ScriptProcessor|deprecated/i.test(text)), []);
  await page.evaluate(() => {
    const node = Module.tb.audioNode;
    const recorder = node.context.createScriptProcessor(4096, 1, 1);
    window.recorded = [];
    window.recordRate = node.context.sampleRate;
    recorder.onaudioprocess = (event) => window.recorded.push(Array.from(event.inputBuffer.getChannelData(0)));
    node.connect(recorder);
    recorder.connect(node.context.destination);
  });
  await h.press(page, 'KeyL');
  await h.waitForWant(page, 'play');
  await playedOut(page);  // the bonus squares' tune
  await h.press(page, 'KeyQ');
  await h.waitForWant(page, 'oneOf', 'YN');
  await h.press(page, 'KeyY');
  await h.waitForWant(page, 'typing');
  await playedOut(page);  // the board's tune
  const { samples, rate } = await page.evaluate(() => ({ samples: window.recorded.flat(), rate: window.recordRate }));

  const notes = tonesOf(samples, rate).filter((tone) => tone.seconds > 0.04 && tone.seconds < 0.07);
  const heard = notes.map((tone) => tone.frequency);
  assert.strictEqual(heard.length, logged.length, `heard ${heard.map(Math.round)} for ${logged}`);
  // The voice sounds the logged frequency exactly; a period read from the zero crossings is
  // good to a small part of a sample.
  heard.forEach((frequency, i) => assert.ok(Math.abs(frequency - logged[i]) <= logged[i] * 0.002,
    `note ${i + 1}: ${frequency.toFixed(2)} Hz for ${logged[i]} Hz`));
  assert.deepStrictEqual(errors, []);
  await context.close();
});
