// Plays ?autoplay&headless&seed=N&plays=P in headless chromium and writes what the desktop's
// `--headless --autoplay --plays P --seed N --body-digests F` gives, for tests/web/same_seed.sh:
// OUT/log.txt (the game's log lines), OUT/bodies.txt (the bodies' digests every F frames) and
// OUT/data/ (the player files the page left in its storage).
// Usage: node same_seed.mjs WEB_DIR SEED PLAYS FRAMES OUT
import { mkdirSync, writeFileSync } from 'node:fs';
import { runOnPage } from './page.mjs';

const [webDir, seed, plays, frames, out] = process.argv.slice(2);

await runOnPage('same_seed', webDir, 'fizz-web-seed-', async (page, origin) => {
  await page.setViewport({ width: 540, height: 960 });
  const lines = [];
  const bodies = [];
  page.on('console', (m) => {
    const text = m.text();
    if (text.startsWith('bodies: ')) bodies.push(text);
    else if (m.type() === 'log') lines.push(text);
  });
  await page.goto(`${origin}/?autoplay&mute&headless&seed=${seed}&plays=${plays}&body-digests=${frames}`);
  const until = Date.now() + 10 * 60 * 1000;
  for (;;) {
    const ended = await page.evaluate(() => (typeof Module !== 'undefined' && Module.calledRun)
      ? JSON.parse(Module.ccall('fizz_state', 'string', [], [])).playsEnded : 0);
    if (ended >= Number(plays)) break;
    if (Date.now() > until) throw new Error('the plays did not end in 10 minutes');
    await new Promise((r) => setTimeout(r, 250));
  }
  await new Promise((r) => setTimeout(r, 500));
  mkdirSync(`${out}/data`, { recursive: true });
  writeFileSync(`${out}/log.txt`, lines.map((l) => l + '\n').join(''));
  writeFileSync(`${out}/bodies.txt`, bodies.map((l) => l + '\n').join(''));
  const files = await page.evaluate(() => FS.readdir('/data')
    .filter((n) => /\.jsonl?$/.test(n))
    .map((n) => [n, FS.readFile('/data/' + n, { encoding: 'utf8' })]));
  for (const [name, text] of files) writeFileSync(`${out}/data/${name}`, text);
});
