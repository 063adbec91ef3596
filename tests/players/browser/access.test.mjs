// The published pages for everyone: axe-core (the accessibility engine sites
// are audited with) finds nothing on any player's page or e-mail page, with
// and without a transcript; the player works with the keyboard alone and says
// what it does; the transcript is text, never markup. Headless Chromium,
// driven by playwright-core, on pages this test serves on 127.0.0.1; axe is
// put into the pages from the installed package, nothing is fetched.
//
// Environment: MURMELO_BIN_DIR, MURMELO_SOURCE_DIR, CHIMEWAV, CHROMIUM
// (default /usr/bin/chromium).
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
if (!fs.existsSync(path.join(sourceDir, 'node_modules', 'axe-core'))) {
  throw new Error(`the browser test tools are not installed: run npm ci in ${sourceDir}`);
}
const require = createRequire(path.join(sourceDir, 'package.json'));
const { chromium } = require('playwright-core');
const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
const ruffleDir = path.dirname(require.resolve('@ruffle-rs/ruffle/package.json'));

const wcag = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa'];
const players = fs.readdirSync(path.join(binDir, 'SWF'))
  .filter((f) => f.endsWith('.swf')).map((f) => f.slice(0, -4)).sort();
const recording = 'Welcome Q&A #2';
const published = 'Welcome_Q%26A_%232';
// markup, quotes and script that must stay words on the page
const transcript = 'Welcome to "Q&A" <b>#2</b>!\r\n'
  + '<img src=x onerror=alert(document.domain)><script>alert(1)</script> Grüße – 日本語\r\n';
const transcriptText = transcript.replaceAll('\r\n', '\n').trim();
const squeeze = (s) => s.replace(/\s+/g, ' ').trim();

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'murmelo-access-'));
const mp3Dir = path.join(work, 'mp3');
fs.mkdirSync(mp3Dir);
execFileSync(process.env.CHIMEWAV, [path.join(work, 'tune.wav'),
  ...[523, 587, 659, 698, 784, 880, 988, 1047, 988, 880, 784, 698]]);
execFileSync(path.join(binDir, 'wav2mp3'),
  [path.join(work, 'tune.wav'), path.join(mp3Dir, `${recording}.mp3`), '22050', '1', '48'], { stdio: 'pipe' });
fs.writeFileSync(path.join(work, 'transcript.txt'), transcript);
fs.writeFileSync(path.join(work, 'de.ini'), '[Strings]\nWebPageLanguage=de\nWebPlayerLbl=Sprachnachricht\n'
  + 'WebPlayBtn=Abspielen\nWebPauseBtn=Anhalten\nWebStopBtn=Beenden\nWebProgressLbl=Fortschritt\n'
  + 'WebTranscriptLbl=Abschrift\n');

let setCount = 0;
// A published set made by pubset in a folder of its own; returns its folder
// under the served root and the one-line page code.
function makeSet(player, extra = []) {
  const id = `set${++setCount}`;
  const swfDir = path.join(work, id, 'swf');
  const genDir = path.join(work, id, 'gen');
  fs.mkdirSync(swfDir, { recursive: true });
  fs.mkdirSync(genDir, { recursive: true });
  for (const ext of ['.swf', '.htm']) {
    fs.copyFileSync(path.join(binDir, 'SWF', player + ext), path.join(swfDir, player + ext));
  }
  const out = execFileSync(path.join(binDir, 'pubset'), ['--mp3-folder', mp3Dir, '--swf-folder', swfDir,
    '--gen-folder', genDir, '--recording', recording, '--player', player, '--url', `${base}/${id}/gen`,
    '--autostart', '0', ...extra], { encoding: 'utf8' }).split('\n');
  const pageCode = out.find((l) => l.startsWith('page-code: ')).slice('page-code: '.length);
  return { dir: `/${id}/gen`, id, pageCode };
}

let server;
let base;
let browser;
let context;

before(async () => {
  ({ server, base } = await startServer(work, ruffleDir));
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required', '--disable-gpu',
      '--no-first-run', '--disable-background-networking', '--disable-component-update',
      '--disable-sync'],
  });
  context = await browser.newContext({ viewport: { width: 640, height: 480 } });
  await context.route(/.*/, (route) => {
    const u = new URL(route.request().url());
    if (u.protocol === 'data:' || u.hostname === '127.0.0.1') route.continue();
    else route.abort();
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  fs.rmSync(work, { recursive: true, force: true });
});

// A tab that records page errors and every dialog (script a transcript
// smuggled in would alert).
async function open(url, viewport) {
  const page = await context.newPage();
  if (viewport) await page.setViewportSize(viewport);
  page.errors = [];
  page.dialogs = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  page.on('dialog', (d) => { page.dialogs.push(d.message()); d.dismiss().catch(() => {}); });
  await page.goto(url);
  // the player has read its parameter file
  await page.waitForFunction(() => document.getElementById('vm').getAttribute('data-params') === 'read');
  return page;
}

