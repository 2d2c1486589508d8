// Plays ?autoplay&seed=N&plays=P in headless chromium and prints the game's log lines, for a
// comparison with the desktop's `--headless --autoplay --plays P --seed N` (tests/web/same_seed.sh).
// Usage: node same_seed.mjs WEB_DIR SEED PLAYS [ANALYTICS_OUT]   (the last writes the page's
// analytics.jsonl there, for the same comparison of the stored events)
import { writeFileSync } from 'node:fs';
import { runOnPage } from './page.mjs';

const [webDir, seed, plays, analyticsOut] = process.argv.slice(2);

await runOnPage('same_seed', webDir, 'fizz-web-seed-', async (page, origin) => {
  await page.setViewport({ width: 540, height: 960 });
  const lines = [];
  page.on('console', (m) => { if (m.type() === 'log') lines.push(m.text()); });
  await page.goto(`${origin}/?autoplay&mute&seed=${seed}&plays=${plays}`);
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
});
