// A small client of Chromium's DevTools protocol over --remote-debugging-pipe (fd 3 in,
// fd 4 out, one JSON message per NUL), so that the tests need nothing beyond node and
// Debian's chromium: no WebSocket, no npm.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export class Browser {
  // Starts headless Chromium with a window of WIDTH x HEIGHT and a profile of its own.
  static async launch({ width = 800, height = 600, args = [] } = {}) {
    const binary = process.env.LOCKSTEP_CHROMIUM || '/usr/bin/chromium';
    const profile = mkdtempSync(join(tmpdir(), 'lockstep-chromium-'));
    const child = spawn(binary, [
      '--headless', '--remote-debugging-pipe', `--user-data-dir=${profile}`, '--no-first-run',
      '--no-default-browser-check', '--disable-extensions', '--disable-background-networking',
      '--disable-sync', '--mute-audio', `--window-size=${width},${height}`,
      // Root in a container has no user namespace for the sandbox.
      ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []),
      // A page gets no sound before the player's first click or key, as a browser's
      // default is; headless Chromium would otherwise let any page play.
      '--autoplay-policy=document-user-activation-required',
      // A busy machine must not slow the page's timers down as a hidden tab's.
      '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
      '--disable-backgrounding-occluded-windows',
      ...args, 'about:blank',
    ], { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    const browser = new Browser(child, profile);
    await browser.ready;
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.errors = '';
    this.closed = false;
    let buffered = Buffer.alloc(0);
    child.stderr.on('data', (data) => { this.errors = (this.errors + data).slice(-4000); });
    child.stdio[4].on('data', (data) => {
      buffered = Buffer.concat([buffered, data]);
      for (let end = buffered.indexOf(0); end >= 0; end = buffered.indexOf(0)) {
        const message = JSON.parse(buffered.subarray(0, end).toString('utf8'));
        buffered = buffered.subarray(end + 1);
        this.dispatch(message);
      }
    });
    this.exited = new Promise((resolve) => child.on('exit', (code, signal) => {
      this.closed = true;
      for (const { reject, method } of this.pending.values()) {
        reject(new Error(`chromium ended (${signal || code}) before answering ${method}: ${this.errors}`));
      }
      this.pending.clear();
      resolve();
    }));
    child.on('error', (error) => { this.errors += String(error); });
    this.ready = this.send('Browser.getVersion');
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const waiting = this.pending.get(message.id);
      if (!waiting) return;
      this.pending.delete(message.id);
      if (message.error) {
        waiting.reject(new Error(`${waiting.method}: ${message.error.message} ${message.error.data || ''}`));
      } else {
        waiting.resolve(message.result);
      }
      return;
    }
    for (const listener of this.listeners) listener(message);
  }

  send(method, params = {}, sessionId = undefined) {
    if (this.closed) return Promise.reject(new Error(`chromium has ended; cannot send ${method}: ${this.errors}`));
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  // Every event of METHOD (of the session SESSION) from now on goes to HANDLER.
  on(method, handler, sessionId = undefined) {
    this.listeners.push((message) => {
      if (message.method === method && (!sessionId || message.sessionId === sessionId)) handler(message.params);
    });
  }

  async newPage() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, targetId, sessionId);
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    return page;
  }

  async close() {
    if (!this.closed) {
      this.send('Browser.close').catch(() => {});
      const timer = setTimeout(() => this.child.kill('SIGKILL'), 10000);
      await this.exited;
      clearTimeout(timer);
    }
    rmSync(this.profile, { recursive: true, force: true });
  }
}

export class Page {
  constructor(browser, targetId, sessionId) {
    this.browser = browser;
    this.targetId = targetId;
    this.sessionId = sessionId;
    this.console = [];
    this.exceptions = [];
    browser.on('Runtime.consoleAPICalled', (event) => {
      this.console.push(event.args.map((arg) => arg.value ?? arg.description ?? '').join(' '));
    }, sessionId);
    browser.on('Runtime.exceptionThrown', (event) => {
      const details = event.exceptionDetails;
      this.exceptions.push(details.exception?.description || details.text);
    }, sessionId);
  }

  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

  // The value of EXPRESSION in the page (awaited when it is a promise); a throw is an error here.
  async evaluate(expression) {
    const answer = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (answer.exceptionDetails) {
      throw new Error(`in the page: ${answer.exceptionDetails.exception?.description || answer.exceptionDetails.text}`);
    }
    return answer.result.value;
  }

  async navigate(url) {
    const loaded = new Promise((resolve) => this.browser.on('Page.loadEventFired', resolve, this.sessionId));
    const answer = await this.send('Page.navigate', { url });
    if (answer.errorText) throw new Error(`cannot open ${url}: ${answer.errorText}`);
    await loaded;
  }

  // The outer size of the browser's window, as a player would drag it.
  async setWindowSize(width, height) {
    const { windowId } = await this.browser.send('Browser.getWindowForTarget', { targetId: this.targetId });
    await this.browser.send('Browser.setWindowBounds', { windowId, bounds: { windowState: 'normal' } });
    await this.browser.send('Browser.setWindowBounds', { windowId, bounds: { width, height } });
  }

  // Trusted input, as the player's own: the page cannot tell it from a real mouse.
  async mouse(type, x, y, button = 'none') {
    await this.send('Input.dispatchMouseEvent', { type, x, y, button, buttons: button === 'left' ? 1 : 0, clickCount: button === 'none' ? 0 : 1 });
  }
  async click(x, y) {
    await this.mouse('mouseMoved', x, y);
    await this.mouse('mousePressed', x, y, 'left');
    await this.mouse('mouseReleased', x, y, 'left');
  }
  // A key pressed and let go; with ALT, while the left Alt key is held, as a player does.
  async key(key, code, keyCode, { alt = false } = {}) {
    const alts = { key: 'Alt', code: 'AltLeft', windowsVirtualKeyCode: 18, nativeVirtualKeyCode: 18, modifiers: 1 };
    const common = { key, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode, modifiers: alt ? 1 : 0 };
    if (alt) await this.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...alts });
    await this.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...common });
    await this.send('Input.dispatchKeyEvent', { type: 'keyUp', ...common });
    if (alt) await this.send('Input.dispatchKeyEvent', { type: 'keyUp', ...alts, modifiers: 0 });
  }
}

// Asks CHECK (async, returning a truthy value when done) again and again until it answers
// or SECONDS pass; the last answer's words go into the error. The waits are long because
// the suite runs beside everything else on a machine of two cores.
export async function waitFor(what, check, seconds = 90) {
  const end = Date.now() + seconds * 1000;
  let last;
  for (;;) {
    last = await check();
    if (last && last.done !== false) return last;
    if (Date.now() > end) throw new Error(`waited ${seconds} s for ${what}${last && last.why ? ': ' + last.why : ''}`);
    await new Promise((resolve) => setTimeout(resolve, 15));
  }
}
