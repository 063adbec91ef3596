// Names people type, published and played in two browser engines: Debian's
// Chromium and Firefox ESR, both headless and driven by puppeteer-core
// (Chromium through its DevTools protocol, Firefox through WebDriver BiDi).
// For each name the program's own generation (pubset) makes the set; the
// page, the e-mail page and the one-line page code pasted into a page of the
// site must play, and nothing a name carries may run as script. Everything
// is served by this test on 127.0.0.1; any other address is refused.
//
// Environment: MURMELO_BIN_DIR, MURMELO_SOURCE_DIR, CHIMEWAV, CHROMIUM
// (default /usr/bin/chromium), FIREFOX (default /usr/bin/firefox-esr).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { startServer } from './testserver.mjs';

const binDir = process.env.MURMELO_BIN_DIR;
const sourceDir = process.env.MURMELO_SOURCE_DIR;
if (!fs.existsSync(path.join(sourceDir, 'node_modules', 'puppeteer-core'))) {
  throw new Error(`the browser test tools are not installed: run npm ci in ${sourceDir}`);
}
const require = createRequire(path.join(sourceDir, 'package.json'));
const puppeteer = require('puppeteer-core');
const ruffleDir = path.dirname(require.resolve('@ruffle-rs/ruffle/package.json'));

const names = [
  'Q&A #2', '50% off?', 'it\'s "quoted"', '<i>x', 'x",alert(document.domain),"',
  '<img src=x onerror=alert(document.domain)>', '\'-alert(1)-\'', 'Grüße aus Köln', '日本語',
];
const players = fs.readdirSync(path.join(binDir, 'SWF'))
  .filter((f) => f.endsWith('.swf')).map((f) => f.slice(0, -4)).sort();

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'murmelo-names-'));
const mp3Dir = path.join(work, 'mp3');
fs.mkdirSync(mp3Dir);
execFileSync(process.env.CHIMEWAV, [path.join(work, 'tune.wav'), 523, 659, 784, 1047, 784, 659]);
execFileSync(path.join(binDir, 'wav2mp3'),
  [path.join(work, 'tune.wav'), path.join(work, 'tune.mp3'), '22050', '1', '48'], { stdio: 'pipe' });

let site; // { server, base, requests }
const sets = [];

// One published set per name, each player in turn, in a folder of its own
// under the site; the URL box holds the site's address of that folder.
function publish(name, i, options = []) {
  const player = players[i % players.length];
  const swfDir = path.join(work, `set${i}`, 'swf');
  const genDir = path.join(work, `set${i}`, 'gen');
  fs.mkdirSync(swfDir, { recursive: true });
  fs.mkdirSync(genDir, { recursive: true });
  for (const ext of ['.swf', '.htm']) {
    fs.copyFileSync(path.join(binDir, 'SWF', player + ext), path.join(swfDir, player + ext));
  }
  fs.copyFileSync(path.join(work, 'tune.mp3'), path.join(mp3Dir, `${name}.mp3`));
  const out = execFileSync(path.join(binDir, 'pubset'), ['--mp3-folder', mp3Dir,
    '--swf-folder', swfDir, '--gen-folder', genDir, '--recording', name, '--player', player,
    '--url', `${site.base}/set${i}/gen`, ...options], { encoding: 'utf8' }).split('\n');
  const value = (key) => out.find((l) => l.startsWith(`${key}: `)).slice(key.length + 2);
  const code = out.slice(out.indexOf('code:') + 1, out.indexOf('code:') + 27);
  const pageCode = value('page-code');
  const published = name.replaceAll(' ', '_');
  // a page of the user's site with both pasted codes in it
  fs.writeFileSync(path.join(work, `set${i}`, 'site.htm'),
    `<!DOCTYPE html><html><head><meta charset="utf-8"><title>Site</title></head><body>\n${
      pageCode}\n${code.join('\n')}\n</body></html>\n`);
  return {
    name, player, published, dir: `/set${i}/gen`,
    page: pageCode.match(/src="([^"]*)"/)[1], email: value('email'), site: `${site.base}/set${i}/site.htm`,
  };
}

before(async () => {
  site = await startServer(work, ruffleDir);
  names.forEach((name, i) => sets.push(publish(name, i)));
});

after(() => {
  if (site) site.server.close();
  fs.rmSync(work, { recursive: true, force: true });
});

const engines = [
  {
    name: 'Chromium',
    launch: () => puppeteer.launch({
      browser: 'chrome', executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
      args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required', '--disable-gpu',
        '--no-first-run', '--disable-background-networking', '--disable-component-update',
        '--disable-sync'],
    }),
  },
  {
    name: 'Firefox ESR',
    launch: () => puppeteer.launch({
      browser: 'firefox', executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr', headless: true,
      extraPrefsFirefox: {
        'media.autoplay.default': 0,
        'network.captive-portal-service.enabled': false,
        'network.connectivity-service.enabled': false,
        'browser.safebrowsing.update.enabled': false,
      },
    }),
  },
];