// axe's violations, each with the elements it found, in every frame.
async function audit(page, tags) {
  for (const frame of page.frames()) await frame.addScriptTag({ content: axeSource });
  const result = await page.evaluate((values) => window.axe.run(document, {
    runOnly: { type: 'tag', values },
  }), tags);
  return result.violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
}

// What the page tells a screen reader and a reader of its markup.
const facts = (page) => page.evaluate(() => {
  const vm = document.getElementById('vm');
  const text = document.getElementById('vmTranscript');
  const details = document.querySelector('details');
  return {
    lang: document.documentElement.lang,
    title: document.title,
    player: vm.getAttribute('aria-label'),
    describedBy: vm.getAttribute('aria-describedby'),
    names: [...vm.querySelectorAll('button')].map((b) => b.getAttribute('aria-label')),
    progress: document.getElementById('vmProgress').getAttribute('aria-label'),
    h1: [...document.querySelectorAll('h1')].map((h) => h.textContent),
    mains: document.querySelectorAll('main').length,
    transcript: text && text.textContent,
    transcriptElements: text && text.children.length,
    details: details && { open: details.open, summary: details.querySelector('summary').textContent },
  };
});

const audioState = (page) => page.evaluate(() => {
  const a = document.getElementById('vmAudio');
  const pressed = (act) => document.querySelector(`[data-act=${act}]`).getAttribute('aria-pressed');
  return {
    time: a.currentTime, paused: a.paused, play: pressed('play'), pause: pressed('pause'),
    progress: Number(document.getElementById('vmProgress').getAttribute('aria-valuenow')),
  };
});

async function timeAdvancesPast(page, t) {
  try {
    await page.waitForFunction((t0) => document.getElementById('vmAudio').currentTime > t0, t,
      { timeout: 15000 });
  } catch {
    throw new Error(`the sound did not play past ${t} s: ${JSON.stringify(await audioState(page))}`);
  }
}

// The focused element, and whether it shows a ring a sighted keyboard user sees.
const focused = (page) => page.evaluate(() => {
  const e = document.activeElement;
  const s = getComputedStyle(e);
  return {
    act: e.getAttribute('data-act') || e.tagName.toLowerCase(),
    ring: e.matches(':focus-visible') && s.outlineStyle === 'solid' && parseFloat(s.outlineWidth) >= 2
      && s.boxShadow !== 'none',
  };
});

