// SPDX-License-Identifier: MIT
// What the page's tests share: web/dist served on 127.0.0.1, Debian's chromium driving
// the page, the key scripts of the native program's headless runs typed into it, and
// the native program's screenshots of the same scripts to compare with.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '../..');
export const dist = path.join(root, 'web/dist');
export const nativeBuild = process.env.QEL_NATIVE_BUILD || path.join(root, 'build');
export const samples = path.join(nativeBuild, 'samples');
export const qel = path.join(nativeBuild, 'qel');
export const CLOCK = '2026-12-22T09:40:00';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.css': 'text/css', '.svg': 'image/svg+xml', '.mjs': 'text/javascript' };

// A static server of web/dist, as any static host serves it.
export async function serve() {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(dist, name === '/' ? 'index.html' : name);
    if (!file.startsWith(dist) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

export async function launch() {
  return chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true });
}

// The server and the browser of a test file: started before its tests, closed after them.
export function serverAndBrowser() {
  const shared = { server: null, browser: null };
  before(async () => {
    shared.server = await serve();
    shared.browser = await launch();
  });
  after(async () => {
    await shared.browser.close();
    shared.server.close();
  });
  return shared;
}

// Files of a host folder as the page's test hook takes them.
export function folderFiles(folder, prefix = '') {
  const out = [];
  for (const name of fs.readdirSync(folder).sort()) {
    const full = path.join(folder, name);
    if (fs.statSync(full).isDirectory()) {
      out.push(...folderFiles(full, `${prefix}${name}/`));
    } else {
      out.push({ path: prefix + name, data: fs.readFileSync(full).toString('base64') });
    }
  }
  return out;
}

// A page with the program running on these files, every request it makes noted.
export async function openPage(browser, server, files, query = `?clock=${CLOCK}`) {
  const page = await browser.newPage({ viewport: { width: 1100, height: 700 } });
  page.requests = [];
  page.errors = [];
  page.on('request', (request) => page.requests.push(request.url()));
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.goto(server.url + query);
  await settle(page);
  await page.evaluate((list) => window.qel.open(list), files);
  await settle(page);
  return page;
}

export async function settle(page) {
  // Twice, a little apart: a screen still being drawn between two waits is not settled.
  for (let i = 0; i < 2; ++i) {
    await page.waitForFunction(() => window.qel && window.qel.settled(), null, { timeout: 30000, polling: 20 });
    await page.waitForTimeout(30);
  }
}

const named = { Enter: 'Enter', Esc: 'Escape', Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft',
  Right: 'ArrowRight', Home: 'Home', End: 'End', PgUp: 'PageUp', PgDn: 'PageDown', Ins: 'Insert',
  Del: 'Delete', Backspace: 'Backspace', Tab: 'Tab' };
for (let i = 1; i <= 12; ++i) named[`F${i}`] = `F${i}`;

// A headless key script as its items: {key} to press, {shot} to take.
export function parseScript(script) {
  const items = [];
  for (let i = 0; i < script.length;) {
    if (script.startsWith('{{', i) || script.startsWith('}}', i)) {
      items.push({ key: script[i] });
      i += 2;
    } else if (script[i] === '{') {
      const end = script.indexOf('}', i);
      const name = script.slice(i + 1, end);
      if (name.startsWith('Shot:')) {
        items.push({ shot: name.slice(5) });
      } else if (named[name]) {
        items.push({ key: named[name] });
      } else {
        throw new Error(`no key ${name}`);
      }
      i = end + 1;
    } else {
      items.push({ key: script[i] === ' ' ? 'Space' : script[i] });
      i += 1;
    }
  }
  return items;
}

// Types the script, each key once the program waits; the frames of its shots, at the
// screen's own pixels, by name.
export async function typeScript(page, script) {
  const shots = {};
  for (const item of parseScript(script)) {
    const started = Date.now();
    await settle(page);
    if (process.env.QEL_WEB_TRACE) console.error(`${item.key || item.shot}: ${Date.now() - started} ms`);
    if (item.shot) {
      shots[item.shot] = await page.evaluate(() => window.qel.frame());
    } else {
      await page.keyboard.press(item.key);
    }
  }
  await settle(page);
  return shots;
}

