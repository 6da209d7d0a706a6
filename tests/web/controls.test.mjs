// SPDX-License-Identifier: MIT
// The page through its own controls, as a user works it: the folder input, the buttons,
// the zip link, Tab and Enter, the on-screen keys of a phone; no script hook opens files
// or converts them here.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { CLOCK, difference, nativeShots, qel, samples, serverAndBrowser, settle, typeScript, writeFrame } from './harness.mjs';

const shared = serverAndBrowser();

// A folder holding drive C: in c/ (with these files: name -> bytes) and a private tmp/.
function drive(contents) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qel-web-controls-'));
  fs.mkdirSync(path.join(dir, 'tmp'), { mode: 0o700 });
  for (const [name, bytes] of Object.entries(contents)) {
    fs.mkdirSync(path.dirname(path.join(dir, 'c', name)), { recursive: true });
    fs.writeFileSync(path.join(dir, 'c', name), bytes);
  }
  return dir;
}
const sample = (name) => fs.readFileSync(path.join(samples, name));

async function opened(dir, options = {}) {
  const context = await shared.browser.newContext({ viewport: { width: 1100, height: 700 }, acceptDownloads: true, ...options });
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.goto(`${shared.server.url}?clock=${CLOCK}`);
  await settle(page);
  await page.setInputFiles('#open-folder', path.join(dir, 'c'));
  await settle(page);
  return page;
}

function expectShots(shots, native) {
  for (const [name, frame] of Object.entries(shots)) {
    const problem = difference(frame, native[name]);
    if (problem) writeFrame(frame, path.join(os.tmpdir(), `qel-web-page-${name}`));
    assert.equal(problem, null, name);
  }
}

// The report table's rows: status, file, result, message.
const reportRows = (page) => page.$$eval('#batch-report tbody tr', (rows) => rows.map((r) => [...r.cells].map((c) => c.textContent)));

// Convert all to a type by its button; the zip downloaded through its link, unpacked.
async function convertAll(page, type, into) {
  await page.getByRole('button', { name: `Convert all to ${type.toUpperCase()}` }).click();
  await page.locator('#batch-zip').waitFor({ state: 'visible', timeout: 60000 });
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#batch-zip')]);
  const zip = path.join(into, `${type}.zip`);
  await download.saveAs(zip);
  execFileSync('/usr/bin/python3', ['-c', 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])', zip, path.join(into, `page-${type}`)]);
  return reportRows(page);
}

// Every file under a folder, by its path there.
function tree(folder, prefix = '') {
  if (!fs.existsSync(folder)) return [];
  return fs.readdirSync(folder).sort().flatMap((name) => (fs.statSync(path.join(folder, name)).isDirectory()
    ? tree(path.join(folder, name), `${prefix}${name}/`) : [prefix + name]));
}

// The native batch over drive C: of dir, each folder's files into a folder of its own
// under native-TYPE; its report's rows (status, file as given, result's name, message).
function nativeBatch(dir, type) {
  const rows = [];
  const folders = ['', ...tree(path.join(dir, 'c')).filter((p) => p.includes('/')).map((p) => p.slice(0, p.lastIndexOf('/') + 1))];
  for (const folder of [...new Set(folders)]) {
    const names = fs.readdirSync(path.join(dir, 'c', folder)).filter((n) => !fs.statSync(path.join(dir, 'c', folder, n)).isDirectory())
      .sort().map((n) => `c/${folder}${n}`);
    const report = path.join(dir, `report-${type}.txt`);
    try {
      execFileSync(qel, ['--save', type, '--out', path.join(dir, `native-${type}`, folder), '-q', '--report', report, ...names], { cwd: dir, stdio: 'pipe' });
    } catch (error) {
      if (error.status !== 1) throw error;
    }
    for (const line of fs.readFileSync(report, 'latin1').trim().split('\n')) {
      const [status, source, output, message] = line.split('\t');
      rows.push([status, source, output ? `c/${folder}${path.basename(output)}` : '', message || '']);
    }
  }
  return rows.sort();
}

