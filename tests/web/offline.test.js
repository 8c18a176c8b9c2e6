// offline.test.js - after one visit the page plays with no network, and a new version of the
// site is served at the next load and then kept in place of the old one.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const h = require('./helpers');

const env = h.useBrowser();

// The network gone: the site's server stops and drops every connection.
function cut(served) {
  return new Promise((resolve) => {
    served.server.close(resolve);
    served.server.closeAllConnections();
  });
}

async function keptCaches(page) {
  return page.evaluate(() => caches.keys());
}

test('after one visit the page plays with no network; a new version replaces the kept files', async () => {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'tiltblox-site-'));
  for (const name of fs.readdirSync(h.site)) fs.copyFileSync(path.join(h.site, name), path.join(copy, name));
  let served = await h.serve(copy);
  const { page, errors, context } = await h.openPage(env.browser);
  try {
    await page.goto(served.url);
    await h.waitForWant(page, 'anyKey');
    // The files are kept once the service worker runs the page.
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10000 });
    const first = await keptCaches(page);
    assert.strictEqual(first.length, 1, `caches: ${first}`);

    await cut(served);
    await page.reload();
    await h.waitForWant(page, 'anyKey');
    await h.press(page, 'Space');
    await h.waitForWant(page, 'play');

    // A new version of the site (its page and its service worker, as a new build writes them).
    fs.writeFileSync(path.join(copy, 'index.html'),
      fs.readFileSync(path.join(copy, 'index.html'), 'utf8').replace('<title>TILTBLOX</title>', '<title>TILTBLOX new</title>'));
    fs.writeFileSync(path.join(copy, 'sw.js'),
      fs.readFileSync(path.join(copy, 'sw.js'), 'utf8').replace(/tiltblox-[0-9a-f]+/, 'tiltblox-0000000000000000'));
    served = await h.serve(copy, served.port);
    await page.reload();
    assert.strictEqual(await page.title(), 'TILTBLOX new', 'the new version is not served after one reload');
    await h.waitForWant(page, 'anyKey');
    await page.waitForFunction(async () => {
      const names = await caches.keys();
      return names.length === 1 && names[0] === 'tiltblox-0000000000000000';
    }, { timeout: 10000 }).catch(async () => {
      throw new Error(`the kept files are not the new version's: ${await keptCaches(page)}`);
    });

    await cut(served);
    await page.reload();
    assert.strictEqual(await page.title(), 'TILTBLOX new', 'without a network the old version came back');
    await h.waitForWant(page, 'anyKey');
    assert.deepStrictEqual(errors, []);
  } finally {
    await context.close();
    if (served.server.listening) await cut(served);
    fs.rmSync(copy, { recursive: true, force: true });
  }
});

test('the page can be installed: a manifest with the icons, full screen, landscape', async () => {
  const manifest = JSON.parse(fs.readFileSync(path.join(h.site, 'manifest.webmanifest'), 'utf8'));
  assert.strictEqual(manifest.display, 'fullscreen');
  assert.strictEqual(manifest.orientation, 'landscape');
  for (const icon of manifest.icons) {
    const png = fs.readFileSync(path.join(h.site, icon.src));
    const [width, height] = icon.sizes.split('x').map(Number);
    assert.strictEqual(png.readUInt32BE(16), width, `${icon.src} is not ${icon.sizes}`);
    assert.strictEqual(png.readUInt32BE(20), height, `${icon.src} is not ${icon.sizes}`);
  }
  const { page, errors, context } = await h.openPage(env.browser);
  const session = await page.createCDPSession();
  await page.goto(env.url);
  await h.waitForWant(page, 'anyKey');
  const { errors: manifestErrors } = await session.send('Page.getAppManifest');
  assert.deepStrictEqual(manifestErrors, []);
  assert.deepStrictEqual(errors, []);
  await context.close();
});
