// Thirty seconds of autoplay in headless chromium at 390x844: the spread of the intervals
// between the page's display frames, and the share within 20 ms. A measurement, not a test.
// Usage: node frame_times.mjs WEB_DIR [SECONDS]
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const puppeteer = require('puppeteer-core');
const [webDir, secondsArg] = process.argv.slice(2);
const seconds = Number(secondsArg || 30);

const port = await new Promise((resolve) => {
  const s = createServer();
  s.listen(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => resolve(port)); });
});
const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', webDir],
                     { stdio: 'ignore' });
const profile = mkdtempSync(join(tmpdir(), 'fizz-web-frames-'));
let browser;
let status = 0;
try {
  await new Promise((r) => setTimeout(r, 500));
  const args = ['--enable-unsafe-swiftshader', '--mute-audio'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, userDataDir: profile, args });
  const page = await browser.newPage();
  await page.setViewport({ width: 390, height: 844, hasTouch: true, isMobile: true, deviceScaleFactor: 1 });
  await page.goto(`http://127.0.0.1:${port}/?autoplay&mute&seed=1`);
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun &&
    JSON.parse(Module.ccall('fizz_state', 'string', [], [])).scene === 'Game', { timeout: 60000 });
  const gaps = await page.evaluate((ms) => new Promise((resolve) => {
    const out = [];
    let last = performance.now();
    const end = last + ms;
    const step = (t) => {
      out.push(t - last);
      last = t;
      if (t < end) requestAnimationFrame(step); else resolve(out);
    };
    requestAnimationFrame(step);
  }), seconds * 1000);
  gaps.sort((a, b) => a - b);
  const at = (p) => gaps[Math.min(gaps.length - 1, Math.floor(p * gaps.length))].toFixed(2);
  const within = gaps.filter((g) => g <= 20).length / gaps.length;
  console.log(`frames=${gaps.length} median_ms=${at(0.5)} p99_ms=${at(0.99)} max_ms=${gaps[gaps.length - 1].toFixed(2)} ` +
              `within_20ms=${(100 * within).toFixed(2)}%`);
} catch (e) {
  console.error(`frame_times: ${e.message}`);
  status = 1;
} finally {
  if (browser) await browser.close().catch(() => {});
  server.kill();
  rmSync(profile, { recursive: true, force: true });
}
process.exit(status);
