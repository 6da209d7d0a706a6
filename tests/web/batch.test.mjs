// SPDX-License-Identifier: MIT
// The page's batch against the native one: every sample converted to every type gives
// the same files (PNG: the same pixels and pixel aspect, the deflate being another's).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { folderFiles, openPage, qel, readPng, samples, serverAndBrowser } from './harness.mjs';

const shared = serverAndBrowser();

function aspectChunk(bytes) {
  for (let at = 8; at + 8 <= bytes.length;) {
    const length = bytes.readUInt32BE(at);
    if (bytes.toString('latin1', at + 4, at + 8) === 'pHYs') return bytes.subarray(at + 8, at + 8 + length).toString('hex');
    at += 12 + length;
  }
  return null;
}

// The browser decodes PNG, GIF and JPEG into colours, not palette indices: the same
// pixels in another palette order; and pictures of more than 256 colours go through
// another quantiser. Their results are compared by pixels, or only found.
const MODERN = /\.(PNG|GIF|JPG)$/i;
const REDUCED = ['SUNSET', 'MOSAIC', 'HUES24', 'HUES32', 'SUNSET24', 'SUNSET32'];
const stemOf = (name) => name.slice(0, name.lastIndexOf('.')).toUpperCase();

const TYPES = { bmp: 1, rgb: 2, v13: 3, v11: 4, v02: 5, v01: 6, png: 7 };

test('Convert all gives the native batch results for every type', async () => {
  const page = await openPage(shared.browser, shared.server, folderFiles(samples));
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qel-web-batch-'));
  const names = fs.readdirSync(samples).map((name) => path.join(samples, name));
  for (const [type, number] of Object.entries(TYPES)) {
    const nativeDir = path.join(dir, `native-${type}`), pageDir = path.join(dir, `page-${type}`);
    fs.mkdirSync(nativeDir);
    try {
      execFileSync(qel, ['--save', type, '--out', nativeDir, '-q', ...names], { stdio: 'pipe' });
    } catch (error) {
      if (error.status !== 1) throw error;  // some files fail, as they fail in the page
    }
    const { report, zip } = await page.evaluate((n) => window.qel.convertAll(n), number);
    fs.writeFileSync(path.join(dir, `${type}.zip`), Buffer.from(zip, 'base64'));
    execFileSync('/usr/bin/python3', ['-c', 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])',
      path.join(dir, `${type}.zip`), pageDir]);
    const made = fs.readdirSync(nativeDir).sort();
    assert.deepEqual(fs.readdirSync(pageDir).sort(), made, `${type}: the same files (report:\n${report})`);
    assert.ok(made.length >= 20, `${type}: ${made.length} files`);
    const modern = new Set(fs.readdirSync(samples).filter((n) => MODERN.test(n)).map(stemOf));
    for (const name of made) {
      const a = fs.readFileSync(path.join(nativeDir, name)), b = fs.readFileSync(path.join(pageDir, name));
      if (REDUCED.includes(stemOf(name)) || (modern.has(stemOf(name)) && !['bmp', 'png'].includes(type))) continue;
      if (type === 'bmp' && modern.has(stemOf(name))) {
        assert.ok(readPng(path.join(nativeDir, name)).rgb.equals(readPng(path.join(pageDir, name)).rgb), `${name}: other pixels`);
        continue;
      }
      if (type !== 'png') {
        assert.ok(a.equals(b), `${type}: ${name} differs`);
        continue;
      }
      const x = readPng(path.join(nativeDir, name)), y = readPng(path.join(pageDir, name));
      assert.equal(`${y.width}x${y.height}`, `${x.width}x${x.height}`, name);
      assert.ok(x.rgb.equals(y.rgb), `${name}: other pixels`);
      assert.equal(aspectChunk(b), aspectChunk(a), `${name}: the pixel aspect`);
    }
  }
  await page.close();
});

// The page refuses the files whose results clash by the native batch's names, the
// sources' own names with the type's extension in the case of theirs: two long names of
// one short form do not clash, nor do names that differ only in case; one name of two
// extensions does. The page has no --unique to offer for it.
test('Convert all refuses and keeps the files the native batch does', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qel-web-clash-'));
  const sources = path.join(dir, 'in'), nativeDir = path.join(dir, 'native'), pageDir = path.join(dir, 'page');
  fs.mkdirSync(sources);
  fs.mkdirSync(nativeDir);
  const copies = {
    'long name cat.v01': 'RINGS.V01', 'long name dog.v02': 'RINGS.V02', 'cga.pcx': 'CGA4.PCX', 'CGA.pcx': 'CGA4.PCX',
    'cga.v01': 'RINGS.V01',
  };
  for (const [name, sample] of Object.entries(copies)) fs.copyFileSync(path.join(samples, sample), path.join(sources, name));
  const report = path.join(dir, 'native.txt');
  // Run in the folder, so that its report names the files as the page names them.
  assert.throws(() => execFileSync(qel, ['--save', 'bmp', '--out', nativeDir, '-q', '--report', report, ...Object.keys(copies)],
    { cwd: sources, stdio: 'pipe' }), (error) => error.status === 1);
  // status, source and message; the result's folder is the batch's own.
  const outcomes = (text) => text.trim().split('\n').map((line) => {
    const [status, source, output, message] = line.split('\t');
    return [status, path.basename(source), path.basename(output), message].join('\t');
  }).sort();
  const native = fs.readFileSync(report, 'latin1');
  assert.match(native, /\tits result would also be that of cga\.v01 \(--unique names them apart\)\n/);
  const expected = outcomes(native.replaceAll(' (--unique names them apart)', ''));
  assert.deepEqual(expected.filter((line) => line.startsWith('saved')).map((line) => line.split('\t')[2]),
    ['CGA.bmp', 'long name cat.bmp', 'long name dog.bmp']);

  const page = await openPage(shared.browser, shared.server, folderFiles(sources));
  const { report: pageReport, zip } = await page.evaluate(() => window.qel.convertAll(1));
  await page.close();
  assert.deepEqual(outcomes(pageReport), expected);
  fs.writeFileSync(path.join(dir, 'bmp.zip'), Buffer.from(zip, 'base64'));
  execFileSync('/usr/bin/python3', ['-c', 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])',
    path.join(dir, 'bmp.zip'), pageDir]);
  assert.deepEqual(fs.readdirSync(pageDir).sort(), fs.readdirSync(nativeDir).sort());
  for (const name of fs.readdirSync(nativeDir)) {
    assert.ok(fs.readFileSync(path.join(pageDir, name)).equals(fs.readFileSync(path.join(nativeDir, name))), name);
  }
});
