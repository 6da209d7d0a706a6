// SPDX-License-Identifier: MIT
// The page against the native program: the same key scripts typed into both, and the
// page's frames compared with the native screenshots pixel by pixel.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { compare as harnessCompare, samples, serverAndBrowser } from './harness.mjs';

const shared = serverAndBrowser();

const compare = (script, options) => harnessCompare(shared.browser, shared.server, script, options);

// Pictures of more than 256 colours are reduced by another quantiser than natively:
// the same screen and size, other pixels.
function sameShape(shots, native, names) {
  for (const name of names) {
    assert.equal(`${shots[name].width}x${shots[name].height}`, `${native[name].width}x${native[name].height}`, name);
  }
}

const down = (n) => '{Down}'.repeat(n);
// The browser's list holds the 30 files of the types it shows (the file mask on).
const LISTED = 30;

describe('the page shows what the native program shows', () => {
  test('the browser at the start and every listed picture viewed', async () => {
    let script = '{Shot:start.png}';
    for (let i = 0; i < LISTED; ++i) script += `{Home}${down(i)}{Enter}{Shot:view${i}.png}x`;
    // HUES24.PCX, HUES32.PCX, SUNSET24.BMP and SUNSET32.BMP
    const reduced = ['view13.png', 'view14.png', 'view27.png', 'view28.png'];
    const { page, shots, native } = await compare(script, { mayDiffer: reduced });
    sameShape(shots, native, reduced);
    await page.close();
  });

  test('the modern pictures, with the file mask off', async () => {
    // PNG and GIF of up to 256 colours decode to the same pixels; the JPEG and the PNG
    // of more colours go through another decoder and quantiser, so only their shape is
    // the same.
    const script = `M{Home}${down(5)}{Enter}{Shot:card16.png}x{Home}{Enter}{Shot:gif.png}x` +
      `{End}${'{Up}'.repeat(4)}{Enter}{Shot:sunset.png}x{Home}${down(17)}{Enter}{Shot:mosaic.png}x`;
    const { page, shots, native } = await compare(script, { mayDiffer: ['sunset.png', 'mosaic.png'] });
    sameShape(shots, native, ['sunset.png', 'mosaic.png']);
    await page.close();
  });

  test('a save of each output type writes the same bytes', async () => {
    let script = '';
    for (let k = 0; k < 6; ++k) script += `{Home}{Down}S${down(k)}{Enter}{Shot:save${k}.png}`;
    const { page, folder } = await compare(script);
    const saved = await page.evaluate(() => window.qel.saved());
    const made = fs.readdirSync(path.join(folder, 'c')).filter((name) => !fs.existsSync(path.join(samples, name)));
    assert.deepEqual([...saved].sort(), made.sort());
    assert.equal(made.length, 6);
    // Each under "Saved files", with a link that downloads it under its own name.
    const links = await page.$$eval('#saved-list a', (as) => as.map((a) => [a.download, a.href.slice(0, 5)]));
    assert.deepEqual(links.map(([name]) => name).sort(), made.sort());
    assert.ok(links.every(([, scheme]) => scheme === 'blob:'));
    for (const name of made) {
      const bytes = Buffer.from(await page.evaluate((n) => window.qel.readFile(n), name), 'base64');
      assert.ok(bytes.equals(fs.readFileSync(path.join(folder, 'c', name))), name);
    }
    await page.close();
  });

  test('both effects', async () => {
    const script = `{Home}${down(9)}E{Down}{Enter}{Shot:outline.png}{Enter}{Shot:after-outline.png}` +
      `{Home}${down(2)}E{Down}{Down}{Enter}{Shot:outline11.png}{Enter}` +
      `{Home}${down(12)}E{Down}{Down}{Down}{Enter}{Shot:enlarge.png}{Right}{Down}{Enter}{Shot:enlarged.png}{Enter}{Esc}{Shot:back.png}`;
    const { page } = await compare(script);
    await page.close();
  });

  test('the drive menu and Del', async () => {
    const script = `D{Shot:drive.png}{Esc}{Shot:no-drive.png}{Home}${down(3)}{Del}{Shot:ask.png}y{Enter}{Shot:deleted.png}` +
      `{Del}{Shot:ask-again.png}n{Enter}{Shot:kept.png}`;
    const { page, folder } = await compare(script);
    const gone = fs.readdirSync(samples).filter((name) => !fs.existsSync(path.join(folder, 'c', name)));
    assert.equal(gone.length, 1);
    await page.close();
  });
});
