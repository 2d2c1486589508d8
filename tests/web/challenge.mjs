// Challenge links in headless chromium, for tests/web/challenge.sh.
//   node challenge.mjs WEB_DIR make OUT          the page's built-in player wins level 1 and presses
//                                                SHARE; the link the page shows is written to OUT,
//                                                and the win's level and moves left printed
//   node challenge.mjs WEB_DIR open LINK         LINK opened (on this run's own address) in a
//                                                profile of its own, watched at speed; prints the
//                                                page's verdict and its status (0 confirmed)
//   node challenge.mjs WEB_DIR tamper LINK OUT   LINK with the middle tap moved to a corner,
//                                                packed again with a checksum that matches
import { readFileSync, writeFileSync } from 'node:fs';
import { runOnPage } from './page.mjs';

const [webDir, mode, arg, out] = process.argv.slice(2);
const kWaitMs = 180000;

async function waitFor(page, what, fn, ms = kWaitMs) {
  const until = Date.now() + ms;
  while (Date.now() < until) {
    const got = await page.evaluate(fn);
    if (got) return got;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timed out waiting for ${what}`);
}

// ---- the payload's bytes, as the game writes them (src/replay/ChallengeLink.cpp)
class Bytes {
  constructor(buf) { this.buf = buf; this.at = 0; }
  varint() {
    let v = 0n, shift = 0n;
    for (;;) {
      const b = this.buf[this.at++];
      if (b === undefined) throw new Error('the link ends early');
      v |= BigInt(b & 0x7f) << shift;
      if ((b & 0x80) === 0) return v;
      shift += 7n;
    }
  }
  take(n) { const s = this.buf.subarray(this.at, this.at + n); this.at += n; return s; }
  coordinate() {
    const head = Number(this.varint());
    if (head % 2 === 0) return head / 2;
    return this.take(4).readFloatLE(0);
  }
}
const varint = (v) => {
  const out = [];
  for (v = BigInt(v); v >= 0x80n; v >>= 7n) out.push(Number((v & 0x7fn) | 0x80n));
  out.push(Number(v));
  return Buffer.from(out);
};
const floatBits = (x) => { const b = Buffer.alloc(4); b.writeFloatLE(x, 0); return Buffer.concat([varint(1), b]); };
function fnv1a64(buf) {
  let h = 0xcbf29ce484222325n;
  for (const c of buf) h = ((h ^ BigInt(c)) * 0x100000001b3n) & 0xffffffffffffffffn;
  return h;
}
function unpack(buf) {
  const r = new Bytes(buf);
  const size = Number(r.varint());
  const outBytes = [];
  for (;;) {
    const literals = Number(r.varint());
    for (const b of r.take(literals)) outBytes.push(b);
    if (outBytes.length === size) break;
    const len = Number(r.varint()) + 4, from = outBytes.length - Number(r.varint()) - 1;
    for (let k = 0; k < len; ++k) outBytes.push(outBytes[from + k]);
  }
  return Buffer.from(outBytes);
}

function tamper(link) {
  const url = new URL(link);
  const raw = unpack(Buffer.from(url.searchParams.get('challenge'), 'base64url'));
  const r = new Bytes(raw.subarray(0, raw.length - 8));
  r.at = 1;
  r.take(Number(r.varint()));  // the game's version
  r.take(8);                   // the content's digest
  for (let i = 0; i < 7; ++i) r.varint();  // seed, window, level, moves, stars, frame
  const files = Number(r.varint());
  for (let i = 0; i < 2 * files; ++i) r.take(Number(r.varint()));
  const head = r.at;
  const count = Number(r.varint());
  const events = [];
  for (let i = 0; i < count; ++i) {
    const e = { step: r.varint(), down: i % 2 === 0 };
    if (e.down) { e.x = r.coordinate(); e.y = r.coordinate(); } else if (r.varint() === 0n) {
      e.x = events[i - 1].x; e.y = events[i - 1].y;
    } else { e.x = r.coordinate(); e.y = r.coordinate(); }
    events.push(e);
  }
  const tail = raw.subarray(r.at, raw.length - 8);
  // A tap halfway through: it collects nothing in the corner, and the play ends otherwise.
  const i = Math.floor(count / 4) * 2;
  for (const e of [events[i], events[i + 1]]) { e.x = 2; e.y = 2; }
  const parts = [raw.subarray(0, head), varint(count)];
  for (const e of events) {
    parts.push(varint(e.step));
    if (!e.down) parts.push(varint(1));
    parts.push(floatBits(e.x), floatBits(e.y));
  }
  parts.push(tail);
  const body = Buffer.concat(parts);
  const sum = Buffer.alloc(8);
  sum.writeBigUInt64LE(fnv1a64(body), 0);
  const whole = Buffer.concat([body, sum]);
  // Packed as one run of literals, which the game unpacks like any other.
  const packed = Buffer.concat([varint(whole.length), varint(whole.length), whole]);
  url.searchParams.set('challenge', packed.toString('base64url'));
  return url.toString();
}

if (mode === 'tamper') {
  writeFileSync(out, tamper(readFileSync(arg, 'utf8').trim()) + '\n');
  process.exit(0);
}

await runOnPage('challenge', webDir, 'fizz-web-challenge-', async (page, origin) => {
  await page.setViewport({ width: 540, height: 960, hasTouch: true, isMobile: true, deviceScaleFactor: 1 });
  if (mode === 'make') {
    // The win's figures as the game's own log gives them.
    let moves = null;
    page.on('console', (m) => {
      const got = /^LevelMoves : Level : Level(\d+) \|\|\u00a0 Moves : (\d+)$/.exec(m.text());
      if (got) moves = `level ${got[1]} with ${got[2]} moves left`;
    });
    // One play: the built-in player presses SHARE on the win's panel, then NEXT, and the run ends.
    await page.goto(`${origin}/?autoplay&autoplay-share&seed=1&plays=1&mute&headless`);
    const link = await waitFor(page, 'the link of a win', () => typeof Module !== 'undefined' && Module.fizzSharedLink);
    const shown = await page.$eval('#share-link', (e) => e.value);
    if (shown !== link) throw new Error(`the page shows "${shown}", not the link it made`);
    if (!moves) throw new Error('the page logged no win before its link');
    writeFileSync(arg, link + '\n');
    console.log(`won: ${moves}`);
    return;
  }
  // This run's own address: the link's port was the making run's.
  await page.goto(`${origin}/${new URL(readFileSync(arg, 'utf8').trim()).search}`);
  const result = await waitFor(page, 'the verdict', () => (typeof Module === 'undefined' ? null
    : Module.fizzReplayResult || (Module.stopped ? { status: 2, message: Module.stopped } : null)));
  const banner = await page.$eval('#replay-verdict', (e) => e.textContent);
  if (banner !== `Challenge ${result.message}`) throw new Error(`the page shows "${banner}", not the verdict`);
  console.log(`page: ${banner}`);
  console.log(`status: ${result.status}`);
});
