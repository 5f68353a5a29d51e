// What the page costs in headless Chromium, for scripts/performance:
//
//   node page_timing.mjs URL [--runs N] [--seconds S]
//
// Prints one line of figures (name=value):
//   start_ms     the median over N fresh loads (a new profile each, so nothing cached)
//                of the time from the navigation's start to the first picture the game
//                puts on the canvas with more than one colour in it (the title);
//   title_share / stage_share   the renderer's main thread busy (the DevTools Performance
//                domain's TaskDuration, all its tasks) over S seconds of wall time while
//                the title, then stage 1, runs, in per cent;
//   title_fps / stage_fps       the pictures the game put on the canvas a second then.
import { Browser } from './devtools.mjs';

const args = process.argv.slice(2);
const url = args[0];
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at > 0 && at + 1 < args.length ? Number(args[at + 1]) : fallback;
};
const runs = option('--runs', 5), seconds = option('--seconds', 5);
if (!url || !/^https?:/.test(url) || !(runs >= 1) || !(seconds > 0)) {
  console.error('usage: node page_timing.mjs URL [--runs N] [--seconds S]');
  process.exit(2);
}

// Counts the game's pictures and notes when the first one of more than one colour came,
// from before the page's own script runs.
const probe = `(() => {
  window.__lockstepPresents = 0;
  window.__lockstepFirstTitle = null;
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
    put.call(this, image, ...rest);
    ++window.__lockstepPresents;
    if (window.__lockstepFirstTitle === null) {
      const words = new Uint32Array(image.data.buffer, image.data.byteOffset, image.data.length / 4);
      for (let i = 1; i < words.length; ++i) {
        if (words[i] !== words[0]) { window.__lockstepFirstTitle = performance.now(); break; }
      }
    }
  };
})();`;

async function load(browser) {
  const page = await browser.newPage();
  await page.send('Page.addScriptToEvaluateOnNewDocument', { source: probe });
  await page.send('Performance.enable', { timeDomain: 'timeTicks' });
  await page.navigate(url);
  const end = Date.now() + 120000;
  for (;;) {
    const at = await page.evaluate('window.__lockstepFirstTitle');
    if (at !== null) return { page, startMs: at };
    if (Date.now() > end) throw new Error(`no title on the canvas of ${url} within 120 s`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

async function share(page) {
  const sample = async () => {
    const { metrics } = await page.send('Performance.getMetrics');
    const value = (name) => metrics.find((metric) => metric.name === name)?.value;
    return { task: value('TaskDuration'), time: value('Timestamp'), presents: await page.evaluate('window.__lockstepPresents') };
  };
  const first = await sample();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const last = await sample();
  const wall = last.time - first.time;
  return { share: (100 * (last.task - first.task) / wall).toFixed(1), fps: ((last.presents - first.presents) / wall).toFixed(1) };
}

const starts = [];
let figures = {};
for (let run = 0; run < runs; ++run) {
  const browser = await Browser.launch({ width: 800, height: 600 });
  try {
    const { page, startMs } = await load(browser);
    starts.push(startMs);
    if (run === runs - 1) {
      const title = await share(page);
      // A click on the title: stage 1, its walkers moving every frame.
      const box = await page.evaluate('(() => { const r = canvas.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height * 0.8]; })()');
      await page.click(box[0], box[1]);
      await new Promise((resolve) => setTimeout(resolve, 1500));
      const stage = await share(page);
      figures = { title_share: title.share, title_fps: title.fps, stage_share: stage.share, stage_fps: stage.fps };
    }
  } finally {
    await browser.close();
  }
}
starts.sort((a, b) => a - b);
const median = starts[Math.floor(starts.length / 2)];
const line = { start_ms: median.toFixed(0), start_min_ms: starts[0].toFixed(0), start_max_ms: starts[starts.length - 1].toFixed(0), runs, seconds, ...figures };
console.log(Object.entries(line).map(([name, value]) => `${name}=${value}`).join(' '));
