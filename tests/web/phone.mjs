// The page on a phone held either way and in desktop windows, installed and offline, in headless
// chromium, read through the game's own state (fizz_state), never guessed from pixels:
// - at 390x844, 360x640, 844x390, 640x360, 1280x720 and 800x600 the start panel's rectangle does
//   not meet the top bar's, and the bubbles' centres lie at least a fingertip apart in CSS
//   pixels (36 at 844x390, where they were 22); on its side the HUD stands beside the board and a
//   group is collected by touch;
// - the screen's unsafe edges (standing in for a notch: the page's --safe-* properties, which win
//   over env()) reach the game, and the bar keeps clear of them;
// - the page has a manifest with icons of 192 and 512 pixels; after one visit a service worker
//   keeps the page's files, and with the network off and the server gone a reload brings the
//   start panel up; a new build (another version of the worker) replaces the kept files.
//
// Usage: node phone.mjs WEB_DIR SCREENSHOT_DIR    (tests/web/phone.sh sets it up)
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, rmSync, appendFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createRequire } from 'node:module';
import { freePort, serve, state, stop, waitState as waitFor } from './page.mjs';

const require = createRequire(import.meta.url);
const puppeteer = require(process.env.FIZZ_PUPPETEER || 'puppeteer-core');

const [webDir, shots] = process.argv.slice(2);
if (!webDir || !shots) {
  console.error('usage: node phone.mjs WEB_DIR SCREENSHOT_DIR');
  process.exit(2);
}
const kWaitMs = Number(process.env.FIZZ_WEB_WAIT_MS || 60000);  // a bound on each wait
const kRatio = Number(process.env.FIZZ_WEB_PIXEL_RATIO || 1);
const waitState = (page, what, test) => waitFor(page, what, test, kWaitMs);

// Each shape, the HUD beside the board or not, and the least spacing of bubble centres in CSS
// pixels (a phone held upright shows 39, on its side it showed 22 before).
const kShapes = [
  { w: 390, h: 844, phone: true, side: false, spacing: 36 },
  { w: 360, h: 640, phone: true, side: false, spacing: 35 },
  { w: 844, h: 390, phone: true, side: true, spacing: 36 },
  { w: 640, h: 360, phone: true, side: true, spacing: 33 },
  { w: 1280, h: 720, phone: false, side: true, spacing: 60 },
  { w: 800, h: 600, phone: false, side: true, spacing: 36 },
];
const viewport = (s) => ({ width: s.w, height: s.h, hasTouch: s.phone, isMobile: s.phone, deviceScaleFactor: kRatio });

const startPanel = (t) => t.scene === 'Game' && t.panel && t.panel.button && !t.loading && t.cloudsInView === 0;
const meets = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

// The median of each bubble's distance to its nearest neighbour: in a heap at rest, the distance
// between bubbles that touch.
function spacing(bubbles) {
  const nearest = bubbles.map((a) => Math.min(...bubbles.filter((b) => b !== a).map((b) => Math.hypot(a.x - b.x, a.y - b.y))));
  nearest.sort((a, b) => a - b);
  return nearest[Math.floor(nearest.length / 2)];
}

async function load(page, url) {
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun, { timeout: kWaitMs, polling: 20 });
  return waitState(page, 'the start panel', startPanel);
}

