// Plays ?autoplay&seed=N&plays=P in headless chromium and prints the game's log lines, for a
// comparison with the desktop's `--headless --autoplay --plays P --seed N` (tests/web/same_seed.sh).
// Usage: node same_seed.mjs WEB_DIR SEED PLAYS [ANALYTICS_OUT]   (the last writes the page's
// analytics.jsonl there, for the same comparison of the stored events)
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const puppeteer = require('puppeteer-core');
const [webDir, seed, plays, analyticsOut] = process.argv.slice(2);

const port = await new Promise((resolve) => {
  const s = createServer();
  s.listen(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => resolve(port)); });
});
const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', webDir],
                     { stdio: 'ignore' });
const profile = mkdtempSync(join(tmpdir(), 'fizz-web-seed-'));
let browser;
let status = 0;
try {
  await new Promise((r) => setTimeout(r, 500));
  const args = ['--enable-unsafe-swiftshader', '--mute-audio'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, userDataDir: profile, args });
  const page = await browser.newPage();
  await page.setViewport({ width: 540, height: 960 });
  const lines = [];
  page.on('console', (m) => { if (m.type() === 'log') lines.push(m.text()); });
  await page.goto(`http://127.0.0.1:${port}/?autoplay&mute&seed=${seed}&plays=${plays}`);
  const until = Date.now() + 15 * 60 * 1000;
  for (;;) {
    const ended = await page.evaluate(() => (typeof Module !== 'undefined' && Module.calledRun)
      ? JSON.parse(Module.ccall('fizz_state', 'string', [], [])).playsEnded : 0);
    if (ended >= Number(plays)) break;
    if (Date.now() > until) throw new Error('the plays did not end in 15 minutes');
    await new Promise((r) => setTimeout(r, 500));
  }
  await new Promise((r) => setTimeout(r, 500));
  process.stdout.write(lines.join('\n') + '\n');
  if (analyticsOut) {
    writeFileSync(analyticsOut, await page.evaluate(() => FS.readFile('/data/analytics.jsonl', { encoding: 'utf8' })));
  }
} catch (e) {
  console.error(`same_seed: ${e.message}`);
  status = 1;
} finally {
  if (browser) await browser.close().catch(() => {});
  server.kill();
  rmSync(profile, { recursive: true, force: true });
}
process.exit(status);
