// Replays in headless chromium, for tests/web/replays.sh.
//   node replays.mjs WEB_DIR record OUT    a play by touch (PLAY, then the largest group until
//                                          the level ends), the page's replay of it written to OUT
//   node replays.mjs WEB_DIR play FILE     FILE played back headless through ?replay=ADDRESS;
//                                          prints the page's verdict and its status (0 as
//                                          recorded, 1 differs, 2 refused)
import { readFileSync, writeFileSync } from 'node:fs';
import { runOnPage } from './page.mjs';

const [webDir, mode, file] = process.argv.slice(2);
const kWaitMs = 120000;

const state = (page) => page.evaluate(() =>
  (typeof Module !== 'undefined' && Module.calledRun) ? JSON.parse(Module.ccall('fizz_state', 'string', [], [])) : null);
async function waitState(page, what, test, ms = kWaitMs) {
  const until = Date.now() + ms;
  let last = null;
  while (Date.now() < until) {
    last = await state(page);
    if (last && test(last)) return last;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`timed out waiting for ${what}; last state: ${JSON.stringify(last)?.slice(0, 1000)}`);
}

await runOnPage('replays', webDir, 'fizz-web-replay-', async (page, origin) => {
  await page.setViewport({ width: 540, height: 960, hasTouch: true, isMobile: true, deviceScaleFactor: 1 });
  if (mode === 'record') {
    await page.goto(`${origin}/?seed=5&mute`);
    const start = await waitState(page, 'the start panel', (s) => s.scene === 'Game' && s.panel && s.panel.button && !s.loading);
    await page.touchscreen.tap(start.panel.button.x, start.panel.button.y);
    // Each tap is a press and a release in the replay; the taps that cost a move are noted, so
    // that the tap moved in the replay is one that collected a group (a tap while the board still
    // settles collects nothing, and moved it changes nothing either).
    let tapsMade = 1;
    const counted = [];
    let s = await waitState(page, 'the board after PLAY', (t) => !t.panel && t.input && t.groups.some((g) => g.size >= 2));
    // The largest group on screen, by touch, until the level is won or lost (a panel on the way,
    // a tip, is closed by its button): the end is in the log and the player files, where the
    // last tap, moved in the replay, shows.
    const over = (t) => t.wins + t.losses > 0;
    // A tap while the board still settles may collect nothing: the next round taps again, and
    // after a miss the next group in size, so that no one group can hold the play up.
    for (let taps = 0, misses = 0; !over(s); ++taps) {
      if (taps === 150) throw new Error(`150 taps did not end the level; last state: ${JSON.stringify({ ...s, bubbles: s.bubbles.length }).slice(0, 1500)}`);
      const groups = s.groups.filter((g) => g.size >= 2 && g.x > 0 && g.y > 0 && g.x < s.width && g.y < s.height)
        .sort((a, b) => b.size - a.size);
      // A guided first move takes a tap on its lit group only: any other tap would collect nothing,
      // and the tap moved in the replay must be one that counts.
      const guided = s.tip && s.tip.guided && s.tip.finger;
      const target = s.panel && s.panel.button ? s.panel.button : guided ? s.tip.finger
        : groups[misses % Math.max(1, groups.length)];
      if (target) {
        await page.touchscreen.tap(target.x, target.y);
        ++tapsMade;
      }
      const before = s.moves;
      try {
        s = await waitState(page, 'a move', (t) => over(t) || (t.moves < before && t.input), 3000);
        if (target && s.moves < before) counted.push(2 * (tapsMade - 1));
      } catch {
        ++misses;
        s = await state(page);
      }
    }
    if (s.pops === 0) throw new Error('the level ended without a pop');
    // The page loses and regains focus: the app's resume, reported to the social stand-in, is
    // kept with the taps, so the desktop's replay reports it too.
    await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
    await new Promise((r) => setTimeout(r, 300));
    await page.evaluate(() => window.dispatchEvent(new FocusEvent('focus')));
    await new Promise((r) => setTimeout(r, 300));
    const saved = await page.evaluate(() => Module.ccall('fizz_save_replay', 'number', [], []));
    if (saved !== 0) throw new Error('the page kept no replay');
    const replay = await page.evaluate(() => FS.readFile('/replays/last.json', { encoding: 'utf8' }));
    if (!(JSON.parse(replay).focus || []).some((f) => !f.focused)) throw new Error('the replay kept no loss of focus');
    writeFileSync(file, replay);
    // Only when the replay holds every tap and nothing else does an index name a tap.
    if (JSON.parse(replay).events.length === 2 * tapsMade && counted.length > 0)
      writeFileSync(`${file}.counted`, JSON.stringify(counted));
    const shown = await page.$eval('#replay-download', (e) => e.style.display !== 'none');
    if (!shown) throw new Error('the page offers no download of the replay it kept');
    return;
  }
  const address = 'data:application/json;base64,' + readFileSync(file).toString('base64');
  await page.goto(`${origin}/?headless&replay=${encodeURIComponent(address)}`);
  const until = Date.now() + kWaitMs;
  let result = null;
  while (!result) {
    result = await page.evaluate(() => (typeof Module === 'undefined' ? null
      : Module.fizzReplayResult || (Module.stopped ? { status: 2, message: Module.stopped } : null)));
    if (!result && Date.now() > until) throw new Error('the replay gave no verdict');
    if (!result) await new Promise((r) => setTimeout(r, 100));
  }
  console.log(`page: ${result.message}`);
  const banner = await page.$eval('#replay-verdict', (e) => e.textContent);
  if (!banner.includes(result.message)) throw new Error(`the page shows "${banner}", not the verdict`);
  console.log(`status: ${result.status}`);
});
