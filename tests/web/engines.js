// engines.js - the three browser engines behind one small driver for the tests that run in
// each: Chromium (Debian's, over the DevTools protocol) and Firefox ESR (over WebDriver BiDi)
// through puppeteer-core, and WebKit (WebKitGTK's MiniBrowser, driven by WebKitWebDriver over
// W3C WebDriver on a virtual display of its own). A tab offers goto, reload, evaluate (a
// function run in the page, its promise awaited), press (a key by its code), front, close.
'use strict';

const { spawn } = require('node:child_process');
const net = require('node:net');
const puppeteer = require('puppeteer-core');

const miniBrowser = process.env.MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
// A machine of fewer than eight cores, where a whole test run shares the few it has.
const smallMachine = require('node:os').availableParallelism() < 8;
// How long a wait may last at most, as a share of its time on a larger machine: on a small one
// the game gets there later. A wait still ends as soon as the game is there.
const patience = smallMachine ? 3 : 1;
const asRoot = typeof process.getuid === 'function' && process.getuid() === 0;

// Keys by the names both of puppeteer's protocols know.
function puppeteerKey(code) {
  if (code === 'Space') return ' ';
  if (/^Key[A-Z]$/.test(code)) return code.slice(3).toLowerCase();
  return code;
}

// A key tapped as a player taps it: down and straight away up. Puppeteer's own press sends the
// up only once the page has taken the down, and on a loaded machine that wait can outlast half a
// second, when the game's keyboard starts repeating a held key: the repeat answers whatever the
// game asks next. Here both go out at once (in order), so the key is held only as long as the
// page takes to read both. WebDriver BiDi's press sends both in one action already.
async function press(page, key) {
  if (page.browser().protocol !== 'cdp') return page.keyboard.press(key);
  await Promise.all([page.keyboard.down(key), page.keyboard.up(key)]);
}

function puppeteerTab(page) {
  return {
    goto: (url) => page.goto(url),
    reload: () => page.reload(),
    evaluate: (fn, ...args) => page.evaluate(fn, ...args),
    press: (code) => press(page, puppeteerKey(code)),
    front: () => page.bringToFront(),
    click: (selector) => page.click(selector),
    close: () => page.close(),
  };
}

async function startPuppeteer(name) {
  const browser = name === 'firefox'
    ? await puppeteer.launch({ browser: 'firefox', executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
      headless: true, protocol: 'webDriverBiDi' })
    : await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: 'new',
      args: [...(asRoot ? ['--no-sandbox'] : []), '--headless=new', '--mute-audio'] });
  const first = (await browser.pages())[0];
  let firstUsed = false;
  return {
    name,
    async newTab() {
      const page = !firstUsed && first ? first : await browser.newPage();
      firstUsed = true;
      await page.setViewport({ width: 960, height: 720 });
      return puppeteerTab(page);
    },
    close: () => browser.close(),
  };
}

// ---------------------------------------------------------------- WebKit over W3C WebDriver

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// A program started in the background; resolves with it once `ready` (a test of what it has
// written so far) says it is up.
function startProgram(command, args, options, ready) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe', 'pipe'], ...options });
    let said = '';
    const listen = (stream, kind) => stream && stream.on('data', (data) => {
      said += data;
      const value = ready(said, kind, String(data));
      if (value !== null) {
        clearTimeout(late);
        resolve({ child, value });
      }
    });
    listen(child.stdout, 'out');
    listen(child.stderr, 'err');
    listen(child.stdio[3], 'fd3');
    child.on('error', reject);
    child.on('exit', (code) => reject(new Error(`${command} ended (${code}): ${said.slice(-400)}`)));
    const late = setTimeout(() => {
      child.kill();
      reject(new Error(`${command} did not start within ${10 * patience} s: ${said.slice(-400)}`));
    }, 10000 * patience).unref();
  });
}

// The WebDriver keys for the key codes the tests press.
const webDriverKeys = { Space: ' ', Enter: '\uE007', ArrowLeft: '\uE012', ArrowRight: '\uE014' };
function webDriverKey(code) {
  if (webDriverKeys[code]) return webDriverKeys[code];
  if (/^Key[A-Z]$/.test(code)) return code.slice(3).toLowerCase();
  if (/^Digit[0-9]$/.test(code)) return code.slice(5);
  throw new Error(`no WebDriver key for ${code}`);
}