// A copy of the samples in a fresh folder (drive C: in c/), for runs that change them,
// with these files added (name: bytes).
export function sampleCopy(extra = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qel-web-'));
  fs.mkdirSync(path.join(dir, 'c'));
  fs.mkdirSync(path.join(dir, 'tmp'), { mode: 0o700 });
  for (const name of fs.readdirSync(samples)) fs.copyFileSync(path.join(samples, name), path.join(dir, 'c', name));
  for (const [name, bytes] of Object.entries(extra)) fs.writeFileSync(path.join(dir, 'c', name), bytes);
  return dir;
}

// Runs the script in the page and natively on the samples (and extra files); every
// shot not in mayDiffer must agree. The page and the native folder are handed back.
export async function compare(browser, server, script, { mayDiffer = [], extra = {} } = {}) {
  const folder = sampleCopy(extra);
  const files = folderFiles(path.join(folder, 'c'));
  const native = nativeShots(script, folder);
  const page = await openPage(browser, server, files);
  const shots = await typeScript(page, script);
  const problems = [];
  for (const [name, frame] of Object.entries(shots)) {
    if (mayDiffer.includes(name)) continue;
    const problem = difference(frame, native[name]);
    if (problem) {
      writeFrame(frame, path.join(folder, `page-${name}`));
      problems.push(`${name}: ${problem} (${folder})`);
    }
  }
  if (problems.length > 0 || page.errors.length > 0) {
    throw new Error(`the page and the native program differ:\n${[...problems, ...page.errors].join('\n')}`);
  }
  return { page, folder, shots, native };
}

// The native program's run of the same script on drive C: of these files: its shots as
// RGB, by name.
export function nativeShots(script, folder) {
  const names = parseScript(script).filter((item) => item.shot).map((item) => item.shot);
  const shotScript = script.replace(/\{Shot:([^}]*)\}/g, (_, name) => `{Shot:${path.join(folder, name)}}`);
  try {
    execFileSync(qel, ['--frontend', 'headless', '--clock', CLOCK, '--tmp', path.join(folder, 'tmp'),
      '--drive', `C=${path.join(folder, 'c')}`, '--keys', shotScript], { cwd: folder, stdio: 'pipe' });
  } catch (error) {
    // A script that ends the program early still has its shots; status 3 is a script cut short.
    if (error.status !== 0 && error.status !== 3) throw error;
  }
  const shots = {};
  for (const name of names) shots[name] = readPng(path.join(folder, name));
  return shots;
}

// A PNG as 8-bit RGB, read by Pillow.
export function readPng(file) {
  const out = execFileSync('/usr/bin/python3', ['-c',
    'import sys; from PIL import Image; im = Image.open(sys.argv[1]).convert("RGB"); ' +
    'sys.stdout.buffer.write(b"%d %d\\n" % im.size + im.tobytes())', file], { maxBuffer: 1 << 28 });
  const newline = out.indexOf(10);
  const [width, height] = out.subarray(0, newline).toString().split(' ').map(Number);
  return { width, height, rgb: out.subarray(newline + 1) };
}

// How the page's frame differs from the native screenshot: null when every pixel agrees.
export function difference(frame, native) {
  if (!frame) return 'the page showed no frame';
  if (frame.width !== native.width || frame.height !== native.height) {
    return `the page shows ${frame.width}x${frame.height}, the native program ${native.width}x${native.height}`;
  }
  const rgba = Buffer.from(frame.rgba, 'base64');
  let count = 0, first = null;
  for (let i = 0, j = 0; j < native.rgb.length; i += 4, j += 3) {
    if (rgba[i] !== native.rgb[j] || rgba[i + 1] !== native.rgb[j + 1] || rgba[i + 2] !== native.rgb[j + 2]) {
      if (count++ === 0) first = j / 3;
    }
  }
  if (count === 0) return null;
  return `${count} pixels differ, the first at (${first % native.width}, ${Math.floor(first / native.width)})`;
}

// The page's frame as a PNG beside the native one, for a person to look at.
export function writeFrame(frame, file) {
  execFileSync('/usr/bin/python3', ['-c',
    'import sys, base64; from PIL import Image; w, h = int(sys.argv[2]), int(sys.argv[3]); ' +
    'Image.frombytes("RGBA", (w, h), base64.b64decode(sys.stdin.buffer.read())).convert("RGB").save(sys.argv[1])',
    file, String(frame.width), String(frame.height)], { input: frame.rgba });
}
