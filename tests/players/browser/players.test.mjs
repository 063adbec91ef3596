// The players in a real browser engine: Debian's Chromium, headless, driven
// by playwright-core. Every page is served by this test on 127.0.0.1, Ruffle
// (the Flash runtime) included; nothing is fetched from anywhere else.
//
// Environment: MURMELO_BIN_DIR (the program folder), MURMELO_SOURCE_DIR (for
// node_modules), CHROMIUM (default /usr/bin/chromium).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';

const binDir = process.env.MURMELO_BIN_DIR;
const sourceDir = process.env.MURMELO_SOURCE_DIR;
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';
if (!fs.existsSync(path.join(sourceDir, 'node_modules', 'playwright-core'))) {
  throw new Error(`the browser test tools are not installed: run npm ci in ${sourceDir}`);
}
const require = createRequire(path.join(sourceDir, 'package.json'));
const { chromium } = require('playwright-core');
const ruffleDir = path.dirname(require.resolve('@ruffle-rs/ruffle/package.json'));

const players = fs.readdirSync(path.join(binDir, 'SWF'))
  .filter((f) => f.endsWith('.swf')).map((f) => f.slice(0, -4)).sort();
const recording = 'My Message';
const published = 'My_Message';

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'murmelo-players-'));
const mp3Dir = path.join(work, 'mp3');
fs.mkdirSync(mp3Dir);
// any short MP3 will do as the recording; the chime is one
fs.copyFileSync(path.join(binDir, 'SWF', `${players[0]}.mp3`), path.join(mp3Dir, `${recording}.mp3`));

let setCount = 0;
// A published set made by the program's own generation code, in a folder of
// its own; the sample parameter file is written beside a private copy of
// the players. Returns the folder names under the served root.
function makeSet(player, opts) {
  const id = `set${++setCount}`;
  const swfDir = path.join(work, id, 'swf');
  const genDir = path.join(work, id, 'gen');
  fs.mkdirSync(swfDir, { recursive: true });
  fs.mkdirSync(genDir, { recursive: true });
  for (const ext of ['.swf', '.htm', '.mp3']) {
    fs.copyFileSync(path.join(binDir, 'SWF', player + ext), path.join(swfDir, player + ext));
  }
  const args = ['--mp3-folder', mp3Dir, '--swf-folder', swfDir, '--gen-folder', genDir,
    '--recording', recording, '--player', player];
  for (const [k, v] of Object.entries(opts)) args.push(`--${k}`, String(v));
  execFileSync(path.join(binDir, 'pubset'), args, { stdio: 'pipe' });
  return { gen: `/${id}/gen`, swf: `/${id}/swf`, genDir, swfDir };
}

// --- the test's own web server ------------------------------------------------
const types = {
  '.htm': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.swf': 'application/x-shockwave-flash', '.mp3': 'audio/mpeg', '.txt': 'text/plain',
};
const requests = []; // { path, range }
const ruffleHead = '<script>window.RufflePlayer = { config: { autoplay: "on", '
  + 'unmuteOverlay: "hidden", splashScreen: false, publicPath: "/ruffle/", '
  + 'warnOnUnsupportedContent: false, openUrlMode: "deny", preferredRenderer: "canvas" } };</script>'
  + '<script src="/ruffle/ruffle.js"></script>';

function serve(req, res) {
  const url = new URL(req.url, 'http://127.0.0.1');
  const p = decodeURIComponent(url.pathname);
  requests.push({ path: p, range: req.headers.range });
  const file = p.startsWith('/ruffle/')
    ? path.join(ruffleDir, path.normalize(p.slice('/ruffle/'.length)))
    : path.join(work, path.normalize(p));
  if (!file.startsWith(work) && !file.startsWith(ruffleDir)) {
    res.writeHead(403).end();
    return;
  }
  let body;
  try {
    body = fs.readFileSync(file);
  } catch {
    res.writeHead(404).end();
    return;
  }
  // ?ruffle=1 serves a page with Ruffle loaded, as a site owner may add it
  if (url.searchParams.get('ruffle') === '1' && file.endsWith('.htm')) {
    body = Buffer.from(body.toString('latin1').replace(/<\/head>/i, `${ruffleHead}</head>`), 'latin1');
  }
  const type = types[path.extname(file)] || 'application/octet-stream';
  const size = body.length;
  const range = /^bytes=(\d+)-(\d*)$/.exec(req.headers.range || '');
  if (range) { // media elements seek with ranges
    const start = Number(range[1]);
    const end = range[2] ? Math.min(Number(range[2]), size - 1) : size - 1;
    res.writeHead(206, {
      'Content-Type': type, 'Accept-Ranges': 'bytes',
      'Content-Range': `bytes ${start}-${end}/${size}`, 'Content-Length': end - start + 1,
    });
    res.end(body.subarray(start, end + 1));
    return;
  }
  // Ruffle's own files may be cached, so its engine is compiled once per run
  const cache = p.startsWith('/ruffle/') ? 'max-age=3600' : 'no-store';
  res.writeHead(200, {
    'Content-Type': type, 'Accept-Ranges': 'bytes', 'Content-Length': size, 'Cache-Control': cache,
  });
  res.end(body);
}

