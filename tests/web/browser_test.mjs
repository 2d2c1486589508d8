// The web build in a real browser: a phone-sized page with touch, the start panel, PLAY tapped
// by touch, bubbles tapped until one pops (the lit group while a first-play tip guides), a
// screenshot, the pause panel without QUIT, the phone turned at three moments of a level's load
// with no cloud left over the board, and a reload that must find the player record stored. Everything is read from the game's own state (fizz_state), never
// guessed from pixels.
//
// Usage: node browser_test.mjs WEB_DIR SCREENSHOT    (tests/web/run.sh sets it up)
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createRequire } from 'node:module';
import { freePort, serve as serveDir, state, waitState as waitFor } from './page.mjs';

const require = createRequire(import.meta.url);
const puppeteer = require(process.env.FIZZ_PUPPETEER || 'puppeteer-core');

const [webDir, screenshot] = process.argv.slice(2);
if (!webDir || !screenshot) {
  console.error('usage: node browser_test.mjs WEB_DIR SCREENSHOT');
  process.exit(2);
}
const kWaitMs = Number(process.env.FIZZ_WEB_WAIT_MS || 60000);
// The game draws in device pixels; the page is tapped in CSS pixels.
const kRatio = Number(process.env.FIZZ_WEB_PIXEL_RATIO || 1);
// Polls the game's state until test(state) holds, within the wait's bound.
const waitState = (page, what, test) => waitFor(page, what, test, kWaitMs);
const serve = (port) => serveDir(webDir, port);
const phone = (w, h) => ({ width: w, height: h, hasTouch: true, isMobile: true, deviceScaleFactor: kRatio });  // a bound on each wait, for a machine that never gets there

// Where a tap collects a group: on the lit group while a first-play tip guides the move (the
// rest of the board takes no tap then), else on the largest group on screen.
function groupToTap(s) {
  if (s.tip && s.tip.guided && s.tip.finger) return s.tip.finger;
  const inView = s.groups.filter((g) => g.size >= 2 && g.x > 0 && g.y > 0 && g.x < s.width && g.y < s.height);
  return inView.sort((a, b) => b.size - a.size)[0];
}
const button = (s, name) => s.buttons.find((b) => b.name === name);

async function load(page, url, lines) {
  lines.length = 0;
  const t0 = Date.now();
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun, { timeout: kWaitMs, polling: 20 });
  const running = Date.now() - t0;
  const start = await waitState(page, 'the start panel', (s) => s.scene === 'Game' && s.panel && s.panel.button &&
                                !s.loading);
  return { start, running, ms: Date.now() - t0 };
}

