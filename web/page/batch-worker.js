// SPDX-License-Identifier: MIT
// Batch conversion beside the page: an instance of the program of its own is handed all
// the files of drive C:, names the result of each as the native batch names it (for the
// page to find clashes), then converts the files the page asks for one at a time, as the
// native batch converts each, and hands back each result and its report line, so that
// the page stays responsive meanwhile.
'use strict';

importScripts('vendor.js', 'qel.js');

async function decode(bytes) {
  try {
    const bitmap = await createImageBitmap(new Blob([bytes]), { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
    const { width, height } = bitmap;
    const drawing = new OffscreenCanvas(width, height).getContext('2d');
    drawing.drawImage(bitmap, 0, 0);
    bitmap.close();
    return { width, height, rgba: drawing.getImageData(0, 0, width, height).data };
  } catch (e) {
    return { error: 'the browser cannot decode it' };
  }
}

let module = null;
let files = null;
let type = 0;

function textOf(text) {
  const line = module.UTF8ToString(text);
  module._free(text);
  return line;
}

function makeFolders(fs, path) {
  let at = '';
  for (const part of path.split('/').slice(0, -1)) {
    if (!part) continue;
    at += '/' + part;
    try { fs.mkdir(at); } catch (e) { /* there already */ }
  }
}

async function nameResults(message) {
  ({ files, type } = message);
  module = await createQel({ qel: { decode }, print: () => {}, printErr: () => {} });
  const fs = module.FS;
  for (const folder of ['/c', '/out']) {
    try { fs.mkdir(folder); } catch (e) { /* there already */ }
  }
  for (const { path, data } of files) {
    makeFolders(fs, `/c/${path}`);
    fs.writeFile(`/c/${path}`, data);
  }
  const names = files.map(({ path }) => textOf(module.ccall('qel_web_result_name', 'number', ['string', 'number'], [path, type])));
  self.postMessage({ names });
}

async function convert(index) {
  const fs = module.FS;
  const { path } = files[index];
  const text = await module.ccall('qel_web_convert', 'number', ['string', 'number', 'number'], [path, type, 0], { async: true });
  const line = textOf(text);
  const outputs = [];
  for (const output of fs.readdir('/out')) {
    if (output === '.' || output === '..') continue;
    outputs.push({ name: output, data: fs.readFile(`/out/${output}`) });
    fs.unlink(`/out/${output}`);
  }
  self.postMessage({ line, outputs }, outputs.map((o) => o.data.buffer));
}

self.onmessage = async ({ data }) => {
  try {
    await (data.convert !== undefined ? convert(data.convert) : nameResults(data));
  } catch (e) {
    self.postMessage({ error: `the conversion stopped: ${e && e.message ? e.message : e}` });
  }
};
