// The game's page in headless Chromium, played with trusted input through the DevTools
// protocol and compared with the native program's headless run of the same clicks:
//
//   node page_test.mjs CASE --site DIR --bin DIR [--keep DIR]
//
// CASE: title (the title pixel for pixel, the whole steps as the window changes, the
// pointer growing with them, and a page asking for the display dialog), play1 / play2
// (a game at 1x and 2x: the title's click, the turn the pointer's side picks, the clear,
// Escape, the audio), fullscreen (Alt+Enter and the button). DIR of --bin holds the native lockstep, lockstep-pack,
// lockstep-solve and Data.dat. --keep keeps the pictures of a failed check.
import { spawnSync } from 'node:child_process';
import { createServer } from 'node:http';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { Browser, waitFor } from './devtools.mjs';
import { readPng, writePng } from './png.mjs';

const WIDTH = 640, HEIGHT = 480;
const FRAME_MS = 1000 / 60;
// A click on the title at 400 ms sets stage 1 up at 822 ms, natively (scripts/screenshots).
const TITLE_CLICK_MS = 400, STAGE_START_MS = 822;

function fail(message) {
  console.error(`page_test: ${message}`);
  process.exit(1);
}

const args = process.argv.slice(2);
const testCase = args[0];
const option = (name) => {
  const at = args.indexOf(name);
  return at > 0 && at + 1 < args.length ? args[at + 1] : undefined;
};
const site = option('--site'), bin = option('--bin'), keep = option('--keep');
if (!['title', 'play1', 'play2', 'fullscreen'].includes(testCase) || !site || !bin) {
  fail('usage: node page_test.mjs title|play1|play2|fullscreen --site DIR --bin DIR [--keep DIR]');
}
for (const file of ['index.html', 'lockstep.js', 'lockstep.wasm', 'lockstep.data']) {
  if (!existsSync(join(site, file))) {
    console.error(`page_test: ${join(site, file)} is not built: run bash scripts/build-web first`);
    process.exit(process.env.LOCKSTEP_BROWSER_REQUIRED ? 1 : 77);
  }
}
const work = mkdtempSync(join(tmpdir(), 'lockstep-page-'));
process.on('exit', () => rmSync(work, { recursive: true, force: true }));

// ---- the native program's pictures of the same game ----------------------------------

function run(program, argv, options = {}) {
  const result = spawnSync(program, argv, { encoding: 'utf8', timeout: 240000, ...options });
  if (result.error) fail(`${program}: ${result.error.message}`);
  return result;
}

// The fairest plan for stage 1 from the game's own solver: where the pointer goes, the
// window of frames in which the click gives the same game, the frame of the clear.
function stageOnePlan() {
  const stages = join(work, 'stages');
  const extracted = run(join(bin, 'lockstep-pack'), ['extract', join(bin, 'Data.dat'), stages]);
  if (extracted.status !== 0) fail(`lockstep-pack extract: ${extracted.stderr}`);
  const clicks = join(work, 'clicks.txt');
  const solved = run(join(bin, 'lockstep-solve'), [stages, '1', '--start', String(STAGE_START_MS), '--script', clicks, '--json']);
  if (solved.status !== 0) fail(`lockstep-solve: ${solved.stderr}`);
  const plan = JSON.parse(solved.stdout);
  const move = readFileSync(clicks, 'utf8').match(/^at \d+ move (\d+) (\d+)$/m);
  if (!move || plan.clicks.length !== 1) fail(`stage 1's plan is not one click: ${solved.stdout}`);
  return { x: Number(move[1]), y: Number(move[2]), window: plan.clicks[0].window, clear: plan.clear_frame, script: readFileSync(clicks, 'utf8') };
}