const profile = mkdtempSync(join(tmpdir(), 'fizz-phone-'));
const copy = mkdtempSync(join(tmpdir(), 'fizz-phone-build-'));
let server, browser;
let failed = false;
const problems = [];
const lines = [];
try {
  const port = await freePort();
  server = await serve(webDir, port);
  // The loopback address: a browser takes a service worker from it as from https.
  const origin = `http://127.0.0.1:${port}`;
  const args = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--mute-audio'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({ executablePath: process.env.FIZZ_CHROMIUM || '/usr/bin/chromium', headless: true,
                                     userDataDir: profile, args });
  const page = await browser.newPage();
  page.on('console', (m) => { lines.push(m.text()); if (/abort|exception/i.test(m.text())) problems.push(m.text()); });
  page.on('pageerror', (e) => problems.push(`pageerror: ${e.message}`));
  await page.setViewport(viewport(kShapes[0]));
  await load(page, `${origin}/?seed=1&mute`);

  // Every shape, turned to from the last one.
  for (const shape of kShapes) {
    const name = `${shape.w}x${shape.h}`;
    await page.setViewport(viewport(shape));
    await waitState(page, `the game at ${name}`, (t) => t.width === Math.round(shape.w * kRatio) &&
                    t.height === Math.round(shape.h * kRatio) && startPanel(t) && t.layout);
    await new Promise((r) => setTimeout(r, 1200));  // the heap settles into the new view
    const s = await waitState(page, `the start panel at ${name}`, startPanel);
    if (s.layout.side !== shape.side)
      throw new Error(`${name}: the HUD is ${s.layout.side ? 'beside the board' : 'across the top'}`);
    if (meets(s.layout.panel, s.layout.bar))
      throw new Error(`${name}: the start panel ${JSON.stringify(s.layout.panel)} meets the top bar ${JSON.stringify(s.layout.bar)}`);
    if (s.bubbles.length < 20) throw new Error(`${name}: only ${s.bubbles.length} bubbles on the board`);
    const apart = spacing(s.bubbles) / kRatio;
    if (apart < shape.spacing) throw new Error(`${name}: bubbles ${apart.toFixed(1)} CSS px apart, under ${shape.spacing}`);
    await page.screenshot({ path: join(shots, `phone-${name}.png`) });
    console.log(`${name}: HUD ${shape.side ? 'beside the board' : 'on top'}, bubbles ${apart.toFixed(1)} CSS px apart, start panel clear of the bar`);
  }

  // On its side, by touch: PLAY, then a group collected.
  const side = kShapes[2];
  await page.setViewport(viewport(side));
  let s = await waitState(page, 'the start panel at 844x390', (t) => t.width === Math.round(844 * kRatio) && startPanel(t));
  await page.touchscreen.tap(s.panel.button.x / kRatio, s.panel.button.y / kRatio);
  s = await waitState(page, 'the board after PLAY', (t) => !t.panel && t.input && t.groups.some((g) => g.size >= 2));
  await new Promise((r) => setTimeout(r, 2500));  // the camera's opening movement
  s = await state(page);
  const target = s.tip && s.tip.guided && s.tip.finger ? s.tip.finger
    : s.groups.filter((g) => g.size >= 2 && g.y > 0 && g.y < s.height).sort((a, b) => b.size - a.size)[0];
  if (!target) throw new Error('no group to tap at 844x390');
  if (target.x <= s.layout.bar.right) throw new Error('the group to tap lies under the side bar');
  await page.touchscreen.tap(target.x / kRatio, target.y / kRatio);
  s = await waitState(page, 'a group collected at 844x390', (t) => t.pops > 0);
  await new Promise((r) => setTimeout(r, 1500));
  await page.screenshot({ path: join(shots, 'phone-landscape.png') });
  console.log(`844x390: a group collected by touch, ${s.moves} moves left`);

  // The unsafe edges of a notched phone, upright and on its side, reach the game: the bar keeps
  // clear of them, and goes back once they are gone.
  for (const [shape, edges] of [[kShapes[0], { top: 47, bottom: 34 }], [side, { left: 47, right: 47, bottom: 21 }]]) {
    await page.setViewport(viewport(shape));
    await waitState(page, 'the turn', (t) => t.width === Math.round(shape.w * kRatio));
    const before = (await waitState(page, 'the layout', (t) => t.layout)).layout.bar;
    await page.evaluate((e) => {
      for (const [k, v] of Object.entries(e)) document.documentElement.style.setProperty(`--safe-${k}`, `${v}px`);
      window.dispatchEvent(new Event('resize'));
    }, edges);
    const e = { left: 0, top: 0, right: 0, bottom: 0, ...edges };
    const clear = (t) => t.layout.bar.left >= e.left * kRatio - 0.5 && t.layout.bar.top >= e.top * kRatio - 0.5 &&
      t.layout.bar.right <= t.width - e.right * kRatio + 0.5;
    // The game has the insets the page has, and a frame later the bar has moved clear of them.
    await waitState(page, `the insets ${JSON.stringify(edges)} in the game and the bar clear of them`, (t) =>
      ['left', 'top', 'right', 'bottom'].every((k) => Math.abs(t.layout.insets[k] - e[k] * kRatio) < 0.5) && clear(t));
    await page.evaluate(() => {
      for (const k of ['left', 'top', 'right', 'bottom']) document.documentElement.style.removeProperty(`--safe-${k}`);
      window.dispatchEvent(new Event('resize'));
    });
    await waitState(page, 'the bar back where it was once the unsafe edges are gone', (t) =>
      JSON.stringify(t.layout.bar) === JSON.stringify(before));
    console.log(`${shape.w}x${shape.h}: the bar keeps clear of the unsafe edges ${JSON.stringify(edges)}`);
  }

  // A page that has its unsafe edges from the start (no resize to tell of them) hands them over
  // as the game starts; and since a replay does not carry them, the recording ends.
  const notched = await browser.newPage();
  const notchedLines = [];
  notched.on('console', (m) => notchedLines.push(m.text()));
  await notched.setViewport(viewport(kShapes[0]));
  await notched.evaluateOnNewDocument(() => document.addEventListener('DOMContentLoaded', () =>
    document.documentElement.style.setProperty('--safe-top', '47px')));
  s = await load(notched, `${origin}/?seed=1&mute`);
  s = await waitState(notched, 'the notch in the game from the start', (t) =>
    Math.abs(t.layout.insets.top - 47 * kRatio) < 0.5 && t.layout.bar.top >= 47 * kRatio - 0.5);
  await waitState(notched, 'the recording ended', () =>
    notchedLines.some((l) => l.includes('the screen has unsafe edges, which a replay does not carry')));
  await notched.close();
  console.log('390x844 with a notch from the start: the bar below it, the recording ended');

  // Installable: a manifest with both icons, each a PNG of its size.
  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel=manifest]');
    const m = await (await fetch(link.href)).json();
    const icons = [];
    for (const icon of m.icons) {
      const blob = await (await fetch(new URL(icon.src, link.href))).blob();
      const bitmap = await createImageBitmap(blob);
      icons.push({ sizes: icon.sizes, type: blob.type, w: bitmap.width, h: bitmap.height });
    }
    return { name: m.name, display: m.display, start: m.start_url, icons };
  });
  for (const size of [192, 512]) {
    const icon = manifest.icons.find((i) => i.sizes === `${size}x${size}`);
    if (!icon || icon.w !== size || icon.h !== size || icon.type !== 'image/png')
      throw new Error(`the manifest has no PNG icon of ${size}x${size}: ${JSON.stringify(manifest.icons)}`);
  }
  if (manifest.name !== 'Fizzwhirl' || !manifest.start) throw new Error(`the manifest: ${JSON.stringify(manifest)}`);

  // Offline after one visit: the worker has kept the page's files...
  const kept = await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    const names = (await caches.keys()).filter((k) => k.startsWith('fizzwhirl-'));
    const files = names.length ? (await (await caches.open(names[0])).keys()).map((r) => new URL(r.url).pathname) : [];
    return { names, files, controlled: !!navigator.serviceWorker.controller };
  });
  if (kept.names.length !== 1) throw new Error(`the page's caches: ${JSON.stringify(kept.names)}`);
  for (const f of ['/index.html', '/index.js', '/index.wasm', '/index.data'])
    if (!kept.files.includes(f)) throw new Error(`the worker did not keep ${f}: ${JSON.stringify(kept.files)}`);
  console.log(`kept for offline play in ${kept.names[0]}: ${kept.files.join(' ')}`);

  // ... and with the network off and the server stopped, a reload starts the game.
  await page.setViewport(viewport(kShapes[0]));
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  await stop(server);
  const offline = await load(page, `${origin}/?seed=1&mute`);
  if (!offline.panel) throw new Error('offline: no start panel');
  console.log('offline: the page reloaded with the network off and the server stopped; the start panel is up');
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });

  // A new build: a changed page and the worker written again for it. The next visit installs the
  // new worker, which keeps the new files and drops the old ones.
  cpSync(webDir, copy, { recursive: true });
  appendFileSync(join(copy, 'index.html'), '\n<!-- another build -->\n');
  execFileSync('python3', [join(process.cwd(), 'tools/web/offline.py'), join(process.cwd(), 'web'), copy]);
  server = await serve(copy, port);
  await page.goto(`${origin}/?seed=1&mute`, { waitUntil: 'load' });
  const renewed = await page.evaluate(async (old) => {
    const until = Date.now() + 30000;
    for (;;) {
      const names = (await caches.keys()).filter((k) => k.startsWith('fizzwhirl-'));
      if (names.length === 1 && names[0] !== old) {
        const html = await (await (await caches.open(names[0])).match('index.html')).text();
        return { names, fresh: html.includes('another build') };
      }
      if (Date.now() > until) return { names, fresh: false };
      await new Promise((r) => setTimeout(r, 100));
    }
  }, kept.names[0]);
  if (renewed.names.length !== 1 || renewed.names[0] === kept.names[0] || !renewed.fresh)
    throw new Error(`a new build did not replace the kept files: ${JSON.stringify(renewed)} (before: ${kept.names[0]})`);
  console.log(`a new build replaced ${kept.names[0]} with ${renewed.names[0]}`);
  if (problems.length) throw new Error(`the page reported: ${problems.join(' | ')}`);
  console.log('phone test passed');
} catch (e) {
  failed = true;
  console.error(`phone test failed: ${e.message}`);
  console.error(`the page's last console lines:\n  ${lines.slice(-20).join('\n  ')}`);
} finally {
  if (browser) await browser.close().catch(() => {});
  await stop(server);
  rmSync(profile, { recursive: true, force: true });
  rmSync(copy, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
