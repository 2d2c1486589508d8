// The level editor in the page: open it, change a goal, ask the bot and see its verdict, play
// the level and come back, save it (a download), change it again and load the saved file back.
// Everything is read from the game's own state (fizz_state, fizz_editor_state), never guessed
// from pixels. Screenshots of the editor with the verdict and of the draft's play go to OUT_DIR.
//
// EXPECT, when given, is the desktop's verdict on the same draft ("wins threeStars bestMovesLeft"
// of the playtest's plays of it): the page's bot must give exactly that, play for play.
//
// Usage: node editor.mjs WEB_DIR OUT_DIR [EXPECT]    (tests/web/editor.sh sets it up)
import { mkdirSync, mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { runOnPage } from './page.mjs';

const [webDir, outDir, expect] = process.argv.slice(2);
if (!webDir || !outDir) {
  console.error('usage: node editor.mjs WEB_DIR OUT_DIR');
  process.exit(2);
}
mkdirSync(outDir, { recursive: true });
const kWaitMs = Number(process.env.FIZZ_WEB_WAIT_MS || 60000);
const kBotWaitMs = Number(process.env.FIZZ_WEB_BOT_WAIT_MS || 240000);
// A level with padlocks whose plays differ from seed to seed (tests/web/editor.sh plays the same).
const kLevel = 15;
const kBotPlays = 8;

const game = (page) => page.evaluate(() =>
  (typeof Module !== 'undefined' && Module.calledRun) ? JSON.parse(Module.ccall('fizz_state', 'string', [], [])) : null);
const editor = (page) => page.evaluate(() =>
  (typeof Module !== 'undefined' && Module.calledRun) ? JSON.parse(Module.ccall('fizz_editor_state', 'string', [], [])) : null);

// JSON with every object's members in name order, to compare two levels whatever their order.
const canon = (v) => JSON.stringify(v, (k, x) => (x && typeof x === 'object' && !Array.isArray(x)
  ? Object.fromEntries(Object.keys(x).sort().map((n) => [n, x[n]])) : x));

async function waitFor(page, what, read, test, ms = kWaitMs) {
  const until = Date.now() + ms;
  let last = null;
  while (Date.now() < until) {
    last = await read(page);
    if (last && test(last)) return last;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timed out waiting for ${what}; last state: ${JSON.stringify(last)?.slice(0, 1500)}`);
}

// A button of the screen by name, clicked where the game says it is.
async function tap(page, name) {
  const s = await waitFor(page, `the button ${name}`, game, (t) => !t.loading && t.buttons.some((b) => b.name === name));
  const b = s.buttons.find((x) => x.name === name);
  await page.mouse.click(b.x, b.y);
}

await runOnPage('editor', webDir, 'fizz-editor-', async (page, origin) => {
  const problems = [];
  page.on('pageerror', (e) => problems.push(`pageerror: ${e.message}`));
  page.on('console', (m) => { if (/abort|exception/i.test(m.text())) problems.push(m.text()); });
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 1 });
  const t0 = Date.now();
  await page.goto(`${origin}/index.html?editor=${kLevel}&bot-plays=${kBotPlays}&mute`, { waitUntil: 'load' });
  let e = await waitFor(page, 'the editor', editor, (x) => x.open && x.draft);
  const before = e.draft;
  if (before.level !== kLevel) throw new Error(`the editor opened level ${before.level}, not ${kLevel}`);
  console.log(`editor open on level ${kLevel} after ${Date.now() - t0} ms: ${JSON.stringify(before.goals)}`);

  // A goal changed: its score one up.
  await tap(page, 'Goal0Up');
  e = await waitFor(page, 'the goal changed', editor, (x) => x.draft.goals[0].score === before.goals[0].score + 1);
  const goal = e.draft.goals[0].score;

  // The bot: its plays in hidden frames, the page answering meanwhile.
  const asked = Date.now();
  await tap(page, 'BotButton');
  await waitFor(page, 'the bot to start', editor, (x) => x.botRunning);
  const frames = await page.evaluate(() => document.querySelectorAll('iframe.editor-bot').length);
  if (frames < 1) throw new Error('the bot runs in no frame');
  const ticking = await page.evaluate(() => new Promise((r) => {
    let n = 0;
    const t = performance.now();
    const step = () => (++n === 10 ? r(performance.now() - t) : requestAnimationFrame(step));
    requestAnimationFrame(step);
  }));
  e = await waitFor(page, "the bot's verdict", editor, (x) => x.verdict, kBotWaitMs);
  if (e.verdict.plays !== kBotPlays) throw new Error(`the verdict counts ${e.verdict.plays} plays, not ${kBotPlays}`);
  console.log(`verdict after ${Date.now() - asked} ms (${frames} frames at once; 10 page frames took ${Math.round(ticking)} ms while it played): ${e.verdict.line}`);
  if (!/WIN \d+ %/.test(e.verdict.line)) throw new Error(`no win rate in "${e.verdict.line}"`);
  if (expect) {
    const got = `${e.verdict.wins} ${e.verdict.threeStars} ${e.verdict.bestMovesLeft}`;
    if (got !== expect) throw new Error(`the page's bot gave "${got}", the desktop's playtest "${expect}"`);
    console.log(`the desktop's playtest of the same draft gave the same: ${expect}`);
  }
  await new Promise((r) => setTimeout(r, 300));
  await page.screenshot({ path: join(outDir, 'editor-verdict.png') });

  // Play it: the game plays the draft, with the changed goal; the corner button comes back.
  await tap(page, 'PlayButton');
  const played = await waitFor(page, 'the draft in play', game, (s) => s.scene === 'Game' && s.panel && !s.loading);
  if (played.level !== kLevel) throw new Error(`PLAY started level ${played.level}`);
  await page.screenshot({ path: join(outDir, 'editor-play.png') });
  await tap(page, 'EditorReturnButton');
  e = await waitFor(page, 'the editor again', editor, (x) => x.open);
  await waitFor(page, 'the editor scene', game, (s) => s.scene === 'Editor' && !s.loading);
  if (e.draft.goals[0].score !== goal) throw new Error('the edit was lost over the play');

  // Save: a download of the level as levels.json writes one.
  await tap(page, 'SaveButton');
  const saved = await page.waitForFunction(() => Module.fizzEditorSaved, { timeout: kWaitMs }).then((h) => h.jsonValue());
  const level = JSON.parse(saved.text);
  if (level.goals[0].score !== goal || level.level !== kLevel) throw new Error(`the saved file is not the draft: ${saved.text}`);
  const dir = mkdtempSync(join(tmpdir(), 'fizz-editor-file-'));
  const file = join(dir, saved.name);
  writeFileSync(file, saved.text);

  // Change it again, then load the saved file back: the goal is the saved one.
  await tap(page, 'Goal0Up');
  await waitFor(page, 'the second change', editor, (x) => x.draft.goals[0].score === goal + 1);
  const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: kWaitMs }), tap(page, 'LoadButton')]);
  await chooser.accept([file]);
  e = await waitFor(page, 'the saved level loaded', editor, (x) => x.draft.goals[0].score === goal);
  rmSync(dir, { recursive: true, force: true });
  if (canon(e.draft) !== canon(level)) throw new Error('the loaded level is not the saved one');
  console.log(`saved ${saved.name} and loaded it back: ${e.status}`);
  if (problems.length) throw new Error(problems.join('\n'));
});