test('a cut PNG and a text file named .JPG: the native messages when viewed and converted, and the page goes on', async () => {
  const dir = drive({ 'CARD.PCX': sample('CARD.PCX'), 'CUT.PNG': sample('SUNSET.PNG').subarray(0, 60), 'TEXT.JPG': Buffer.from('not a picture\n') });
  const page = await opened(dir);
  // The file mask off lists the PNG and the JPEG, the last two; each refused, then a good
  // picture shown.
  const script = 'M{End}{Up}{Enter}{Shot:cut.png}x{End}{Enter}{Shot:text.png}x{End}{Up}{Up}{Enter}{Shot:good.png}x{Shot:list.png}';
  const { 'cut.png': cut, ...shots } = await typeScript(page, script);
  expectShots(shots, nativeShots(script, dir));
  // The native reader has set the picture's mode from the header before the file ends;
  // the browser's decoder refuses it whole, so the same message is on the text screen.
  assert.equal(cut.width, 720);
  const rows = await convertAll(page, 'png', dir);
  // Natively the header's empty picture is written, with the warning; here it fails.
  const expected = nativeBatch(dir, 'png').map((row) => (row[1] === 'c/CUT.PNG' ? ['failed', 'c/CUT.PNG', '', 'CUT.PNG: PNG file ends early'] : row)).sort();
  assert.deepEqual(rows.sort(), expected);
  assert.deepEqual(tree(path.join(dir, 'page-png')), tree(path.join(dir, 'native-png')).filter((name) => name !== 'CUT.png'));
  assert.equal(await page.getByRole('button', { name: 'Convert all to BMP' }).isEnabled(), true);
  // The program still answers: Esc asks whether to end.
  await typeScript(page, '{Home}{Enter}x');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('Tab reaches every control in order, each named and ringed, and keys go to the PC only from its screen', async () => {
  const dir = drive({ 'CARD.PCX': sample('CARD.PCX') });
  const page = await opened(dir);
  const controls = await page.$$eval('button, input:not([type=file]), a[href], summary, canvas', (all) =>
    all.filter((e) => e.getClientRects().length > 0).map((e) => e.id || e.getAttribute('aria-label') || e.textContent.trim()));
  await page.focus('#screen');
  const reached = [];
  // Past the last control the browser's own bar has the focus (the body), then the screen.
  for (let i = 0; i < controls.length + 1; ++i) {
    await page.keyboard.press('Tab');
    if (await page.evaluate(() => document.activeElement === document.body)) continue;
    reached.push(await page.evaluate(() => {
      const e = document.activeElement;
      const style = getComputedStyle(e.matches('#letters') ? e.parentElement : e);
      const name = e.getAttribute('aria-label') || e.textContent.trim();
      return { id: e.id || e.getAttribute('aria-label') || e.textContent.trim(), name, ring: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2 };
    }));
  }
  // Round the page once: every control, in the order of the page, and back to the screen.
  assert.deepEqual(reached.map((r) => r.id), [...controls.slice(1), controls[0]]);
  for (const r of reached) {
    assert.ok(r.name.length > 0, `${r.id} has no name`);
    assert.ok(r.ring, `${r.id} shows no focus ring`);
  }
  // A key on a focused button is the button's, not the PC's: M would turn the mask off.
  const before = await page.evaluate(() => window.qel.frame());
  await page.focus('#save-png');
  await page.keyboard.press('m');
  await settle(page);
  assert.equal((await page.evaluate(() => window.qel.frame())).rgba, before.rgba);
  // Enter on a focused button presses it: Restart starts the program again.
  await page.focus('#restart');
  await page.keyboard.press('Enter');
  await settle(page);
  assert.match(await page.textContent('#status'), /file\(s\) as drive C:/);
  await page.context().close();
});

test('on a 390 x 844 phone every on-screen key is there to tap, letters come from the phone\'s keyboard, and S then Y saves', async () => {
  const dir = drive({ 'CARD.PCX': sample('CARD.PCX'), 'CGA4.PCX': sample('CGA4.PCX') });
  const page = await opened(dir, { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
  const keys = await page.$$eval('#touch-keys > *', (all) => all.map((key) => {
    const box = key.getBoundingClientRect();
    const hit = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
    return { name: key.textContent.trim() || key.getAttribute('aria-label'), inside: box.left >= 0 && box.right <= innerWidth && box.bottom <= innerHeight, hit: key.contains(hit) };
  }));
  assert.equal(keys.length, 18);
  for (const key of keys) assert.ok(key.inside && key.hit, `${key.name}: ${JSON.stringify(key)}`);
  assert.equal(await page.$eval('#touch-keys', (row) => row.scrollWidth <= row.clientWidth), true);

  const tap = async (key) => {
    await page.tap(`#touch-keys [data-key="${key}"]`);
    await settle(page);
  };
  const letter = async (text) => {
    await page.tap('#letters');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'letters');
    await page.keyboard.type(text);
    await settle(page);
  };
  // CARD.PCX saved as BMP; then again, written over once Y answers the question.
  await tap('Home');
  await letter('s');
  await tap('Enter');
  await tap('Home');
  await tap('ArrowDown');
  await letter('s');
  await tap('Enter');
  const asked = await page.evaluate(() => window.qel.frame());
  await letter('y');
  await tap('Enter');
  const script = '{Home}S{Enter}{Home}{Down}S{Enter}{Shot:asked.png}Y{Enter}{Shot:saved.png}';
  const native = nativeShots(script, dir);
  assert.equal(difference(asked, native['asked.png']), null, 'the question');
  assert.equal(difference(await page.evaluate(() => window.qel.frame()), native['saved.png']), null, 'after Y');
  assert.deepEqual(await page.$$eval('#saved-list a', (links) => links.map((a) => a.textContent)), ['C:\\CARD.BMP']);
  await page.context().close();
});

test('Restart asks while a save is not downloaded, and a drop without files changes nothing', async () => {
  const dir = drive({ 'CARD.PCX': sample('CARD.PCX') });
  const page = await opened(dir);
  await typeScript(page, '{Home}S{Enter}');
  assert.equal(await page.locator('#saved-list a').count(), 1);
  // A dropped link: no file, nothing changes.
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.setData('text/uri-list', 'https://example.org/');
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  });
  await settle(page);
  assert.equal(await page.locator('#saved-list a').count(), 1);
  assert.match(await page.textContent('#status'), /holds no file/);
  // Restart asks; no keeps the save, yes starts again without it.
  const answers = ['dismiss', 'accept'];
  const asked = [];
  page.on('dialog', (dialog) => {
    asked.push(dialog.message());
    dialog[answers.shift()]();
  });
  await page.click('#restart');
  await settle(page);
  assert.equal(await page.locator('#saved-list a').count(), 1);
  await page.click('#restart');
  await settle(page);
  assert.equal(asked.length, 2);
  assert.match(asked[0], /1 saved file\(s\) have not been downloaded/);
  assert.equal(await page.locator('#saved').isHidden(), true);
  // A downloaded save is not asked about.
  await typeScript(page, '{Home}S{Enter}');
  await Promise.all([page.waitForEvent('download'), page.click('#saved-list a')]);
  await page.click('#restart');
  await settle(page);
  assert.equal(asked.length, 2);
  await page.context().close();
});

test('Convert all converts the drive as it is after Del and S, folders kept, named as the native batch names them', async () => {
  const dir = drive({ 'CARD.PCX': sample('CARD.PCX'), 'CGA4.PCX': sample('CGA4.PCX'), 'RINGS.V13': sample('RINGS.V13'),
    'sub/EGA16.PCX': sample('EGA16.PCX'), 'sub/RINGS.V01': sample('RINGS.V01') });
  const page = await opened(dir);
  const script = '{Home}S{Enter}{Home}{Down}{Del}Y{Enter}{Shot:after.png}';
  const shots = await typeScript(page, script);
  expectShots(shots, nativeShots(script, dir));
  const rows = await convertAll(page, 'bmp', dir);
  assert.deepEqual(rows.sort(), nativeBatch(dir, 'bmp'));
  assert.deepEqual(tree(path.join(dir, 'page-bmp')), tree(path.join(dir, 'native-bmp')));
  assert.ok(tree(path.join(dir, 'page-bmp')).some((p) => p.startsWith('sub/')), 'the folder kept');
  for (const name of tree(path.join(dir, 'native-bmp'))) {
    assert.ok(fs.readFileSync(path.join(dir, 'page-bmp', name)).equals(fs.readFileSync(path.join(dir, 'native-bmp', name))), name);
  }
  await page.context().close();
});
