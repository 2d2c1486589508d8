// What the browser tests beside it share: the built page served on a free port of 127.0.0.1,
// the game's own state read off the page, and, for the measuring scripts, the page opened in
// headless chromium with a profile of its own, all gone again after.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const puppeteer = require('puppeteer-core');

// A port of 127.0.0.1 free a moment ago.
export function freePort() {
  return new Promise((resolve, reject) => {
    const s = createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// Serves dir on port and returns the server once it answers.
export async function serve(dir, port) {
  const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', dir],
                       { stdio: 'ignore' });
  for (let i = 0; i < 200; ++i) {
    try {
      if ((await fetch(`http://127.0.0.1:${port}/index.html`)).ok) return server;
    } catch { /* not up yet */ }
    await new Promise((r) => setTimeout(r, 50));
  }
  server.kill();
  throw new Error(`the server on 127.0.0.1:${port} did not answer`);
}

// Stops a server and waits until it has gone.
export async function stop(server) {
  if (!server || server.exitCode !== null) return;
  await new Promise((r) => { server.once('exit', r); server.kill(); });
}

// The game's state (fizz_state), null while the game is not running yet.
export const state = (page) => page.evaluate(() =>
  (typeof Module !== 'undefined' && Module.calledRun) ? JSON.parse(Module.ccall('fizz_state', 'string', [], [])) : null);

// Polls the game's state until test(state) holds, for at most waitMs; the page's own frame loop
// moves the game on. A page that is reloading reads as no state yet.
export async function waitState(page, what, test, waitMs) {
  const until = Date.now() + waitMs;
  let last = null;
  while (Date.now() < until) {
    last = await state(page).catch(() => null);
    if (last && test(last)) return last;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`timed out waiting for ${what}; last state: ${JSON.stringify(last)?.slice(0, 2000)}`);
}

// Runs work(page, origin) on a new page while webDir is served, then ends the process: 0 when
// the work finished, 1 with "name: message" on standard error when it threw.
export async function runOnPage(name, webDir, profilePrefix, work) {
  const port = await freePort();
  const profile = mkdtempSync(join(tmpdir(), profilePrefix));
  let server, browser;
  let status = 0;
  try {
    server = await serve(webDir, port);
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
    if (server) server.kill();
    rmSync(profile, { recursive: true, force: true });
  }
  process.exit(status);
}