let server;
let base;
let browser;
let context;

before(async () => {
  server = http.createServer(serve);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${server.address().port}`;
  browser = await chromium.launch({
    executablePath: chromiumPath,
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required', '--disable-gpu',
      '--no-first-run', '--disable-background-networking', '--disable-component-update',
      '--disable-sync'],
  });
  context = await browser.newContext({ viewport: { width: 400, height: 200 } });
  // the test's own server is the only place a page may reach
  await context.route(/.*/, (route) => {
    const u = new URL(route.request().url());
    if (u.protocol === 'file:' || u.protocol === 'data:' || u.hostname === '127.0.0.1') route.continue();
    else route.abort();
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  fs.rmSync(work, { recursive: true, force: true });
});

async function newPage() {
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  return page;
}

// What the HTML player shows: its parameter state and the visible buttons.
async function shown(page) {
  await page.waitForFunction(() => document.getElementById('vm').getAttribute('data-params'));
  return page.evaluate(() => ({
    params: document.getElementById('vm').getAttribute('data-params'),
    buttons: ['play', 'pause', 'stop'].filter(
      (a) => !document.querySelector(`[data-act=${a}]`).hidden),
  }));
}

const audioTime = (page) => page.evaluate(() => document.getElementById('vmAudio').currentTime);
const audioPaused = (page) => page.evaluate(() => document.getElementById('vmAudio').paused);
// A loaded machine may take a while to start sound; say what the audio did.
async function timeAdvancesPast(page, t) {
  try {
    await page.waitForFunction((t0) => document.getElementById('vmAudio').currentTime > t0, t,
      { timeout: 15000 });
  } catch (e) {
    const a = await page.evaluate(() => {
      const el = document.getElementById('vmAudio');
      return { time: el.currentTime, paused: el.paused, ready: el.readyState,
        network: el.networkState, error: el.error && el.error.message, src: el.currentSrc };
    });
    throw new Error(`the sound did not play past ${t} s: ${JSON.stringify(a)}`);
  }
}
// --- the HTML player, the fallback of every page --------------------------------
for (const player of players) {
  describe(`${player}: the page's own player`, () => {
    test('shows the chosen buttons, plays, pauses, resumes and rewinds', async () => {
      const set = makeSet(player, { autostart: 0, playbtn: 1, pausebtn: 1, stopbtn: 1 });
      const page = await newPage();
      await page.goto(`${base}${set.gen}/${published}.htm`);
      assert.deepEqual(await shown(page), { params: 'read', buttons: ['play', 'pause', 'stop'] });
      await page.waitForTimeout(300);
      assert.equal(await audioPaused(page), true, 'no auto start');

      await page.click('[data-act=play]');
      await timeAdvancesPast(page, 0.3);
      await page.click('[data-act=pause]');
      const pausedAt = await audioTime(page);
      await page.waitForTimeout(300);
      assert.equal(await audioTime(page), pausedAt, 'Pause holds the position');
      await page.click('[data-act=play]');
      await timeAdvancesPast(page, pausedAt + 0.1);
      assert.ok(await audioTime(page) > pausedAt, 'Play resumes, not from the start');
      await page.click('[data-act=stop]');
      assert.equal(await audioPaused(page), true);
      assert.equal(await audioTime(page), 0, 'Stop rewinds');
      assert.deepEqual(page.errors, []);
      await page.close();
    });

    test('starts by itself with autostart=1 and shows only the chosen buttons', async () => {
      const set = makeSet(player, { autostart: 1, playbtn: 0, pausebtn: 0, stopbtn: 1 });
      const page = await newPage();
      await page.goto(`${base}${set.gen}/${published}.htm`);
      assert.deepEqual(await shown(page), { params: 'read', buttons: ['stop'] });
      await timeAdvancesPast(page, 0.2);
      // the published set has no end-of-play link: play to the end and look
      await page.evaluate(() => {
        const a = document.getElementById('vmAudio');
        a.currentTime = Math.max(0, a.duration - 0.3);
      });
      await page.waitForFunction(() => document.getElementById('vmAudio').paused, null, { timeout: 15000 });
      assert.equal(await audioTime(page), 0, 'rewound at the end');
      assert.equal(await page.isVisible('#vmLink'), false);
      assert.deepEqual(page.errors, []);
      await page.close();
    });

    test('the sample shows the end-of-play link with the affiliate', async () => {
      const set = makeSet(player, {
        autostart: 1, playbtn: 1, pausebtn: 0, stopbtn: 0, reseller: 1, affiliate: 'abc d',
      });
      const page = await newPage();
      await page.goto(`${base}${set.swf}/${player}.htm`);
      assert.deepEqual(await shown(page), { params: 'read', buttons: ['play'] });
      await timeAdvancesPast(page, 0.1);
      assert.equal(await page.isVisible('#vmLink'), false, 'no link while playing');
      await page.evaluate(() => {
        const a = document.getElementById('vmAudio');
        a.currentTime = Math.max(0, a.duration - 0.3);
      });
      await page.waitForSelector('#vmLink', { state: 'visible', timeout: 15000 });
      assert.match(await page.getAttribute('#vmLink', 'href'), /\?aff=abc%20d$/);
      await page.close();
    });

    test('opened from disk it cannot read the parameters and shows all buttons', async () => {
      const set = makeSet(player, { autostart: 1, playbtn: 0, pausebtn: 0, stopbtn: 0 });
      const page = await newPage();
      await page.goto(`file://${set.genDir}/${published}.htm`);
      assert.deepEqual(await shown(page), { params: 'missing', buttons: ['play', 'pause', 'stop'] });
      await page.waitForTimeout(300);
      assert.equal(await audioPaused(page), true, 'no auto start without parameters');
      await page.close();
    });

    test('the e-mail page resizes and moves its window', async () => {
      const set = makeSet(player, { autostart: 0 });
      const page = await newPage();
      await page.goto(`${base}${set.gen}/${published}.htm`);
      const [popup] = await Promise.all([
        page.waitForEvent('popup'),
        page.evaluate((u) => { window.open(u, 'voice', 'width=420,height=380'); },
          `${base}${set.gen}/${published}_email.htm`),
      ]);
      await popup.waitForLoadState('load');
      await popup.waitForFunction(() => window.outerWidth === 250, null, { timeout: 15000 });
      assert.deepEqual(await popup.evaluate(() => [outerWidth, outerHeight, screenX, screenY]),
        [250, 250, 50, 50]);
      assert.deepEqual((await shown(popup)).buttons, ['play', 'pause', 'stop']);
      await popup.close();
      await page.close();
    });
  });
}

