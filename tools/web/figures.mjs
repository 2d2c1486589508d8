// Prints the frame figures of bench/ as measured in headless chromium: builds nothing, serves
// build/web-figures (cmake --build build/web-game --target fizzwhirl_figures) on 127.0.0.1.
// Usage: node tools/web/figures.mjs [FILTER]
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(join(here, 'package.json'));
const puppeteer = require('puppeteer-core');
const filter = process.argv[2] || 'frame';
const port = await new Promise((resolve) => {
  const s = createServer();
  s.listen(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => resolve(port)); });
});
const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory',
                                 join(here, '..', '..', 'build', 'web-figures')], { stdio: 'ignore' });
const profile = mkdtempSync(join(tmpdir(), 'fizz-web-figures-'));
let browser;
let status = 1;
try {
  await new Promise((r) => setTimeout(r, 500));
  const args = ['--enable-unsafe-swiftshader', '--mute-audio'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, userDataDir: profile, args,
                                     protocolTimeout: 600000 });
  const page = await browser.newPage();
  const done = new Promise((resolve) => {
    page.on('console', (m) => {
      const t = m.text();
      if (m.type() === 'log') console.log(t);
      if (t.startsWith('figures done')) resolve(t.includes('within'));
    });
    page.on('pageerror', (e) => { console.error(`pageerror: ${e.message}`); resolve(false); });
  });
  await page.goto(`http://127.0.0.1:${port}/figures.html?${encodeURIComponent(filter)}`);
  status = (await Promise.race([done, new Promise((r) => setTimeout(() => r(false), 600000))])) ? 0 : 1;
} catch (e) {
  console.error(`figures: ${e.message}`);
} finally {
  if (browser) await browser.close().catch(() => {});
  server.kill();
  rmSync(profile, { recursive: true, force: true });
}
process.exit(status);