// The native headless game of the plan, with a shot of every frame that the page is
// compared with: returns the pictures by name.
function nativeGame(plan) {
  const frameMs = (frame) => Math.round(STAGE_START_MS + frame * FRAME_MS + FRAME_MS / 2);
  const shots = { title: 300 };
  const range = (name, first, last) => { for (let k = first; k <= last; ++k) shots[`${name}${k}`] = frameMs(k); };
  range('start', 1, 45);  // the stage as it begins, before anyone clicks
  // The first frames of the click's window: a click sent on seeing one of them lands
  // within the window (any click in it gives the same game) unless the page is more than
  // twenty frames slow to take it.
  const [from, to] = plan.window;
  if (to - from < 24) fail(`stage 1's click window is ${to - from + 1} frames: too narrow to aim at`);
  range('aim', from + 1, from + 6);
  range('turned', to + 30, to + 60);  // the walker on its new way
  const clearMs = frameMs(plan.clear);
  shots.clear = clearMs + 4200;
  const escapeMs = clearMs + 4500;
  shots.back = escapeMs + 2000;
  const lines = Object.entries(shots).map(([name, ms]) => `at ${ms} shot ${join(work, name + '.png')}`);
  lines.push(`at ${TITLE_CLICK_MS} click`, ...plan.script.split('\n').filter((line) => line.startsWith('at ')),
    `at ${escapeMs} key 27`, `at ${escapeMs + 2100} close`);
  lines.sort((a, b) => Number(a.split(' ')[1]) - Number(b.split(' ')[1]));
  const script = join(work, 'native.txt');
  writeFileSync(script, lines.join('\n') + '\n');
  run(join(bin, 'lockstep'), [], {
    cwd: work, env: { ...process.env, LOCKSTEP_DRIVER: 'headless', LOCKSTEP_SCRIPT: script, LOCKSTEP_WINDIR: join(work, 'Windows') },
  });
  const pictures = {};
  for (const name of Object.keys(shots)) {
    const file = join(work, name + '.png');
    if (!existsSync(file)) fail(`the native game wrote no ${name}.png (${script})`);
    pictures[name] = readPng(file);
    if (pictures[name].width !== WIDTH || pictures[name].height !== HEIGHT) fail(`${name}.png is not ${WIDTH} x ${HEIGHT}`);
  }
  return pictures;
}

// The parts of the display compared. The line of the stage's header shows the seconds
// left by the wall clock, which a page on a busy machine may count a frame apart from
// the native run; the clicks left are at its right. The clear's time bonus is counted
// from those seconds too, below the field's top.
const WHOLE = { x: 0, y: 0, w: WIDTH, h: HEIGHT };
const CLICKS = { x: 376, y: 0, w: WIDTH - 376, h: 64 };
const FIELD = { x: 0, y: 64, w: WIDTH, h: HEIGHT - 64 };
const FIELD_ABOVE_BONUS = { x: 0, y: 64, w: WIDTH, h: 260 };

// FNV-1a over the RGB bytes of the rectangle, the same in node and in the page.
const hashSource = `(rgba, width, box) => {
  let hash = 0x811c9dc5;
  for (let y = box.y; y < box.y + box.h; ++y) {
    for (let i = (y * width + box.x) * 4, end = i + box.w * 4; i < end; i += 4) {
      hash = Math.imul(hash ^ rgba[i], 16777619);
      hash = Math.imul(hash ^ rgba[i + 1], 16777619);
      hash = Math.imul(hash ^ rgba[i + 2], 16777619);
    }
  }
  return hash >>> 0;
}`;
const hashOf = eval(hashSource);
const hash = (picture, box) => hashOf(picture.rgba, picture.width, box);

// ---- the page ---------------------------------------------------------------------------

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };

// The site as scripts/serve-web serves it, on a port of the system's choosing; and the
// page once more as a page that asks the game for the display device dialog.
function serve() {
  const server = createServer((request, response) => {
    let path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    if (path === '/') path = '/index.html';
    if (path === '/choose-display.html') {
      const page = readFileSync(join(site, 'index.html'), 'utf8');
      const asking = page.replace('var Module = {', "var Module = {\n    arguments: ['--choose-display'],");
      if (asking === page) { response.writeHead(500); response.end('no Module in index.html'); return; }
      response.writeHead(200, { 'Content-Type': 'text/html' });
      response.end(asking);
      return;
    }
    const file = join(site, normalize(path));
    if (!file.startsWith(site) || !existsSync(file)) { response.writeHead(404); response.end(); return; }
    response.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream' });
    response.end(readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The window size whose inside fits STEP whole steps and not one more.
async function sizeForStep(page, step) {
  const [outerW, outerH, innerW, innerH] = await page.evaluate('[outerWidth, outerHeight, innerWidth, innerHeight]');
  return [WIDTH * step + 60 + (outerW - innerW), HEIGHT * step + 40 + (outerH - innerH)];
}

// Where the canvas is shown and at what step, as the page lays it out now.
const layout = (page) => page.evaluate(`(() => {
  const box = document.getElementById('canvas').getBoundingClientRect();
  const screenBox = document.getElementById('screen').getBoundingClientRect();
  return { left: box.left, top: box.top, width: box.width, height: box.height,
    screenWidth: screenBox.width, screenHeight: screenBox.height, ratio: devicePixelRatio,
    canvasWidth: canvas.width, canvasHeight: canvas.height,
    fullScreen: document.fullscreenElement ? document.fullscreenElement.id : null };
})()`);

// Waits until the canvas is shown at STEP whole steps, centred; the step the page should
// take is reckoned here from the screen box's size, the page's own figure aside.
async function expectStep(page, what, step) {
  return waitFor(`${what}: the display at ${step}x, centred`, async () => {
    const box = await layout(page);
    const fits = Math.max(1, Math.floor(Math.min(box.screenWidth * box.ratio / WIDTH, box.screenHeight * box.ratio / HEIGHT)));
    const wantW = WIDTH * step / box.ratio, wantH = HEIGHT * step / box.ratio;
    const centred = Math.abs(box.left - (box.screenWidth - box.width) / 2) <= 1 && Math.abs(box.top - (box.screenHeight - box.height) / 2) <= 1;
    const done = fits === step && box.width === wantW && box.height === wantH && centred &&
      box.canvasWidth === WIDTH && box.canvasHeight === HEIGHT;
    return { done, box, why: `${JSON.stringify(box)} (fits ${fits}x)` };
  }, 30);
}

async function openGame(browser, step, path = '/') {
  const page = await browser.newPage();
  const [width, height] = await sizeForStep(page, step);
  await page.setWindowSize(width, height);
  await page.navigate(`${baseUrl}${path}`);
  await page.evaluate(`window.__lockstepHash = ${hashSource}; window.__lockstepWait = ${waitSource}; true`);
  return page;
}

// In the page: waits until the canvas's BOXES hash to one of WANTED's keys, looking at
// every picture the game puts on the canvas (its 2D context's putImageData, counted),
// and answers the name; or answers why not when SECONDS pass.
const waitSource = `(wanted, boxes, seconds) => new Promise((resolve) => {
  const canvas = document.getElementById('canvas');
  const end = Date.now() + seconds * 1000;
  let seen = -1, last = 'nothing drawn yet';
  const look = () => {
    const context = window.Module && Module.SDL2 && Module.SDL2.ctx;
    if (context && !context.__lockstepCounted) {
      const put = context.putImageData.bind(context);
      context.putImageData = (...args) => { put(...args); ++context.__lockstepPresents; };
      context.__lockstepPresents = 0;
      context.__lockstepCounted = true;
    }
    if (context && context.__lockstepPresents !== seen) {
      seen = context.__lockstepPresents;
      const rgba = context.getImageData(0, 0, canvas.width, canvas.height).data;
      const key = boxes.map((box) => window.__lockstepHash(rgba, canvas.width, box)).join(' ');
      if (wanted[key]) { resolve({ name: wanted[key], presents: seen }); return; }
      last = 'the canvas shows something else';
    }
    if (Date.now() > end) { resolve({ why: last }); return; }
    setTimeout(look, 4);
  };
  look();
})`;

async function keepCanvas(page, name) {
  if (!keep) return;
  mkdirSync(keep, { recursive: true });
  const data = await page.evaluate(`(() => {
    const canvas = document.getElementById('canvas');
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < pixels.length; i += 32768) text += String.fromCharCode.apply(null, pixels.subarray(i, i + 32768));
    return btoa(text);
  })()`);
  writePng(join(keep, `${name}-page.png`), { width: WIDTH, height: HEIGHT, rgba: Buffer.from(data, 'base64') });
}

// Waits until the canvas's BOXES equal those of one of the native PICTURES (by name);
// returns the name and the number of pictures the page had shown by then.
async function expectPicture(page, what, names, boxes, seconds = 90) {
  const wanted = Object.fromEntries(names.map((name) => [boxes.map((box) => hash(native[name], box)).join(' '), name]));
  const found = await page.evaluate(`window.__lockstepWait(${JSON.stringify(wanted)}, ${JSON.stringify(boxes)}, ${seconds})`);
  if (found.name) return found;
  await keepCanvas(page, testCase);
  if (keep) writePng(join(keep, `${testCase}-native-${names[0]}.png`), native[names[0]]);
  const log = page.console.slice(-10).join('\n  ');
  throw new Error(`waited ${seconds} s for ${what}: ${found.why}${log ? '\n  the page said:\n  ' + log : ''}` +
    `${page.exceptions.length ? '\n  thrown: ' + page.exceptions.join('\n  ') : ''}`);
}

// The page's pixel on the middle of the display's pixel (X, Y).
async function pagePoint(page, x, y) {
  const box = await layout(page);
  return [box.left + (x + 0.5) * box.width / WIDTH, box.top + (y + 0.5) * box.height / HEIGHT];
}

const audioState = (page) => page.evaluate('window.Module && Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : null');

// ---- the cases ----------------------------------------------------------------------------

// The picture of the pointer the page shows over the canvas (a CSS cursor made by SDL):
// its size and its hot spot, or null for the browser's own arrow.
async function pointerPicture(page) {
  const cursor = await page.evaluate('canvas.style.cursor');
  const found = cursor.match(/base64,([A-Za-z0-9+/=]+)["']?\)\s*(\d+)\s+(\d+)/);
  if (!found) return null;
  const png = Buffer.from(found[1], 'base64');
  return { width: png.readUInt32BE(16), height: png.readUInt32BE(20), hotX: Number(found[2]), hotY: Number(found[3]) };
}

async function titleCase(browser) {
  const page = await openGame(browser, 1);
  await expectStep(page, 'a window of 1x', 1);
  await expectPicture(page, 'the title as the native game draws it', ['title'], [WHOLE]);
  const pointer = await pointerPicture(page);
  if (!pointer) throw new Error('the title shows no pointer picture of the game\'s');
  // The step follows the window, up and down; the picture stays the same and the
  // pointer grows with it.
  for (const step of [2, 3, 1]) {
    const [width, height] = await sizeForStep(page, step);
    await page.setWindowSize(width, height);
    await expectStep(page, `the window made ${width} x ${height}`, step);
    await expectPicture(page, `the title at ${step}x`, ['title'], [WHOLE]);
    await waitFor(`the pointer at ${step}x`, async () => {
      const now = await pointerPicture(page);
      const want = { width: pointer.width * step, height: pointer.height * step, hotX: pointer.hotX * step, hotY: pointer.hotY * step };
      return { done: JSON.stringify(now) === JSON.stringify(want), why: `${JSON.stringify(now)}, not ${JSON.stringify(want)}` };
    }, 30);
  }
  // A window smaller than the display still shows it whole, at 1x.
  await page.setWindowSize(500, 400);
  await expectStep(page, 'a window smaller than the display', 1);
  await page.send('Page.close');
  // Asked for the display dialog, the page shows the title as ever.
  const asking = await openGame(browser, 1, '/choose-display.html');
  if (!(await asking.evaluate("document.documentElement.innerHTML.includes(\"arguments: ['--choose-display']\")"))) {
    throw new Error('the page asking for the display dialog did not ask for it');
  }
  await expectPicture(asking, 'the title of a page that asks for the display dialog', ['title'], [WHOLE]);
}

async function playCase(browser, step) {
  const page = await openGame(browser, step);
  await expectStep(page, `a window of ${step}x`, step);
  await expectPicture(page, 'the title', ['title'], [WHOLE]);
  const before = await audioState(page);
  if (before === null) throw new Error('the game opened no Web Audio context');
  if (before === 'running') throw new Error('Web Audio ran before the player clicked: the test cannot see its resume');

  // A click on the title: stage 1, with all its clicks left and the walker on its own way.
  await page.click(...(await pagePoint(page, 320, 400)));
  const starts = Object.keys(native).filter((name) => name.startsWith('start'));
  await expectPicture(page, 'stage 1 as it begins, its clicks untouched', starts, [CLICKS, FIELD]);
  await waitFor('Web Audio running after the first click', async () => {
    const state = await audioState(page);
    return { done: state === 'running', why: `its state is ${state}` };
  }, 30);

  // The pointer on the plan's side of the marker; the click when the walker is in the
  // middle of the window.
  const [x, y] = await pagePoint(page, plan.x, plan.y);
  await page.mouse('mouseMoved', x, y);
  const aims = Object.keys(native).filter((name) => name.startsWith('aim'));
  const aimed = await expectPicture(page, 'the walker at the start of the click window', aims, [FIELD], 60);
  await page.mouse('mousePressed', x, y, 'left');
  await page.mouse('mouseReleased', x, y, 'left');
  const turned = Object.keys(native).filter((name) => name.startsWith('turned'));
  const after = await expectPicture(page, 'the walker turned as the native game turns it', turned, [FIELD]);
  // The page shows at most one picture a frame. A walker sent the wrong way passes the
  // same place later, after a wall has turned it back: that is hundreds of frames.
  const frames = Number(after.name.slice(6)) - Number(aimed.name.slice(3));
  if (after.presents - aimed.presents > frames) {
    throw new Error(`the walker came where the native one is ${frames} frames after the click's window opened ` +
      `${after.presents - aimed.presents} pictures later, more than a picture a frame: it went another way first`);
  }
  await expectPicture(page, 'the stage clear, with one click used', ['clear'], [CLICKS, FIELD_ABOVE_BONUS]);
  await page.key('Escape', 'Escape', 27);
  await expectPicture(page, 'the title again after Escape', ['back'], [WHOLE]);
}

async function fullScreenCase(browser) {
  const page = await openGame(browser, 1);
  await expectPicture(page, 'the title', ['title'], [WHOLE]);
  const [screenW, screenH] = await page.evaluate('[screen.width, screen.height]');
  const fullStep = Math.max(1, Math.floor(Math.min(screenW / WIDTH, screenH / HEIGHT)));
  if (fullStep < 2) throw new Error(`the headless screen is ${screenW} x ${screenH}: too small to see the step follow it`);
  await page.key('Enter', 'Enter', 13, { alt: true });
  await waitFor('full screen after Alt+Enter', async () => {
    const box = await layout(page);
    return { done: box.fullScreen === 'screen', why: JSON.stringify(box) };
  }, 30);
  await expectStep(page, `full screen on a screen of ${screenW} x ${screenH}`, fullStep);
  await expectPicture(page, 'the title in full screen', ['title'], [WHOLE]);
  await page.key('Enter', 'Enter', 13, { alt: true });
  await waitFor('out of full screen after Alt+Enter again', async () => ({ done: (await layout(page)).fullScreen === null }), 30);
  await expectStep(page, 'back in the window', 1);
  // The button does the same; the title stays (its click is not the game's).
  const button = await page.evaluate(`(() => { const r = document.getElementById('fullscreen').getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2]; })()`);
  await page.click(...button);
  await waitFor('full screen after the button', async () => ({ done: (await layout(page)).fullScreen === 'screen' }), 30);
  await expectStep(page, 'full screen from the button', fullStep);
  await expectPicture(page, 'the title after the button', ['title'], [WHOLE]);
}

// ---- the run ------------------------------------------------------------------------------

const plan = stageOnePlan();
const native = nativeGame(plan);
const server = await serve();
const baseUrl = `http://127.0.0.1:${server.address().port}`;
const browser = await Browser.launch({
  width: 800, height: 600,
  args: testCase === 'fullscreen' ? ['--screen-info={1600x1200}'] : [],
});
let status = 0;
try {
  if (testCase === 'title') await titleCase(browser);
  if (testCase === 'play1') await playCase(browser, 1);
  if (testCase === 'play2') await playCase(browser, 2);
  if (testCase === 'fullscreen') await fullScreenCase(browser);
  console.log(`page_test ${testCase}: passed`);
} catch (error) {
  console.error(`page_test ${testCase}: ${error.message}`);
  status = 1;
} finally {
  await browser.close();
  server.close();
}
process.exit(status);
