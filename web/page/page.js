// SPDX-License-Identifier: MIT
// The page around the program: it puts the user's files in memory as drive C:, starts
// the program on them, takes the keys, shows the frames the program's front-end draws,
// and offers back what the program saved. Nothing here talks to a network.
'use strict';

(() => {
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const status = document.getElementById('status');
  const DRIVE_C = '/c';

  // The program's named keys, in the order of its list of them.
  const NAMED = ['Enter', 'Escape', 'Backspace', 'Tab', ' ', 'ArrowUp', 'ArrowDown', 'ArrowLeft',
    'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown', 'Insert', 'Delete',
    'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10', 'F11', 'F12'];
  const namedIndex = new Map(NAMED.map((name, i) => [name, i]));

  let run = null;       // the program now running
  let files = [];       // the files of drive C: as the user gave them: {path, data}
  let folderHandle = null;  // the folder opened with write access possible (File System Access)
  let sequence = 0;     // orders key takes and waits, for settled()

  // ?clock=YYYY-MM-DDTHH:MM:SS: the program's clock starts there and moves only by its
  // pauses, as the native program's does without a screen (for the page's tests).
  function fixedClock() {
    const text = new URLSearchParams(location.search).get('clock');
    const m = text && /^(\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)$/.exec(text);
    return m ? Date.UTC(+m[1], m[2] - 1, +m[3], +m[4], +m[5], +m[6]) / 1000 : null;
  }

  function setStatus(text) { status.textContent = text; }

  // One run of the program over one set of files. A run left for another never
  // resumes: its waits never end, and it is dropped whole.
  function newRun() {
    const r = {
      keys: [], wake: null, stopped: false, waiting: false, idle: false,
      kind: 0, lastTake: 0, lastWait: 0, lastIdleReturn: 0, checked: 0, frame: null, ended: null, module: null, known: new Map(),
    };
    r.hooks = {
      wait(ms, kind) {
        if (r.stopped) return new Promise(() => {});
        const idle = kind !== 0;
        r.waiting = true;
        r.kind = kind;
        // A key has been handled since the last look: the program may have saved a file.
        if (idle && r.lastTake > r.checked) {
          r.checked = sequence;
          noteSaved(r);
        }
        r.lastWait = ++sequence;
        return new Promise((resolve) => {
          let timer = 0;
          const done = (timedOut) => {
            if (timedOut === true && kind === 1) r.lastIdleReturn = ++sequence;
            clearTimeout(timer);
            r.wake = null;
            r.waiting = false;
            if (!r.stopped) resolve();
          };
          r.wake = done;
          if (r.keys.length > 0 || ms === 0) {
            // Only the page's turn: the next task, without the delay a timer may add.
            const channel = new MessageChannel();
            channel.port1.onmessage = done;
            channel.port2.postMessage(0);
          } else if (ms > 0) {
            timer = setTimeout(() => done(true), ms);
          }
        });
      },
      takeKey() {
        if (r.keys.length === 0) return -1;
        r.lastTake = ++sequence;
        return r.keys.shift();
      },
      canvasSize() { return (canvas.width << 16) | canvas.height; },
      frame(rgba, width, height) { r.frame = { rgba, width, height }; },
      show(rgba, width, height) {
        if (r.stopped || width !== canvas.width || height !== canvas.height) return;
        const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
        context.putImageData(new ImageData(pixels, width, height), 0, 0);
      },
      beep,
      ended(code, message) {
        r.ended = { code, message };
        if (r.stopped) return;
        setStatus(message ? `The program has ended: ${message}` : 'The program has ended. Restart, or open a folder.');
        noteSaved(r);
      },
      decode: decodePicture,
      fixedClock: fixedClock(),
    };
    return r;
  }

  function pushKey(value) {
    if (!run || run.stopped || run.ended) return;
    run.keys.push(value);
    if (run.wake) run.wake();
  }

  function namedKey(index, mods) { pushKey(index * 16 + mods * 2 + 1); }
  function characterKey(codePoint, mods) { pushKey(codePoint * 16 + mods * 2); }

  function modifiersOf(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0);
  }

  // A key of the browser as the PC's key; true when it was one.
  function keyOfEvent(event) {
    if (event.metaKey || event.isComposing) return false;
    if (event.key === 'F12' && !event.shiftKey && !event.ctrlKey && !event.altKey) {
      saveScreenPng();
      return true;
    }
    const mods = modifiersOf(event);
    if (namedIndex.has(event.key)) {
      namedKey(namedIndex.get(event.key), mods);
      return true;
    }
    const chars = [...event.key];
    if (chars.length === 1) {
      characterKey(chars[0].codePointAt(0), mods);
      return true;
    }
    return false;
  }

  document.addEventListener('keydown', (event) => {
    const target = event.target;
    if (target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement) return;
    // Browser's own keys for the page stay the browser's.
    if (event.ctrlKey && !event.altKey && ['r', 'w', 't', 'n', 'l', '+', '-', '0'].includes(event.key.toLowerCase())) return;
    if (keyOfEvent(event)) event.preventDefault();
  });

  for (const button of document.querySelectorAll('#touch-keys button')) {
    button.addEventListener('click', () => {
      namedKey(namedIndex.get(button.dataset.key), 0);
      canvas.focus();
    });
  }

  // The canvas in device pixels, so that the program's front-end draws it crisp.
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(canvas.clientWidth * ratio));
    const height = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width === width && canvas.height === height) return;
    canvas.width = width;
    canvas.height = height;
    if (run && run.wake) run.wake();
  }
  new ResizeObserver(fitCanvas).observe(canvas);
  fitCanvas();

  let audio = null;
  function beep() {
    try {
      audio = audio || new AudioContext();
      const tone = audio.createOscillator();
      const gain = audio.createGain();
      tone.frequency.value = 800;
      gain.gain.value = 0.1;
      tone.connect(gain).connect(audio.destination);
      tone.start();
      tone.stop(audio.currentTime + 0.2);
    } catch (e) {
      // No sound is no failure.
    }
  }

  // A picture file decoded by the browser: RGBA at its own size, or the reason it
  // cannot be.
  async function decodePicture(bytes) {
    try {
      const bitmap = await createImageBitmap(new Blob([bytes]),
        { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
      const { width, height } = bitmap;
      const surface = new OffscreenCanvas(width, height);
      const drawing = surface.getContext('2d');
      drawing.drawImage(bitmap, 0, 0);
      bitmap.close();
      return { width, height, rgba: drawing.getImageData(0, 0, width, height).data };
    } catch (e) {
      return { error: 'The picture cannot be decoded' };
    }
  }

  // ---- the files of drive C: ----

  function makeFolders(fs, path) {
    let at = '';
    for (const part of path.split('/').slice(0, -1)) {
      if (!part) continue;
      at += '/' + part;
      try { fs.mkdir(at); } catch (e) { /* there already */ }
    }
  }

  // Every file under C:, with its size and time, to tell new and changed ones later.
  function listFiles(fs, folder, out) {
    for (const name of fs.readdir(folder)) {
      if (name === '.' || name === '..') continue;
      const path = `${folder}/${name}`;
      const info = fs.stat(path);
      if (fs.isDir(info.mode)) {
        listFiles(fs, path, out);
      } else {
        out.set(path, `${info.size}:${info.mtime.getTime()}`);
      }
    }
    return out;
  }

  async function start() {
    if (run) {
      run.stopped = true;
      if (run.wake) run.wake();
    }
    const r = newRun();
    run = r;
    savedFiles.clear();
    renderSaved();
    const module = await createQel({ qel: r.hooks, print: () => {}, printErr: (t) => console.warn(t) });
    if (r.stopped) return;
    r.module = module;
    const fs = module.FS;
    try { fs.mkdir(DRIVE_C); } catch (e) { /* there already */ }
    for (const file of files) {
      const path = `${DRIVE_C}/${file.path}`;
      makeFolders(fs, path);
      fs.writeFile(path, file.data);
    }
    r.known = listFiles(fs, DRIVE_C, new Map());
    setStatus(files.length ? `${files.length} file(s) as drive C:` : 'Drive C: is empty: open a folder, or drop one here.');
    canvas.focus();
    module.callMain([]);
  }

  // Files given by the user: paths relative to the folder chosen (its own name left
  // out, so that the folder is the root of C:).
  async function openFiles(list) {
    files = list;
    await start();
  }

  function withoutTopFolder(path) {
    const parts = path.split('/').filter((p) => p);
    return parts.length > 1 ? parts.slice(1).join('/') : parts.join('/');
  }

  async function readInput(input, fromFolder) {
    const list = [];
    for (const file of input.files) {
      const path = fromFolder && file.webkitRelativePath ? withoutTopFolder(file.webkitRelativePath) : file.name;
      list.push({ path, data: new Uint8Array(await file.arrayBuffer()) });
    }
    input.value = '';
    await openFiles(list);
  }

  document.getElementById('open-folder').addEventListener('change', (e) => {
    folderHandle = null;
    readInput(e.target, true);
  });

  // Where the browser can give write access to a folder, the folder is opened through
  // it, so that saved files can go back into it once the user agrees.
  async function handleFiles(handle, prefix, out) {
    for await (const [name, entry] of handle.entries()) {
      if (entry.kind === 'directory') {
        await handleFiles(entry, `${prefix}${name}/`, out);
      } else {
        const file = await entry.getFile();
        out.push({ path: prefix + name, data: new Uint8Array(await file.arrayBuffer()) });
      }
    }
    return out;
  }

  if (window.showDirectoryPicker) {
    const label = document.getElementById('open-folder').parentElement;
    label.addEventListener('click', async (event) => {
      event.preventDefault();
      let handle;
      try {
        handle = await window.showDirectoryPicker({ id: 'qel', mode: 'read' });
      } catch (e) {
        return;  // the user chose none
      }
      folderHandle = handle;
      await openFiles(await handleFiles(handle, '', []));
    });
  }

  // The saved files written into the opened folder, once the browser has the user's
  // leave to write there.
  async function writeBack() {
    if (!folderHandle) return;
    const mode = { mode: 'readwrite' };
    if ((await folderHandle.queryPermission(mode)) !== 'granted' &&
        (await folderHandle.requestPermission(mode)) !== 'granted') {
      setStatus('The folder was not opened for writing: the saved files stay below, to download.');
      return;
    }
    const fs = run.module.FS;
    let written = 0;
    for (const path of savedFiles.keys()) {
      const parts = path.split('/');
      let folder = folderHandle;
      for (const part of parts.slice(0, -1)) folder = await folder.getDirectoryHandle(part, { create: true });
      const file = await folder.getFileHandle(parts[parts.length - 1], { create: true });
      const stream = await file.createWritable();
      await stream.write(fs.readFile(`${DRIVE_C}/${path}`));
      await stream.close();
      written += 1;
    }
    setStatus(`${written} saved file(s) written into ${folderHandle.name}.`);
  }
  document.getElementById('write-back').addEventListener('click', () => writeBack());
  document.getElementById('open-files').addEventListener('change', (e) => readInput(e.target, false));
  document.getElementById('restart').addEventListener('click', () => start());
  document.getElementById('save-png').addEventListener('click', () => saveScreenPng());

  // Dropped files and folders: one folder alone becomes C: itself.
  function entryFiles(entry, prefix, out) {
    return new Promise((resolve) => {
      if (entry.isFile) {
        entry.file(async (file) => {
          out.push({ path: prefix + file.name, data: new Uint8Array(await file.arrayBuffer()) });
          resolve();
        }, () => resolve());
        return;
      }
      const reader = entry.createReader();
      const all = [];
      const more = () => reader.readEntries(async (batch) => {
        if (batch.length === 0) {
          for (const child of all) await entryFiles(child, `${prefix}${entry.name}/`, out);
          resolve();
          return;
        }
        all.push(...batch);
        more();
      }, () => resolve());
      more();
    });
  }

  const dropHint = document.getElementById('drop-hint');
  document.addEventListener('dragover', (e) => { e.preventDefault(); dropHint.hidden = false; });
  document.addEventListener('dragleave', (e) => { if (!e.relatedTarget) dropHint.hidden = true; });
  document.addEventListener('drop', async (e) => {
    e.preventDefault();
    dropHint.hidden = true;
    folderHandle = null;
    const entries = [...e.dataTransfer.items].map((item) => item.webkitGetAsEntry && item.webkitGetAsEntry()).filter(Boolean);
    const list = [];
    if (entries.length === 1 && entries[0].isDirectory) {
      const root = entries[0];
      const out = [];
      await entryFiles(root, '', out);
      for (const f of out) list.push({ path: withoutTopFolder(f.path), data: f.data });
    } else {
      for (const entry of entries) await entryFiles(entry, '', list);
    }
    await openFiles(list);
  });

  // ---- what the program saved ----

  const savedFiles = new Map();  // DOS-side path under C: -> object URL
  const savedList = document.getElementById('saved-list');

  function renderSaved() {
    savedList.replaceChildren();
    for (const [path, url] of savedFiles) {
      const item = document.createElement('li');
      const link = document.createElement('a');
      link.href = url;
      link.download = path.split('/').pop();
      link.textContent = 'C:\\' + path.replaceAll('/', '\\');
      item.append(link);
      savedList.append(item);
    }
    document.getElementById('saved').hidden = savedFiles.size === 0;
    document.getElementById('write-back').hidden = !folderHandle;
  }

  // New and changed files of drive C: since the last look.
  function noteSaved(r) {
    if (!r.module) return;
    const fs = r.module.FS;
    const now = listFiles(fs, DRIVE_C, new Map());
    for (const [path, stamp] of now) {
      if (r.known.get(path) === stamp) continue;
      const relative = path.slice(DRIVE_C.length + 1);
      const old = savedFiles.get(relative);
      if (old) URL.revokeObjectURL(old);
      savedFiles.set(relative, URL.createObjectURL(new Blob([fs.readFile(path)])));
    }
    r.known = now;
    renderSaved();
  }

  // ---- the screen as a PNG: its own pixels, their shape on a 4:3 screen in pHYs ----

  const crcTable = new Uint32Array(256).map((_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  function crc32(bytes) {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }
  function chunk(type, data) {
    const out = new Uint8Array(12 + data.length);
    const view = new DataView(out.buffer);
    view.setUint32(0, data.length);
    out.set([...type].map((c) => c.charCodeAt(0)), 4);
    out.set(data, 8);
    view.setUint32(8 + data.length, crc32(out.subarray(4, 8 + data.length)));
    return out;
  }
  const gcd = (a, b) => (b ? gcd(b, a % b) : a);

  async function pngOf(frame) {
    const { width, height, rgba } = frame;
    const rows = new Uint8Array((width * 3 + 1) * height);
    for (let y = 0, o = 0; y < height; ++y) {
      rows[o++] = 0;  // no filter
      for (let x = 0; x < width; ++x, o += 3) rows.set(rgba.subarray((y * width + x) * 4, (y * width + x) * 4 + 3), o);
    }
    const deflated = new Uint8Array(await new Response(new Blob([rows]).stream()
      .pipeThrough(new CompressionStream('deflate'))).arrayBuffer());
    const header = new Uint8Array(13);
    const h = new DataView(header.buffer);
    h.setUint32(0, width);
    h.setUint32(4, height);
    header.set([8, 2, 0, 0, 0], 8);  // 8-bit RGB
    const across = 3 * width, down = 4 * height, d = gcd(across, down);
    const aspect = new Uint8Array(9);
    const a = new DataView(aspect.buffer);
    a.setUint32(0, across / d);
    a.setUint32(4, down / d);
    const signature = [137, 80, 78, 71, 13, 10, 26, 10];
    return new Blob([new Uint8Array(signature), chunk('IHDR', header), chunk('pHYs', aspect),
      chunk('IDAT', deflated), chunk('IEND', new Uint8Array(0))], { type: 'image/png' });
  }

  async function saveScreenPng() {
    const frame = run && run.frame;
    if (!frame) return;
    const blob = await pngOf(frame);
    const now = new Date();
    const two = (n) => String(n).padStart(2, '0');
    const name = `qel-${now.getFullYear()}${two(now.getMonth() + 1)}${two(now.getDate())}-` +
      `${two(now.getHours())}${two(now.getMinutes())}${two(now.getSeconds())}.png`;
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    setStatus(`The screen was saved as ${name}.`);
  }

  // ---- batch conversion of every file of drive C:, in a worker, into one zip ----

  const TYPE_NAMES = { 1: 'BMP', 2: 'RGB', 3: 'V13', 4: 'V11', 5: 'V02', 6: 'V01', 7: 'PNG' };
  let batchZipUrl = null;

  function convertAll(type) {
    const progress = document.getElementById('batch-progress');
    const batchStatus = document.getElementById('batch-status');
    const zipLink = document.getElementById('batch-zip');
    const report = document.getElementById('batch-report');
    const all = files.map((f) => ({ name: f.path.split('/').pop(), data: f.data.slice() }));
    if (all.length === 0) {
      batchStatus.textContent = 'Open a folder first.';
      return Promise.resolve(null);
    }
    for (const button of document.querySelectorAll('#batch-types button')) button.disabled = true;
    zipLink.hidden = true;
    report.textContent = '';
    document.getElementById('batch-details').hidden = false;
    let list = [];
    const results = {};
    const from = {};
    const lines = [];
    let failed = 0;
    return new Promise((resolve) => {
      const worker = new Worker('batch-worker.js');
      worker.onmessage = ({ data }) => {
        if (data.names) {
          // Files with one result would overwrite each other: all of them are refused,
          // as the native batch refuses them. The worker names each result as the
          // native batch does.
          const byResult = new Map();
          data.names.forEach((result, i) => byResult.set(result, [...(byResult.get(result) || []), i]));
          const kept = [];
          data.names.forEach((result, i) => {
            const users = byResult.get(result);
            if (users.length === 1) {
              kept.push(i);
              return;
            }
            const other = all[users[i === users[0] ? 1 : 0]].name;
            lines.push(`failed\t${all[i].name}\t\tits result would also be that of ${other}\n`);
          });
          failed = lines.length;
          report.textContent = lines.join('');
          list = kept.map((i) => all[i]);
          progress.hidden = false;
          progress.max = list.length;
          progress.value = 0;
          batchStatus.textContent = `Converting ${list.length} file(s) to ${TYPE_NAMES[type]}...`;
          worker.postMessage({ convert: kept, aspect: false });
          return;
        }
        if (!data.done) {
          let line = data.line;
          for (const output of data.outputs) {
            // Two files with one result: the second is not taken.
            if (results[output.name]) {
              line = `failed\t${list[data.index].name}\t\tits result would also be that of ${from[output.name]}\n`;
              continue;
            }
            results[output.name] = output.data;
            from[output.name] = list[data.index].name;
          }
          if (line.startsWith('failed')) failed += 1;
          lines.push(line);
          report.textContent += line;
          progress.value = data.index + 1;
          return;
        }
        worker.terminate();
        const zip = self.qelZip(results);
        if (batchZipUrl) URL.revokeObjectURL(batchZipUrl);
        batchZipUrl = URL.createObjectURL(new Blob([zip], { type: 'application/zip' }));
        zipLink.href = batchZipUrl;
        zipLink.download = `qel-${TYPE_NAMES[type].toLowerCase()}.zip`;
        zipLink.hidden = false;
        batchStatus.textContent = `${Object.keys(results).length} converted, ${failed} failed.`;
        for (const button of document.querySelectorAll('#batch-types button')) button.disabled = false;
        resolve({ report: lines.join(''), zip });
      };
      worker.onerror = (event) => {
        batchStatus.textContent = `The conversion stopped: ${event.message}`;
        for (const button of document.querySelectorAll('#batch-types button')) button.disabled = false;
      };
      worker.postMessage({ files: all, type }, all.map((f) => f.data.buffer));
    });
  }

  for (const button of document.querySelectorAll('#batch-types button')) {
    button.addEventListener('click', () => convertAll(Number(button.dataset.type)));
  }

  // ---- for the page's tests: the screen at its own pixels, and the program's state ----

  window.qel = {
    open: (list) => (folderHandle = null, openFiles)(list.map((f) => ({ path: f.path, data: Uint8Array.from(atob(f.data), (c) => c.charCodeAt(0)) }))),
    frame() {
      const f = run && run.frame;
      if (!f) return null;
      let binary = '';
      for (let i = 0; i < f.rgba.length; i += 0x8000) binary += String.fromCharCode.apply(null, f.rgba.subarray(i, i + 0x8000));
      return { width: f.width, height: f.height, rgba: btoa(binary) };
    },
    // True once the program waits for a key with none left to take: in a read that
    // waits, or in its wait loop once it has been round it since the last key.
    settled: () => !!run && (!!run.ended || (run.waiting && run.keys.length === 0 &&
      ((run.kind === 2 && run.lastWait > run.lastTake) || (run.kind === 1 && run.lastIdleReturn > run.lastTake)))),
    ended: () => run && run.ended,
    readFile: (path) => {
      const data = run.module.FS.readFile(`${DRIVE_C}/${path}`);
      let binary = '';
      for (let i = 0; i < data.length; i += 0x8000) binary += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
      return btoa(binary);
    },
    saved: () => [...savedFiles.keys()],
    convertAll: async (type) => {
      const { report, zip } = await convertAll(type);
      let binary = '';
      for (let i = 0; i < zip.length; i += 0x8000) binary += String.fromCharCode.apply(null, zip.subarray(i, i + 0x8000));
      return { report, zip: btoa(binary) };
    },
    screenPng: async () => {
      const bytes = new Uint8Array(await (await pngOf(run.frame)).arrayBuffer());
      let binary = '';
      for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      return btoa(binary);
    },
  };

  start();
})();
