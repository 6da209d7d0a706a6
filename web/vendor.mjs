// SPDX-License-Identifier: MIT
// The library the page takes from npm, bundled into vendor.js: the deflate of zip files
// and of the PNG files the batch writes.
import { zipSync, zlibSync } from 'fflate';

self.qelZip = (files) => zipSync(files, { level: 6 });
self.qelZlib = (bytes) => zlibSync(bytes, { level: 6 });