async function startWebKit() {
  // Xvfb writes the display's number and its line end in two writes, which may arrive apart.
  let number = '';
  const display = await startProgram('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], {},
    (said, kind, data) => {
      if (kind !== 'fd3') return null;
      number += data;
      return /^\d+\n/.test(number) ? number.trim() : null;
    });
  const port = await freePort();
  const env = { ...process.env, DISPLAY: ':' + display.value };
  // WebKitWebDriver says nothing when it is up: the first session request retries until it
  // listens.
  // What it and the browser it starts say last is kept: a session that ends under a test
  // (the browser gone) is reported with it.
  const driver = { child: spawn('WebKitWebDriver', ['--port=' + port], { env, stdio: ['ignore', 'pipe', 'pipe'] }), said: '' };
  for (const stream of [driver.child.stdout, driver.child.stderr])
    stream.on('data', (data) => { driver.said = (driver.said + data).slice(-1500); });
  const base = `http://127.0.0.1:${port}`;
  async function call(method, where, body) {
    const response = await fetch(base + where, { method, headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body), signal: AbortSignal.timeout(40000) });
    const answer = await response.json();
    if (answer.value && answer.value.error) {
      const ended = answer.value.error === 'invalid session id' ? `; the browser has ended, its driver said: ${driver.said.trim() || 'nothing'}` : '';
      throw new Error(`WebDriver ${where}: ${answer.value.error}: ${answer.value.message}${ended}`);
    }
    return answer.value;
  }
  let session;
  for (let attempt = 0; ; attempt++) {
    try {
      session = await call('POST', '/session', { capabilities: { alwaysMatch: {
        'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] } } } });
      break;
    } catch (error) {
      if (attempt >= 50 || !/fetch failed|ECONNREFUSED/.test(String(error.cause || error))) throw error;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
  const at = `/session/${session.sessionId}`;
  const home = await call('GET', `${at}/window`);  // stays open: the session ends with its last window
  let current = home;
  const select = async (handle) => {
    if (current !== handle) await call('POST', `${at}/window`, { handle });
    current = handle;
  };
  function tab(handle) {
    return {
      goto: async (url) => { await select(handle); await call('POST', `${at}/url`, { url }); },
      reload: async () => { await select(handle); await call('POST', `${at}/refresh`, {}); },
      async evaluate(fn, ...args) {
        await select(handle);
        const script = `const done = arguments[arguments.length - 1];
          Promise.resolve().then(() => (${fn}).apply(null, Array.prototype.slice.call(arguments, 0, -1)))
            .then((value) => done({ value: value === undefined ? null : value }), (error) => done({ error: String(error) }));`;
        const answer = await call('POST', `${at}/execute/async`, { script, args });
        if (answer.error) throw new Error(answer.error);
        return answer.value === null ? undefined : answer.value;
      },
      async press(code) {
        await select(handle);
        const value = webDriverKey(code);
        await call('POST', `${at}/actions`, { actions: [{ type: 'key', id: 'keyboard',
          actions: [{ type: 'keyDown', value }, { type: 'keyUp', value }] }] });
      },
      front: () => select(handle),
      async click(selector) {
        await select(handle);
        const element = await call('POST', `${at}/element`, { using: 'css selector', value: selector });
        await call('POST', `${at}/element/${Object.values(element)[0]}/click`, {});
      },
      close: async () => {
        await select(handle);
        await call('DELETE', `${at}/window`);
        current = null;
        await select(home);
      },
    };
  }
  return {
    name: 'webkit',
    // The first window stays open (the session ends with its last window).
    async newTab() {
      const made = await call('POST', `${at}/window/new`, { type: 'window' });
      return tab(made.handle);
    },
    async close() {
      await call('DELETE', at).catch(() => {});
      driver.child.kill();
      display.child.kill();
    },
  };
}

async function startEngine(name) {
  return name === 'webkit' ? startWebKit() : startPuppeteer(name);
}

module.exports = { startEngine, press, smallMachine, patience };
