// The players in a real browser engine: Debian's Chromium, headless, driven
// by playwright-core. Every page is served by this test on 127.0.0.1, Ruffle
// (the Flash runtime) included; nothing is fetched from anywhere else.
//
// Environment: MURMELO_BIN_DIR (the program folder), MURMELO_SOURCE_DIR (for
// node_modules), CHIMEWAV (our tone synthesiser), CHROMIUM (default
// /usr/bin/chromium).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import zlib from 'node:zlib';
import path from 'node:path';
import { createRequire } from 'node:module';
import { startServer } from './testserver.mjs';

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
// the recording: a tune of some seconds, made by our own tools, long enough
// to pause and resume while it plays
execFileSync(process.env.CHIMEWAV, [path.join(work, 'tune.wav'),
  ...[523, 587, 659, 698, 784, 880, 988, 1047, 988, 880, 784, 698, 659, 587, 523, 440]]);
execFileSync(path.join(binDir, 'wav2mp3'),
  [path.join(work, 'tune.wav'), path.join(mp3Dir, `${recording}.mp3`), '22050', '1', '48'], { stdio: 'pipe' });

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

let requests; // { path, range, status }
let server;
let base;
let browser;
let context;

before(async () => {
  ({ server, base, requests } = await startServer(work, ruffleDir));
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
// Where each movie draws its parts (see its description in assets/SWF).
const movieParts = {
  RoundButton: {
    play: { x: 6, y: 6, width: 63, height: 63 }, pause: { x: 78, y: 20, width: 34, height: 34 },
    playAt: [37, 37], pauseAt: [95, 37], stopAt: [135, 37],
    bar: { x0: 76, x1: 176, y: 61, colour: [0xe3, 0x64, 0x14] },
    link: { at: [186, 37], colour: [0x0f, 0x4c, 0x5c] },
    playButton: { at: [14, 37], colour: [0xe3, 0x64, 0x14] },
  },
  SlimBar: {
    play: { x: 8, y: 3, width: 26, height: 24 }, pause: { x: 34, y: 3, width: 22, height: 24 },
    playAt: [21, 15], pauseAt: [45, 15], stopAt: [68, 15],
    bar: { x0: 84, x1: 188, y: 15, colour: [0xef, 0x23, 0x3c] },
    link: { at: [150, 7], colour: [0xef, 0x23, 0x3c] },
    playButton: { at: [18, 15], colour: [0xed, 0xf2, 0xf4] },
  },
  CompactPanel: {
    play: { x: 50, y: 30, width: 40, height: 30 }, pause: { x: 100, y: 30, width: 40, height: 30 },
    playAt: [70, 45], pauseAt: [120, 45], stopAt: [170, 45],
    bar: { x0: 50, x1: 190, y: 14, colour: [0x10, 0xb9, 0x81] },
    link: { at: [150, 8], colour: [0x10, 0xb9, 0x81] },
    playButton: { at: [55, 45], colour: [0x10, 0xb9, 0x81] },
  },
};

// Pixels of a PNG screenshot (8-bit RGB or RGBA, not interlaced).
function decodePng(buf) {
  let pos = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const type = buf.toString('latin1', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      assert.equal(data[8], 8, 'an 8-bit screenshot');
      channels = { 2: 3, 6: 4 }[data[9]];
      assert.ok(channels && data[12] === 0, 'an RGB(A) screenshot, not interlaced');
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let i = 0; i < stride; i++) {
      const x = raw[y * (stride + 1) + 1 + i];
      const a = i >= channels ? out[y * stride + i - channels] : 0;
      const b = y > 0 ? out[(y - 1) * stride + i] : 0;
      const c = y > 0 && i >= channels ? out[(y - 1) * stride + i - channels] : 0;
      let v;
      if (filter === 0) v = x;
      else if (filter === 1) v = x + a;
      else if (filter === 2) v = x + b;
      else if (filter === 3) v = x + ((a + b) >> 1);
      else {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        v = x + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
      }
      out[y * stride + i] = v & 0xff;
    }
  }
  return { at: (x, y) => [...out.subarray(y * stride + x * channels, y * stride + x * channels + 3)] };
}

const near = (rgb, colour) => rgb.every((v, i) => Math.abs(v - colour[i]) < 40);

async function movieImage(page) {
  return decodePng(await page.screenshot({ clip: { x: 0, y: 0, width: 200, height: 75 } }));
}
// How far the progress bar is filled, in pixels.
async function barWidth(page, bar) {
  const img = await movieImage(page);
  let n = 0;
  for (let x = bar.x0; x < bar.x1; x++) n += near(img.at(x, bar.y), bar.colour) ? 1 : 0;
  return n;
}
async function until(page, what, check, ms = 15000) {
  const deadline = Date.now() + ms;
  for (;;) {
    if (await check()) return;
    assert.ok(Date.now() < deadline, `timed out waiting for ${what}`);
    await page.waitForTimeout(100);
  }
}

// Opens a page with Ruffle loaded; with auto start the movie asks for its
// parameter file and then for its sound.
async function openMovie(dir, name) {
  const page = await newPage();
  const at = (file, after) => requests.findIndex((r, i) => i > after && r.path === `${dir}/${file}`);
  await page.goto(`${base}${dir}/${name}.htm?ruffle=1`);
  await page.waitForSelector('ruffle-object, ruffle-embed', { timeout: 15000 });
  // the page's own script reads the parameter file too, so only what comes
  // after the movie counts; the HTML player would ask for the sound in ranges
  let swf;
  let txt;
  let mp3 = -1;
  await until(page, `the movie to ask for ${name}.mp3`, () => {
    swf = at(`${name}.swf`, -1);
    txt = at(`${name}.txt`, swf);
    mp3 = requests.findIndex((r, i) => i > txt && r.path === `${dir}/${name}.mp3` && !r.range);
    return swf >= 0 && txt > swf && mp3 > txt;
  }, 20000);
  await page.waitForTimeout(300);
  return page;
}

for (const player of players) {
  test(`${player}: the Flash movie reads its parameters, streams, pauses, rewinds and links`, async () => {
    const parts = movieParts[player];
    assert.ok(parts, `no drawing areas known for ${player}`);
    const click = (page, [x, y]) => page.mouse.click(x, y);

    // the published page: every button, auto start, the long recording
    const set = makeSet(player, { autostart: 1, playbtn: 1, pausebtn: 1, stopbtn: 1 });
    const page = await openMovie(set.gen, published);
    const withPlay = await page.screenshot({ clip: parts.play });
    const pauseDrawn = await page.screenshot({ clip: parts.pause });
    await until(page, 'the progress bar', async () => (await barWidth(page, parts.bar)) > 0);
    await click(page, parts.pauseAt);
    await page.waitForTimeout(300);
    const held = await barWidth(page, parts.bar);
    await page.waitForTimeout(700);
    assert.equal(await barWidth(page, parts.bar), held, 'Pause holds the position');
    assert.ok(held > 0);
    await click(page, parts.playAt);
    await until(page, 'Play to resume', async () => (await barWidth(page, parts.bar)) > held);
    await click(page, parts.stopAt);
    await page.waitForTimeout(300);
    assert.equal(await barWidth(page, parts.bar), 0, 'Stop rewinds');
    assert.deepEqual(page.errors, []);
    await page.close();

    // the sample beside the players: no Play button, and at the end the link
    // to our site with the reseller's identifier
    const sample = makeSet(player, {
      autostart: 1, playbtn: 0, pausebtn: 1, stopbtn: 1, reseller: 1, affiliate: 'abc d',
    });
    const page2 = await openMovie(sample.swf, player);
    assert.notDeepEqual(await page2.screenshot({ clip: parts.play }), withPlay,
      'playbtn=0 leaves the Play button out');
    assert.deepEqual(await page2.screenshot({ clip: parts.pause }), pauseDrawn,
      'the Pause button is drawn alike in both');
    await until(page2, 'the end-of-play link',
      async () => near((await movieImage(page2)).at(...parts.link.at), parts.link.colour));
    const [request] = await Promise.all([
      context.waitForEvent('request', { predicate: (r) => r.url().includes('murmelo'), timeout: 10000 }),
      click(page2, parts.link.at),
    ]);
    assert.equal(request.url(), 'http://www.murmelo.net/?aff=abc%20d');
    assert.deepEqual(page2.errors, []);
    await page2.close();
  });
}

// Both players fall back alike when the parameter file is missing: every
// button, no auto start. The movies share one script, so one of them stands
// for all.
test('without its parameter file a player shows every button and waits', async () => {
  const player = players.find((p) => movieParts[p]);
  const set = makeSet(player, { autostart: 1, playbtn: 0, pausebtn: 0, stopbtn: 0 });
  fs.rmSync(path.join(set.genDir, `${published}.txt`));
  const mp3 = `${set.gen}/${published}.mp3`;
  const txt = `${set.gen}/${published}.txt`;

  const page = await newPage();
  await page.goto(`${base}${set.gen}/${published}.htm`);
  assert.deepEqual(await shown(page), { params: 'missing', buttons: ['play', 'pause', 'stop'] });
  assert.equal(await audioPaused(page), true);
  await page.close();

  const movie = await newPage();
  const from = requests.length;
  await movie.goto(`${base}${set.gen}/${published}.htm?ruffle=1`);
  await movie.waitForSelector('ruffle-object, ruffle-embed', { timeout: 15000 });
  const swf = `${set.gen}/${published}.swf`;
  await until(movie, 'the movie to ask for its parameters', () => {
    const swfAt = requests.findIndex((r, i) => i >= from && r.path === swf);
    return swfAt >= 0 && requests.some((r, i) => i > swfAt && r.path === txt);
  }, 20000);
  await movie.waitForTimeout(1500);
  assert.ok(!requests.some((r) => r.path === mp3), 'no auto start');
  const parts = movieParts[player];
  assert.ok(near((await movieImage(movie)).at(...parts.playButton.at), parts.playButton.colour),
    'the Play button is drawn');
  assert.ok((await barWidth(movie, parts.bar)) === 0);
  assert.deepEqual(movie.errors, []);
  await movie.close();
});
