// SPDX-License-Identifier: MIT
// The libraries the page takes from npm, bundled into vendor.js: the quantiser that
// brings pictures of more than 256 colours down to a palette (dithered), and zip files.
import { applyPaletteSync, buildPaletteSync, utils } from 'image-q';
import { zipSync, zlibSync } from 'fflate';

// Indices (width * height) and a palette (3 bytes an entry) for opaque RGBA pixels.
function quantise(rgba, width, height) {
  const points = utils.PointContainer.fromUint8Array(rgba, width, height);
  const palette = buildPaletteSync([points], { colors: 256, colorDistanceFormula: 'euclidean-bt709', paletteQuantization: 'wuquant' });
  const mapped = applyPaletteSync(points, palette, { colorDistanceFormula: 'euclidean-bt709', imageQuantization: 'floyd-steinberg' });
  const entries = palette.getPointContainer().getPointArray();
  const index = new Map();
  const colours = new Uint8Array(entries.length * 3);
  entries.forEach((point, i) => {
    index.set(point.uint32, i);
    colours.set([point.r, point.g, point.b], i * 3);
  });
  const pixels = mapped.toUint32Array();
  const indices = new Uint8Array(pixels.length);
  for (let i = 0; i < pixels.length; ++i) indices[i] = index.get(pixels[i]) ?? 0;
  return { indices, palette: colours };
}

self.qelQuantise = quantise;
self.qelZip = (files) => zipSync(files, { level: 6 });
// The zlib stream of the PNG files the batch writes.
self.qelZlib = (bytes) => zlibSync(bytes, { level: 6 });
