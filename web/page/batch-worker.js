// SPDX-License-Identifier: MIT
// Batch conversion beside the page: an instance of the program of its own converts the
// files one at a time, as the native batch converts each, and hands back each result
// and its report line, so that the page stays responsive meanwhile.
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

self.onmessage = async ({ data: { files, type, aspect } }) => {
  const module = await createQel({
    qel: { decode, quantise: (rgba, width, height) => self.qelQuantise(rgba, width, height) },
    print: () => {},
    printErr: () => {},
  });
  const fs = module.FS;
  for (const folder of ['/c', '/out']) {
    try { fs.mkdir(folder); } catch (e) { /* there already */ }
  }
  for (let i = 0; i < files.length; ++i) {
    const { name, data } = files[i];
    fs.writeFile(`/c/${name}`, data);
    const text = await module.ccall('qel_web_convert', 'number', ['string', 'number', 'number'], [name, type, aspect ? 1 : 0], { async: true });
    const line = module.UTF8ToString(text);
    module._free(text);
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
};