// --- the Flash movies, run by Ruffle ----------------------------------------------
// The movie's drawing of one button, as a screenshot of its area.
const playArea = {
  RoundButton: { x: 6, y: 6, width: 63, height: 63 },
  SlimBar: { x: 8, y: 3, width: 26, height: 24 },
  CompactPanel: { x: 50, y: 30, width: 40, height: 30 },
};
const pauseArea = {
  RoundButton: { x: 78, y: 20, width: 34, height: 34 },
  SlimBar: { x: 34, y: 3, width: 22, height: 24 },
  CompactPanel: { x: 100, y: 30, width: 40, height: 30 },
};

async function ruffleShot(player, opts) {
  const set = makeSet(player, opts);
  const page = await newPage();
  const mp3 = `${set.gen}/${published}.mp3`;
  const txt = `${set.gen}/${published}.txt`;
  await page.goto(`${base}${set.gen}/${published}.htm?ruffle=1`);
  // Ruffle takes the object in place of the HTML player
  await page.waitForSelector('ruffle-object, ruffle-embed', { timeout: 15000 });
  // auto start: the movie asks for the sound once it has read its parameters
  const deadline = Date.now() + 20000;
  while (!requests.some((r) => r.path === mp3) && Date.now() < deadline) await page.waitForTimeout(100);
  const firstTxt = requests.findIndex((r) => r.path === txt);
  const firstMp3 = requests.findIndex((r) => r.path === mp3);
  await page.waitForTimeout(400);
  const play = await page.screenshot({ clip: playArea[player] });
  const pause = await page.screenshot({ clip: pauseArea[player] });
  const movieSound = requests.some((r) => r.path === mp3 && !r.range);
  await page.close();
  return { firstTxt, firstMp3, play, pause, movieSound, errors: page.errors };
}

for (const player of players) {
  test(`${player}: the Flash movie reads its parameters and streams its sound`, async () => {
    assert.ok(playArea[player], `no button areas known for ${player}`);
    const withPlay = await ruffleShot(player, { autostart: 1, playbtn: 1, pausebtn: 1, stopbtn: 1 });
    const without = await ruffleShot(player, { autostart: 1, playbtn: 0, pausebtn: 1, stopbtn: 1 });
    for (const run of [withPlay, without]) {
      assert.ok(run.firstTxt >= 0, 'the parameter file was requested');
      assert.ok(run.firstMp3 > run.firstTxt, 'the sound was requested after the parameters');
      assert.ok(run.movieSound, 'the movie itself fetched the sound');
      assert.deepEqual(run.errors, []);
    }
    assert.notDeepEqual(withPlay.play, without.play, 'playbtn=0 removes the Play button');
    assert.deepEqual(withPlay.pause, without.pause, 'the Pause button is drawn alike in both');
  });
}
