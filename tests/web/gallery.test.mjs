// SPDX-License-Identifier: MIT
// The native program's gallery opened from its folder in chromium: every thumbnail
// loads, the keys move and open the pictures at the shape the monitor gave them, and no
// request leaves the folder.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { launch, qel, samples } from './harness.mjs';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser.close(); });

test('The gallery works offline from its folder, with the keyboard', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qel-web-gallery-'));
  const gallery = path.join(dir, 'gallery');
  fs.writeFileSync(path.join(dir, 'JUNK.BMP'), 'a letter, not a picture\n');
  try {
    execFileSync(qel, ['--gallery', gallery, '-q', samples, path.join(dir, 'JUNK.BMP')], { stdio: 'pipe' });
  } catch (error) {
    assert.equal(error.status, 1, String(error.stderr)); // the junk is not shown
  }
  const list = JSON.parse(fs.readFileSync(path.join(gallery, 'pictures.json'), 'utf8'));
  const shown = list.filter((entry) => entry.status !== 'failed');
  assert.ok(shown.length > 20);
  assert.equal(list.at(-1).status, 'failed');

  const page = await browser.newPage({ viewport: { width: 1000, height: 700 } });
  const folder = pathToFileURL(gallery).href + '/';
  const outside = [];
  const errors = [];
  // Every request is seen here: one that leaves the folder is noted and refused.
  await page.route('**/*', (route) => {
    const url = route.request().url();
    if (url.startsWith(folder)) return route.continue();
    outside.push(url);
    return route.abort();
  });
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(folder + 'index.html');
  await page.waitForLoadState('load');
  const thumbnails = await page.$$eval('#grid img', (images) => images.map((img) => ({
    src: img.getAttribute('src'), loaded: img.complete && img.naturalWidth > 0 })));
  assert.equal(thumbnails.length, shown.length);
  assert.deepEqual(thumbnails.filter((t) => !t.loaded), []);
  assert.equal(await page.locator('#grid .tile.failed').count(), 1);

  const selected = () => page.$eval('#grid', (grid) =>
    Array.from(grid.querySelectorAll('.tile')).findIndex((tile) => tile.classList.contains('selected')));
  assert.equal(await selected(), 0);
  await page.keyboard.press('ArrowRight');
  assert.equal(await selected(), 1);
  const columns = await page.$$eval('#grid .tile', (tiles) => tiles.filter((t) => t.offsetTop === tiles[0].offsetTop).length);
  assert.ok(columns > 1 && columns < list.length);
  await page.keyboard.press('ArrowDown');
  assert.equal(await selected(), 1 + columns);
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('ArrowUp');
  assert.equal(await selected(), 0);

  // Enter shows the picture itself, at the shape its mode had on the monitor.
  const index = list.findIndex((entry) => entry.name.endsWith('RINGS.V13'));
  for (let i = 0; i < index; ++i) await page.keyboard.press('ArrowRight');
  assert.equal(await selected(), index);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => {
    const full = document.getElementById('full');
    return !document.getElementById('viewer').hidden && full.complete && full.naturalWidth > 0;
  });
  const full = await page.$eval('#full', (img) => ({ src: img.getAttribute('src'), natural: [img.naturalWidth, img.naturalHeight],
    box: [img.getBoundingClientRect().width, img.getBoundingClientRect().height], rendering: getComputedStyle(img).imageRendering }));
  assert.equal(full.src, list[index].picture);
  assert.deepEqual(full.natural, [320, 200]);
  assert.ok(Math.abs(full.box[0] / full.box[1] - 4 / 3) < 0.01, `shown ${full.box}`);
  assert.equal(full.rendering, 'pixelated');
  // The arrows show the next picture; Esc goes back to the tiles, where it was left.
  await page.keyboard.press('ArrowRight');
  assert.equal(await page.$eval('#full', (img) => img.getAttribute('src')), list[index + 1].picture);
  await page.keyboard.press('Escape');
  assert.equal(await page.$eval('#viewer', (viewer) => viewer.hidden), true);
  assert.equal(await selected(), index + 1);
  // Enter on the picture that was not shown opens nothing.
  await page.keyboard.press('End');
  await page.keyboard.press('Enter');
  assert.equal(await page.$eval('#viewer', (viewer) => viewer.hidden), true);

  assert.deepEqual(outside, []);
  assert.deepEqual(errors, []);
  await page.close();
  fs.rmSync(dir, { recursive: true, force: true });
});
