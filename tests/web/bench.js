// bench.js - the web page's figures, measured in the system's Chromium (headless): page weight
// as transferred compressed, navigation to the title shown, and the processor time of the page
// during play, at a waiting prompt and in a hidden tab. Reports; asserts nothing.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const h = require('./helpers');

const settle = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const seconds = Number(process.env.PHASE_SECONDS || 20);

// User plus system CPU seconds of the browser's whole process tree.
function treeCpu(rootPid) {
  const tick = 100;  // USER_HZ
  const stats = [];
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const text = fs.readFileSync(`/proc/${name}/stat`, 'latin1');
      const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
      stats.push({ pid: Number(name), ppid: Number(fields[1]), cpu: (Number(fields[11]) + Number(fields[12])) / tick });
    } catch (e) { /* gone */ }
  }
  const inTree = new Set([rootPid]);
  let grew = true;
  while (grew) {
    grew = false;
    for (const s of stats) if (!inTree.has(s.pid) && inTree.has(s.ppid)) { inTree.add(s.pid); grew = true; }
  }
  return stats.filter((s) => inTree.has(s.pid)).reduce((sum, s) => sum + s.cpu, 0);
}

async function mainThread(client) {
  const { metrics } = await client.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'TaskDuration').value;
}

// CPU seconds a minute of the renderer's main thread and of the whole browser during a phase.
async function phase(browser, client, ms) {
  const pid = browser.process().pid;
  const c0 = treeCpu(pid), m0 = await mainThread(client), t0 = Date.now();
  await settle(ms);
  const c1 = treeCpu(pid), m1 = await mainThread(client), t1 = Date.now();
  const minutes = (t1 - t0) / 60000;
  return { main: (m1 - m0) / minutes, all: (c1 - c0) / minutes };
}

(async () => {
  const lines = [];
  const report = (line) => { lines.push(line); console.log(line); };

  let raw = 0, gzip = 0, brotli = 0;
  for (const name of fs.readdirSync(h.site)) {
    const data = fs.readFileSync(path.join(h.site, name));
    raw += data.length;
    gzip += zlib.gzipSync(data, { level: 9 }).length;
    brotli += zlib.brotliCompressSync(data).length;
  }
  report(`page weight: ${(raw / 1e6).toFixed(3)} MB as files, ${(gzip / 1e6).toFixed(3)} MB gzip -9, ${(brotli / 1e6).toFixed(3)} MB brotli`);

  const served = await h.serve();
  const browser = await h.launch();
  const times = [];
  for (let i = 0; i < 5; i++) {
    const { page, context } = await h.openPage(browser);
    await page.goto(served.url);
    await page.waitForFunction(() => document.body.dataset.firstFrame, { timeout: 10000 });
    times.push(Number(await page.evaluate(() => document.body.dataset.firstFrame)));
    await context.close();
  }
  times.sort((a, b) => a - b);
  report(`navigation to the title shown: median ${times[2].toFixed(0)} ms (${times.map((t) => t.toFixed(0)).join(', ')} ms)`);

  const { page, context } = await h.openPage(browser);
  const client = await page.createCDPSession();
  await client.send('Performance.enable');
  await page.goto(served.url);
  await h.waitForWant(page, 'anyKey');
  await settle(1500);
  const prompt = await phase(browser, client, seconds * 1000);
  await h.press(page, 'Space');  // also starts the audio
  await h.waitForWant(page, 'play');
  const play = await phase(browser, client, seconds * 1000);
  const other = await context.newPage();
  await other.goto('about:blank');
  await other.bringToFront();
  const hidden = await page.evaluate(() => document.hidden);
  const away = await phase(browser, client, seconds * 1000);
  report(`CPU seconds a minute, renderer main thread / whole browser (${seconds} s each):`);
  report(`  at the title prompt: ${prompt.main.toFixed(2)} / ${prompt.all.toFixed(2)}`);
  report(`  during play (blocks falling, no keys): ${play.main.toFixed(2)} / ${play.all.toFixed(2)}`);
  report(`  in a hidden tab during play (document.hidden ${hidden}): ${away.main.toFixed(2)} / ${away.all.toFixed(2)}`);
  await browser.close();
  served.server.close();
  const out = path.join(path.dirname(h.site), 'web-bench-report.txt');
  fs.writeFileSync(out, lines.join('\n') + '\n');
  console.log(`written to ${out}`);
})();