const profile = mkdtempSync(join(tmpdir(), 'fizz-web-'));
let server, browser;
let failed = false;
const lines = [];
const problems = [];
try {
  const port = await freePort();
  server = await serve(port);
  const args = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--mute-audio'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({
    executablePath: process.env.FIZZ_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args,
  });
  const page = await browser.newPage();
  await page.setViewport(phone(390, 844));
  // Every load's faults are kept; `lines` holds the current load's console only.
  const note = (l) => {
    lines.push(l);
    if (/pageerror|abort|exception/i.test(l)) problems.push(l);
  };
  page.on('console', (m) => note(m.text()));
  page.on('pageerror', (e) => note(`pageerror: ${e.stack || e.message}`));
  const url = `http://127.0.0.1:${port}/?seed=1`;

  const first = await load(page, url, lines);
  console.log(`game running ${first.running} ms after the page was asked for, start panel after ${first.ms} ms; canvas ${first.start.width}x${first.start.height}`);
  if (first.start.width !== Math.round(390 * kRatio) || first.start.height !== Math.round(844 * kRatio))
    throw new Error(`the game sees ${first.start.width}x${first.start.height}, not the 390x844 page`);
  if (!lines.includes('Starter User Data')) throw new Error('a fresh profile did not start from the starter record');

  // PLAY, by touch: the panel closes and the board takes taps.
  await page.touchscreen.tap(first.start.panel.button.x / kRatio, first.start.panel.button.y / kRatio);
  let s = await waitState(page, 'the board after PLAY', (s) => !s.panel && s.input && s.groups.some((g) => g.size >= 2));
  console.log(`board open: ${s.bubbles.length} bubbles, ${s.groups.length} groups, level ${s.level}, ${s.moves} moves`);

  // A group of two or more, by touch, until the game counts a pop.
  for (let attempt = 0; s.pops === 0; ++attempt) {
    if (attempt === 5) throw new Error(`five taps on groups popped nothing; state: ${JSON.stringify(s).slice(0, 2000)}`);
    const target = groupToTap(s);
    if (!target) throw new Error('no group of two or more on screen');
    await page.touchscreen.tap(target.x / kRatio, target.y / kRatio);
    const movesBefore = s.moves;
    try {
      s = await waitState(page, 'a pop', (t) => t.pops > 0 || t.moves < movesBefore);
    } catch { s = await state(page); }
    // One touch is one tap: the tap that collects a group costs one move, not two.
    if (s.moves < movesBefore - 1) throw new Error(`one tap took ${movesBefore - s.moves} moves`);
  }
  console.log(`pops: ${s.pops}, moves left ${s.moves}`);
  s = await waitState(page, 'the board at rest', (t) => t.input && t.groups.some((g) => g.size >= 2));
  await page.screenshot({ path: screenshot });

  // A second finger while the first is down is not a pointer: nothing is collected.
  const group = groupToTap(s);
  const cdp = await page.createCDPSession();
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  // Below the floor, where no bubble ever is: the HUD is no shelter, since new bubbles enter
  // under it and a press there picks them as any press does.
  const idle = { x: s.width / 2 / kRatio, y: s.height / kRatio - 10, id: 1 };
  const other = { x: group.x / kRatio, y: group.y / kRatio, id: 2 };
  await touch('touchStart', [idle]);
  await touch('touchStart', [idle, other]);
  await touch('touchEnd', [idle]);
  await touch('touchEnd', []);
  await new Promise((r) => setTimeout(r, 500));
  const afterTwo = await state(page);
  if (afterTwo.moves !== s.moves || afterTwo.pops !== s.pops)
    throw new Error(`a second finger was taken as a tap: moves ${s.moves} -> ${afterTwo.moves}, pops ${s.pops} -> ${afterTwo.pops}`);

  // The mouse is the same pointer: one click on a group, one move.
  s = await waitState(page, 'the board at rest', (t) => t.input && t.groups.some((g) => g.size >= 2));
  const clicked = groupToTap(s);
  await page.mouse.click(clicked.x / kRatio, clicked.y / kRatio);
  const afterClick = await waitState(page, 'a click to collect a group', (t) => t.pops > s.pops);
  if (afterClick.moves !== s.moves - 1) throw new Error(`one click took ${s.moves - afterClick.moves} moves`);

  // The pause panel, by touch: a page cannot quit, so it offers no QUIT.
  const tapButton = async (t, name) => {
    const b = button(t, name);
    if (!b) throw new Error(`no ${name} on screen; buttons: ${t.buttons.map((x) => x.name).join(', ')}`);
    await page.touchscreen.tap(b.x / kRatio, b.y / kRatio);
  };
  s = await waitState(page, 'the board with its pause button', (t) => t.input && button(t, 'PauseButton'));
  await tapButton(s, 'PauseButton');
  s = await waitState(page, 'the pause panel', (t) => button(t, 'ResumeButton') && button(t, 'RestartButton'));
  if (button(s, 'QuitButton')) throw new Error('the pause panel in the page offers QUIT');
  console.log(`pause panel: ${s.buttons.map((b) => b.name).join(', ')}`);

  // A phone turned at several moments of a level's load (RESTART reloads the level behind the
  // curtain; its clouds still open over the start panel): no cloud may stay over the board.
  for (const moment of [0.2, 0.5, 1]) {
    if (!button(s, 'RestartButton')) {
      await tapButton(s, 'PauseButton');
      s = await waitState(page, 'the pause panel', (t) => button(t, 'RestartButton'));
    }
    await tapButton(s, 'RestartButton');
    await waitState(page, 'the reload', (t) => t.loading);
    await waitState(page, 'the start panel of the reload', (t) => !t.loading && t.panel && t.panel.button);
    await new Promise((r) => setTimeout(r, moment * 1000));
    await page.setViewport(phone(844, 390));
    await waitState(page, 'the game to follow the turn to 844x390', (t) =>
      t.width === Math.round(844 * kRatio) && t.height === Math.round(390 * kRatio));
    await new Promise((r) => setTimeout(r, 2000));
    const turned = await state(page);
    if (turned.cloudsInView !== 0)
      throw new Error(`${turned.cloudsInView} clouds over the board 2 s after a turn ${moment} s into the load`);
    await page.setViewport(phone(390, 844));
    s = await waitState(page, 'the start panel after turning back', (t) => t.height === Math.round(844 * kRatio) &&
                        t.panel && t.panel.button && t.cloudsInView === 0);
    console.log(`turned ${moment} s after the start panel: no cloud over the board`);
    // PLAY again, for the next round's pause button.
    await page.touchscreen.tap(s.panel.button.x / kRatio, s.panel.button.y / kRatio);
    s = await waitState(page, 'the board after PLAY', (t) => !t.panel && t.input && button(t, 'PauseButton'));
  }

  // Turned to landscape, the game takes the page's new size.
  const is = (w, h) => (t) => t.width === Math.round(w * kRatio) && t.height === Math.round(h * kRatio);
  await page.setViewport(phone(844, 390));
  await waitState(page, 'the game to follow the turn to 844x390', is(844, 390));
  await page.setViewport(phone(390, 844));
  await waitState(page, 'the game to follow the turn back', is(390, 844));

  // The record must come back from the browser's storage after a reload.
  const record = (await state(page)).record;
  if (!record) throw new Error('the state names no player record');
  const second = await load(page, url, lines);
  console.log(`after reload: start panel after ${second.ms} ms`);
  if (lines.includes('Starter User Data')) throw new Error('after the reload the game started a new record');
  if (JSON.stringify(second.start.record) !== JSON.stringify(record))
    throw new Error(`the record changed over the reload: ${JSON.stringify(record)} -> ${JSON.stringify(second.start.record)}`);

  // A damaged stored record follows the desktop's rule: moved aside with a warning, a new one.
  await page.evaluate(() => new Promise((resolve, reject) => {
    FS.writeFile('/data/UserData.json', '{"lives": 5, "levelDatas": [');
    FS.syncfs(false, (err) => (err ? reject(err) : resolve()));
  }));
  await load(page, url, lines);
  if (!lines.some((l) => l.includes('UserData.json: damaged player record')))
    throw new Error('the damaged record was not reported');
  if (!lines.includes('Starter User Data')) throw new Error('after a damaged record the game did not start a new one');
  if (!(await page.evaluate(() => FS.analyzePath('/data/UserData.json.damaged').exists)))
    throw new Error('the damaged record was not kept aside as UserData.json.damaged');
  if (problems.length) throw new Error(`the page reported: ${problems.join(' | ')}`);
  // A bad option in the address stops the start with the reason on the page.
  await page.goto(`http://127.0.0.1:${port}/?plays=0`, { waitUntil: 'load' });
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.stopped, { timeout: kWaitMs, polling: 20 });
  const shown = await page.$eval('#status', (e) => e.textContent);
  if (!/--plays/.test(shown)) throw new Error(`a bad option showed "${shown}", not the option's name`);
  console.log('web test passed');
} catch (e) {
  failed = true;
  console.error(`web test failed: ${e.message}`);
  console.error(`the page's last console lines:\n  ${lines.slice(-30).join('\n  ')}`);
} finally {
  if (browser) await browser.close().catch(() => {});
  if (server) server.kill();
  rmSync(profile, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
