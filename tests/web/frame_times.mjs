// Thirty seconds of autoplay in headless chromium at 390x844: the spread of the intervals
// between the page's display frames, and the share within 20 ms. A measurement, not a test.
// Usage: node frame_times.mjs WEB_DIR [SECONDS]
import { runOnPage } from './page.mjs';

const [webDir, secondsArg] = process.argv.slice(2);
const seconds = Number(secondsArg || 30);

await runOnPage('frame_times', webDir, 'fizz-web-frames-', async (page, origin) => {
  await page.setViewport({ width: 390, height: 844, hasTouch: true, isMobile: true, deviceScaleFactor: 1 });
  await page.goto(`${origin}/?autoplay&mute&seed=1`);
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
});
