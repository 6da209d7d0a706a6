// SPDX-License-Identifier: MIT
// The page as a page: bad files, no requests beyond its own server, no work while idle.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { CLOCK, compare, difference, folderFiles, nativeShots, openPage, readPng, sampleCopy, samples, serverAndBrowser, settle, typeScript } from './harness.mjs';

const shared = serverAndBrowser();

// Bytes that are no picture, the same on every run.
function noise(count) {
  const out = Buffer.alloc(count);
  let x = 12345;
  for (let i = 0; i < count; ++i) {
    x = (x * 1103515245 + 12345) >>> 0;
    out[i] = x >>> 24;
  }
  return out;
}

test('a bad file shows its message, as natively, and the page goes on', async () => {
  const cut = fs.readFileSync(path.join(samples, 'CARD.PCX')).subarray(0, 300);
  const extra = { 'AAA.BMP': noise(5000), 'AAB.PCX': cut };
  // The two come first in the list; after them a good picture is still shown.
  const script = '{Home}{Enter}{Shot:bmp.png}x{Shot:after-bmp.png}{Home}{Down}{Enter}{Shot:pcx.png}x' +
    '{Home}{Down}{Down}{Enter}{Shot:good.png}x';
  const { page, shots } = await compare(shared.browser, shared.server, script, { extra });
  // A picture, not the browser's text screen.
  assert.notEqual(shots['good.png'].width, 720);
  await page.close();
});

test('no request leaves 127.0.0.1, and nothing is asked for after the page has loaded', async () => {
  const page = await openPage(shared.browser, shared.server, folderFiles(samples));
  // The browser asks for the icon once the page is there.
  await page.waitForLoadState('networkidle');
  const loaded = page.requests.length;
  await typeScript(page, 'M{Home}{Enter}x{Home}{Down}{Down}{Down}{Down}{Down}{Enter}x{Down}S{Enter}{End}{Enter}x');
  assert.deepEqual(page.requests.filter((url) => !url.startsWith(shared.server.url)), []);
  assert.deepEqual(page.requests.slice(loaded), []);
  await page.close();
});

test('an idle page uses under 1% of a core', async () => {
  const page = await openPage(shared.browser, shared.server, folderFiles(samples));
  await settle(page);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const busy = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    return metrics.find((m) => m.name === 'TaskDuration').value;
  };
  const before = await busy();
  const started = Date.now();
  await new Promise((resolve) => setTimeout(resolve, 10000));
  const share = (await busy() - before) / ((Date.now() - started) / 1000);
  assert.ok(share < 0.01, `the idle page was busy ${(share * 100).toFixed(2)}% of the time`);
  await page.close();
});

// An RGB image in the form of the page's frames.
function pageFrame(image) {
  const rgba = Buffer.alloc(image.width * image.height * 4, 255);
  for (let i = 0, j = 0; j < image.rgb.length; i += 4, j += 3) image.rgb.copy(rgba, i, j, j + 3);
  return { width: image.width, height: image.height, rgba: rgba.toString('base64') };
}

// The pHYs chunk of a PNG file, whole (length, type, data, CRC).
function aspectChunk(bytes) {
  for (let at = 8; at + 8 <= bytes.length;) {
    const length = bytes.readUInt32BE(at);
    if (bytes.toString('latin1', at + 4, at + 8) === 'pHYs') return bytes.subarray(at, at + 12 + length);
    at += 12 + length;
  }
  return null;
}

test('Open folder mounts the folder as drive C:, and the screen saved as PNG is the native screenshot', async () => {
  const page = await shared.browser.newPage();
  await page.goto(`${shared.server.url}?clock=${CLOCK}`);
  await settle(page);
  await page.setInputFiles('#open-folder', samples);
  await settle(page);
  const script = `{Home}{Down}{Down}{Down}{Enter}{Shot:view.png}`;
  await typeScript(page, script);
  const png = Buffer.from(await page.evaluate(() => window.qel.screenPng()), 'base64');
  const folder = sampleCopy();
  fs.writeFileSync(path.join(folder, 'page.png'), png);
  const native = nativeShots(script, folder)['view.png'];
  assert.equal(difference(pageFrame(readPng(path.join(folder, 'page.png'))), native), null);
  const nativeBytes = fs.readFileSync(path.join(folder, 'view.png'));
  assert.ok(aspectChunk(png).equals(aspectChunk(nativeBytes)), 'the same pixel aspect');
  await page.close();
});