for (const player of players) {
  describe(`${player}: published for everyone`, () => {
    for (const withTranscript of [false, true]) {
      test(`no axe violations ${withTranscript ? 'with' : 'without'} a transcript`, async () => {
        const set = makeSet(player, withTranscript
          ? ['--transcript-file', path.join(work, 'transcript.txt')] : []);
        const page = await open(`${base}${set.dir}/${published}.htm`);
        assert.deepEqual(await audit(page, wcag), []);
        const f = await facts(page);
        assert.deepEqual([f.lang, f.title, f.player, f.names, f.progress, f.mains],
          ['en', recording, 'Voice message', ['Play', 'Pause', 'Stop'], 'Progress', 0]);
        if (withTranscript) {
          assert.equal(f.transcript, transcriptText);
          assert.equal(f.transcriptElements, 0, 'the transcript holds no elements');
          assert.deepEqual(f.details, { open: false, summary: 'Transcript' });
          assert.equal(f.describedBy, 'vmTranscript');
        } else {
          assert.deepEqual([f.transcript, f.details, f.describedBy], [null, null, null]);
        }
        assert.deepEqual([page.errors, page.dialogs], [[], []]);
        await page.close();

        const email = await open(`${base}${set.dir}/${published}_email.htm`);
        assert.deepEqual(await audit(email, [...wcag, 'best-practice']), []);
        const e = await facts(email);
        assert.deepEqual([e.lang, e.h1, e.mains, e.details], ['en', [recording], 1, null]);
        if (withTranscript) {
          assert.equal(e.transcript, transcriptText);
          assert.equal(e.transcriptElements, 0);
          assert.ok(await email.isVisible('#vmTranscript'), 'shown under the player');
        } else {
          assert.equal(e.transcript, null);
        }
        assert.deepEqual([email.errors, email.dialogs], [[], []]);
        await email.close();
      });
    }

    test('the keyboard alone plays, pauses, resumes and stops; state and progress are told', async () => {
      const set = makeSet(player, ['--transcript-file', path.join(work, 'transcript.txt')]);
      const page = await open(`${base}${set.dir}/${published}.htm`);
      assert.deepEqual(await audioState(page), { time: 0, paused: true, play: 'false', pause: 'false', progress: 0 });

      await page.keyboard.press('Tab');
      assert.deepEqual(await focused(page), { act: 'play', ring: true });
      await page.keyboard.press('Enter');
      await timeAdvancesPast(page, 0.3);
      let s = await audioState(page);
      assert.deepEqual([s.paused, s.play, s.pause], [false, 'true', 'false']);
      // what a screen reader meets while it plays is as clean
      assert.deepEqual(await audit(page, wcag), []);

      await page.keyboard.press('Tab');
      assert.deepEqual(await focused(page), { act: 'pause', ring: true });
      await page.keyboard.press('Space');
      await page.waitForFunction(() => document.getElementById('vmAudio').paused);
      const pausedAt = (await audioState(page)).time;
      await page.waitForTimeout(300);
      s = await audioState(page);
      assert.deepEqual([s.time, s.play, s.pause], [pausedAt, 'false', 'true'], 'Pause holds the position');
      assert.ok(s.progress > 0 && s.progress < 100, `progress ${s.progress}`);

      await page.keyboard.press('Shift+Tab');
      assert.equal((await focused(page)).act, 'play');
      await page.keyboard.press('Space');
      await timeAdvancesPast(page, pausedAt + 0.1);

      await page.keyboard.press('Tab');
      await page.keyboard.press('Tab');
      assert.deepEqual(await focused(page), { act: 'stop', ring: true });
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => document.getElementById('vmAudio').paused);
      assert.deepEqual(await audioState(page), { time: 0, paused: true, play: 'false', pause: 'false', progress: 0 });

      // then the transcript's disclosure, opened from the keyboard
      await page.keyboard.press('Tab');
      assert.deepEqual(await focused(page), { act: 'summary', ring: true });
      await page.keyboard.press('Enter');
      assert.equal((await facts(page)).details.open, true);
      assert.ok(await page.isVisible('#vmTranscript'));
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  });
}

// The frame of the page code is the player's size: only the player shows
// there, and the transcript still describes the player to a screen reader.
test('in a frame of the player\'s size only the player shows, described by the transcript', async () => {
  const set = makeSet(players[0], ['--transcript-file', path.join(work, 'transcript.txt')]);
  fs.writeFileSync(path.join(work, set.id, 'site.htm'), '<!DOCTYPE html><html lang="en"><head>'
    + '<meta charset="utf-8"><title>Our news</title></head><body><main><h1>Our news</h1>\n'
    + `${set.pageCode}\n</main></body></html>\n`);
  const site = await context.newPage();
  await site.goto(`${base}/${set.id}/site.htm`);
  const frame = await (await site.waitForSelector('iframe')).contentFrame();
  await frame.waitForFunction(() => document.getElementById('vm').getAttribute('data-params') === 'read');
  assert.deepEqual(await audit(site, wcag), []);
  assert.deepEqual(await frame.evaluate(() => [
    getComputedStyle(document.querySelector('details')).display,
    document.documentElement.scrollHeight <= 75,
  ]), ['none', true]);
  await site.close();

  // the same page in a window the frame's size, as a screen reader gets it
  const page = await open(`${base}${set.dir}/${published}.htm`, { width: 200, height: 75 });
  const cdp = await context.newCDPSession(page);
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  const group = nodes.find((n) => n.role && n.role.value === 'group' && n.name && n.name.value === 'Voice message');
  assert.ok(group, 'the player is a named group');
  assert.equal(squeeze(group.description.value), squeeze(transcriptText));
  const bar = nodes.find((n) => n.role && n.role.value === 'progressbar');
  assert.equal(bar.name.value, 'Progress');
  await page.close();
});

// A catalogue in another language publishes pages in that language.
test('a German catalogue publishes German pages that axe finds clean', async () => {
  const set = makeSet(players[0], ['--transcript-file', path.join(work, 'transcript.txt'),
    '--catalogue', path.join(work, 'de.ini')]);
  const page = await open(`${base}${set.dir}/${published}.htm`);
  assert.deepEqual(await audit(page, wcag), []);
  const f = await facts(page);
  assert.deepEqual([f.lang, f.player, f.names, f.progress, f.details.summary],
    ['de', 'Sprachnachricht', ['Abspielen', 'Anhalten', 'Beenden'], 'Fortschritt', 'Abschrift']);
  await page.close();
  const email = await open(`${base}${set.dir}/${published}_email.htm`);
  assert.deepEqual(await audit(email, [...wcag, 'best-practice']), []);
  assert.equal(await email.textContent('#vmTranscriptTitle'), 'Abschrift');
  await email.close();
});
