// What the measuring scripts beside it share: the built page served on a free port of
// 127.0.0.1 and opened in headless chromium with a profile of its own, all gone again after.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const puppeteer = require('puppeteer-core');

// Runs work(page, origin) on a new page while webDir is served, then ends the process: 0 when
// the work finished, 1 with "name: message" on standard error when it threw.
export async function runOnPage(name, webDir, profilePrefix, work) {
  const port = await new Promise((resolve) => {
    const s = createServer();
    s.listen(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => resolve(port)); });
  });
  const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', webDir],
                       { stdio: 'ignore' });
  const profile = mkdtempSync(join(tmpdir(), profilePrefix));
  let browser;
  let status = 0;
  try {
    await new Promise((r) => setTimeout(r, 500));
    const args = ['--enable-unsafe-swiftshader', '--mute-audio'];
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, userDataDir: profile, args });
    const page = await browser.newPage();
    await work(page, `http://127.0.0.1:${port}`);
  } catch (e) {
    console.error(`${name}: ${e.message}`);
    status = 1;
  } finally {
    if (browser) await browser.close().catch(() => {});
    server.kill();
    rmSync(profile, { recursive: true, force: true });
  }
  process.exit(status);
}