// A tab that refuses every address but the test's own server and records
// every dialog (a script a name smuggled in would alert) and page error.
async function newTab(browser) {
  const tab = await browser.newPage();
  tab.dialogs = [];
  tab.errors = [];
  tab.on('dialog', (d) => { tab.dialogs.push(d.message()); d.dismiss().catch(() => {}); });
  tab.on('pageerror', (e) => tab.errors.push(String(e.message || e)));
  await tab.setRequestInterception(true);
  tab.on('request', (r) => {
    const u = new URL(r.url());
    if (u.hostname === '127.0.0.1' || u.protocol === 'data:' || u.protocol === 'about:') r.continue();
    else r.abort();
  });
  return tab;
}

// The player in `frame` read its parameter file and, after a click on Play,
// plays its sound past 0.3 s; the server sent the set's own MP3 for it.
async function plays(frame, set, what) {
  await frame.waitForFunction(() => {
    const vm = document.getElementById('vm');
    return vm && vm.getAttribute('data-params');
  }, { timeout: 15000 });
  const params = await frame.evaluate(() => document.getElementById('vm').getAttribute('data-params'));
  assert.equal(params, 'read', `${what}: the parameter file is found`);
  await frame.click('[data-act=play]');
  try {
    await frame.waitForFunction(() => document.getElementById('vmAudio').currentTime > 0.3,
      { timeout: 15000 });
  } catch {
    const a = await frame.evaluate(() => {
      const el = document.getElementById('vmAudio');
      return { time: el.currentTime, paused: el.paused, ready: el.readyState,
        error: el.error && el.error.message, src: el.currentSrc };
    });
    assert.fail(`${what}: the sound did not play: ${JSON.stringify(a)}`);
  }
  const mp3 = site.requests.filter((r) => r.path === `${set.dir}/${set.published}.mp3`);
  assert.ok(mp3.some((r) => r.status === 200 || r.status === 206), `${what}: the MP3 was served`);
}

for (const engine of engines) {
  describe(`${engine.name}: every name publishes a page that plays`, () => {
    let browser;
    before(async () => { browser = await engine.launch(); });
    after(async () => { if (browser) await browser.close(); });

    for (const [i, name] of names.entries()) {
      test(`${JSON.stringify(name)}: page, e-mail page and page code`, async () => {
        const set = sets[i];
        const tab = await newTab(browser);
        await tab.goto(set.page);
        await plays(tab.mainFrame(), set, 'the page');

        await tab.goto(set.email);
        await plays(tab.mainFrame(), set, 'the e-mail page');

        await tab.goto(set.site);
        const frameHandle = await tab.waitForSelector('iframe');
        const frame = await frameHandle.contentFrame();
        await plays(frame, set, 'the page code');
        assert.equal(await tab.evaluate(() => document.title), 'Site', 'the site page kept its own markup');

        await new Promise((r) => setTimeout(r, 300)); // an onerror would have fired by now
        assert.deepEqual(tab.dialogs, [], 'no script carried by the name ran');
        assert.deepEqual(tab.errors, []);
        await tab.close();
      });
    }
  });
}

// The movies find their sound and parameters from their own address: one
// name that needs encoding, in Chromium with Ruffle as the Flash runtime.
test('Chromium with Ruffle: the movie of an encoded name asks for its own files', async () => {
  const set = publish(names[0], names.length, ['--autostart', '1']);
  const browser = await engines[0].launch();
  try {
    const tab = await newTab(browser);
    const from = site.requests.length;
    await tab.goto(`${set.page}?ruffle=1`);
    await tab.waitForSelector('ruffle-object, ruffle-embed', { timeout: 15000 });
    // the page's own script reads the parameter file too, and its audio
    // element asks in ranges: only the movie asks for the whole sound
    const at = (file, after, whole = false) => site.requests.findIndex((r, k) => k > after
      && r.path === `${set.dir}/${set.published}${file}` && r.status === 200 && (!whole || !r.range));
    const deadline = Date.now() + 20000;
    for (;;) {
      const swf = at('.swf', from - 1);
      const txt = swf >= 0 ? at('.txt', swf) : -1;
      if (txt >= 0 && at('.mp3', txt, true) >= 0) break;
      assert.ok(Date.now() < deadline, 'the movie did not ask for its parameters and its sound');
      await new Promise((r) => setTimeout(r, 100));
    }
    assert.deepEqual(tab.dialogs, []);
  } finally {
    await browser.close();
  }
});
