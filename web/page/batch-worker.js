// SPDX-License-Identifier: MIT
// Batch conversion beside the page: an instance of the program of its own is handed all
// the files, names the result of each as the native batch names it (for the page to
// find clashes), then converts the files the page keeps one at a time, as the native
// batch converts each, and hands back each result and its report line, so that the page
// stays responsive meanwhile.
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
    return { error: 'The picture cannot be decoded' };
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

// All the files at once, so that each shows the DOS name it shows among the others, as
// in a folder of the native batch.
async function nameResults(message) {
  ({ files, type } = message);
  module = await createQel({
    qel: { decode },
    print: () => {},
    printErr: () => {},
  });
  const fs = module.FS;
  for (const folder of ['/c', '/out']) {
    try { fs.mkdir(folder); } catch (e) { /* there already */ }
  }
  for (const { name, data } of files) fs.writeFile(`/c/${name}`, data);
  const names = files.map(({ name }) => textOf(module.ccall('qel_web_result_name', 'number', ['string', 'number'], [name, type])));
  self.postMessage({ names });
}

async function convert({ convert: kept, aspect }) {
  const fs = module.FS;
  for (let i = 0; i < kept.length; ++i) {
    const { name } = files[kept[i]];
    const text = await module.ccall('qel_web_convert', 'number', ['string', 'number', 'number'], [name, type, aspect ? 1 : 0], { async: true });
    const line = textOf(text);
    const outputs = [];
    for (const output of fs.readdir('/out')) {
      if (output === '.' || output === '..') continue;
      outputs.push({ name: output, data: fs.readFile(`/out/${output}`) });
      fs.unlink(`/out/${output}`);
    }
    fs.unlink(`/c/${name}`);
    self.postMessage({ index: i, line, outputs }, outputs.map((o) => o.data.buffer));
  }
  self.postMessage({ done: true });
}

self.onmessage = ({ data }) => (data.convert ? convert(data) : nameResults(data));
