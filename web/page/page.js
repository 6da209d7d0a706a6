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
  let driveName = '';   // the name of the folder they came from, if one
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

  // The PC takes the keys only while its screen has the focus; Tab leaves it, so that the
  // page's controls are reached from the keyboard (the on-screen Tab key types the PC's).
  canvas.addEventListener('keydown', (event) => {
    if (event.key === 'Tab' && !event.ctrlKey && !event.altKey) return;
    // Browser's own keys for the page stay the browser's.
    if (event.ctrlKey && !event.altKey && ['r', 'w', 't', 'n', 'l', '+', '-', '0'].includes(event.key.toLowerCase())) return;
    if (keyOfEvent(event)) event.preventDefault();
  });

  for (const button of document.querySelectorAll('#touch-keys button')) {
    button.addEventListener('click', (event) => {
      namedKey(namedIndex.get(button.dataset.key), 0);
      // A tap or a click goes back to the screen; a key on the button keeps its focus.
      if (event.detail > 0) canvas.focus({ preventScroll: true });
    });
  }

  // Letters from a phone's own keyboard, which opens for a text field: each character
  // typed into it goes to the PC, and the field stays empty.
  const letters = document.getElementById('letters');
  letters.addEventListener('beforeinput', (event) => {
    event.preventDefault();
    if (event.inputType === 'deleteContentBackward') {
      namedKey(namedIndex.get('Backspace'), 0);
    } else if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') {
      namedKey(namedIndex.get('Enter'), 0);
    } else if (event.data) {
      for (const c of event.data) characterKey(c.codePointAt(0), 0);
    }
  });
  letters.addEventListener('keydown', (event) => {
    // The named keys of a keyboard, which give the field no text; characters come as input.
    if (event.key === 'Tab' || event.key.length === 1 || !namedIndex.has(event.key)) return;
    namedKey(namedIndex.get(event.key), modifiersOf(event));
    event.preventDefault();
  });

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
      return { error: 'the browser cannot decode it' };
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
    for (const { url } of savedFiles.values()) URL.revokeObjectURL(url);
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
  // name: the folder's own name, which the report of Convert all names the files by.
  async function openFiles(list, name = '') {
    if (!mayDiscard()) return false;
    files = list;
    driveName = name;
    await start();
    return true;
  }

  // Saved files not yet downloaded would be lost: the user says whether to go on.
  function mayDiscard() {
    const pending = [...savedFiles.values()].filter((f) => !f.downloaded).length;
    return pending === 0 ||
      window.confirm(`${pending} saved file(s) have not been downloaded and would be lost. Go on?`);
  }
  window.addEventListener('beforeunload', (event) => {
    if ([...savedFiles.values()].some((f) => !f.downloaded)) {
      event.preventDefault();
      event.returnValue = '';
    }
  });

  function withoutTopFolder(path) {
    const parts = path.split('/').filter((p) => p);
    return parts.length > 1 ? parts.slice(1).join('/') : parts.join('/');
  }

  async function readInput(input, fromFolder) {
    const list = [];
    let name = '';
    for (const file of input.files) {
      const path = fromFolder && file.webkitRelativePath ? withoutTopFolder(file.webkitRelativePath) : file.name;
      if (fromFolder && file.webkitRelativePath) name = file.webkitRelativePath.split('/')[0];
      list.push({ path, data: new Uint8Array(await file.arrayBuffer()) });
    }
    input.value = '';
    if (list.length > 0) await openFiles(list, name);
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

  document.getElementById('open-folder-button').addEventListener('click', async () => {
    if (!window.showDirectoryPicker) {
      document.getElementById('open-folder').click();
      return;
    }
    let handle;
    try {
      handle = await window.showDirectoryPicker({ id: 'qel', mode: 'read' });
    } catch (e) {
      return;  // the user chose none
    }
    const list = await handleFiles(handle, '', []);
    const previous = folderHandle;
    folderHandle = handle;
    if (!(await openFiles(list, handle.name))) folderHandle = previous;
  });
  document.getElementById('open-files-button').addEventListener('click', () => document.getElementById('open-files').click());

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
    for (const saved of savedFiles.values()) saved.downloaded = true;
    setStatus(`${written} saved file(s) written into ${folderHandle.name}.`);
  }
  document.getElementById('write-back').addEventListener('click', () => writeBack());
  document.getElementById('open-files').addEventListener('change', (e) => readInput(e.target, false));
  document.getElementById('restart').addEventListener('click', () => {
    if (mayDiscard()) start();
  });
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
  const holdsFiles = (e) => e.dataTransfer && [...e.dataTransfer.types].includes('Files');
  document.addEventListener('dragover', (e) => {
    e.preventDefault();
    dropHint.hidden = !holdsFiles(e);
  });
  document.addEventListener('dragleave', (e) => { if (!e.relatedTarget) dropHint.hidden = true; });
  // A drop of no file (a link, a piece of text) changes nothing.
  document.addEventListener('drop', async (e) => {
    e.preventDefault();
    dropHint.hidden = true;
    const entries = [...e.dataTransfer.items].filter((item) => item.kind === 'file')
      .map((item) => item.webkitGetAsEntry && item.webkitGetAsEntry()).filter(Boolean);
    const list = [];
    let name = '';
    if (entries.length === 1 && entries[0].isDirectory) {
      const root = entries[0];
      name = root.name;
      const out = [];
      await entryFiles(root, '', out);
      for (const f of out) list.push({ path: withoutTopFolder(f.path), data: f.data });
    } else {
      for (const entry of entries) await entryFiles(entry, '', list);
    }
    if (list.length === 0) {
      setStatus('Nothing was opened: what was dropped holds no file.');
      return;
    }
    const previous = folderHandle;
    folderHandle = null;
    if (!(await openFiles(list, name))) folderHandle = previous;
  });

  // ---- what the program saved ----

  const savedFiles = new Map();  // DOS-side path under C: -> {url, downloaded}
  const savedList = document.getElementById('saved-list');

  function renderSaved() {
    savedList.replaceChildren();
    for (const [path, saved] of savedFiles) {
      const item = document.createElement('li');
      const link = document.createElement('a');
      link.href = saved.url;
      link.addEventListener('click', () => { saved.downloaded = true; });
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
      if (old) URL.revokeObjectURL(old.url);
      savedFiles.set(relative, { url: URL.createObjectURL(new Blob([fs.readFile(path)])), downloaded: false });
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

  // Drive C: as the program has it now (after its saves and deletions): {path, data}.
  function driveFiles() {
    if (!run || !run.module) return files.map((f) => ({ path: f.path, data: f.data.slice() }));
    const fs = run.module.FS;
    return [...listFiles(fs, DRIVE_C, new Map()).keys()].sort()
      .map((path) => ({ path: path.slice(DRIVE_C.length + 1), data: fs.readFile(path) }));
  }

  // A worker of its own for the batch, started on all the files (each shows the DOS name
  // it shows among the others, as in a folder of the native batch); ask(message) answers
  // with the worker's reply, or {error} once the worker has failed.
  function batchWorker(all, type) {
    const worker = new Worker('batch-worker.js');
    let waiting = null;
    let failure = null;
    const answer = (reply) => {
      const w = waiting;
      waiting = null;
      if (w) w(reply);
    };
    worker.onmessage = ({ data }) => answer(data);
    worker.onerror = (event) => {
      event.preventDefault();
      failure = event.message || 'the conversion stopped';
      answer({ error: failure });
    };
    const ask = (message, transfer = []) => new Promise((resolve) => {
      if (failure) {
        resolve({ error: failure });
        return;
      }
      waiting = resolve;
      worker.postMessage(message, transfer);
    });
    const named = ask({ files: all.map((f) => ({ path: f.path, data: f.data.slice() })), type });
    return { named, ask, stop: () => worker.terminate() };
  }

  function setBatchButtons(enabled) {
    for (const button of document.querySelectorAll('#batch-types button')) button.disabled = !enabled;
  }

  async function convertAll(type) {
    const progress = document.getElementById('batch-progress');
    const batchStatus = document.getElementById('batch-status');
    const zipLink = document.getElementById('batch-zip');
    const table = document.querySelector('#batch-report tbody');
    const all = driveFiles();
    if (all.length === 0) {
      batchStatus.textContent = 'Drive C: holds no file: open a folder first.';
      return null;
    }
    setBatchButtons(false);
    zipLink.hidden = true;
    table.replaceChildren();
    document.getElementById('batch-details').hidden = false;
    // The files by the names the user knows: the opened folder's, not the page's memory.
    const shown = (path) => (driveName ? `${driveName}/${path}` : path);
    const folderOf = (path) => path.slice(0, path.lastIndexOf('/') + 1);
    const rows = [];
    const row = (status, path, result, message) => {
      rows.push([status, shown(path), result, message]);
      const tr = document.createElement('tr');
      for (const text of rows[rows.length - 1]) {
        const td = document.createElement('td');
        td.textContent = text;
        tr.append(td);
      }
      table.append(tr);
    };
    const results = {};
    let failed = 0;
    try {
      let worker = batchWorker(all, type);
      const { names, error } = await worker.named;
      if (error) throw new Error(error);
      // Files of one folder with one result would overwrite each other: all of them are
      // refused, as the native batch refuses them; each folder's results stay in it.
      const byResult = new Map();
      names.forEach((result, i) => {
        const key = folderOf(all[i].path) + result;
        byResult.set(key, [...(byResult.get(key) || []), i]);
      });
      const kept = [];
      names.forEach((result, i) => {
        const users = byResult.get(folderOf(all[i].path) + result);
        if (users.length === 1) {
          kept.push(i);
          return;
        }
        failed += 1;
        row('failed', all[i].path, '', `its result would also be that of ${shown(all[users[i === users[0] ? 1 : 0]].path)}`);
      });
      progress.hidden = false;
      progress.max = kept.length;
      progress.value = 0;
      batchStatus.textContent = `Converting ${kept.length} file(s) to ${TYPE_NAMES[type]}...`;
      for (let n = 0; n < kept.length; ++n) {
        const i = kept[n];
        const reply = await worker.ask({ convert: i });
        if (reply.error) {
          // The file that stopped its worker failed; the rest go on in a new one.
          failed += 1;
          row('failed', all[i].path, '', reply.error);
          worker.stop();
          worker = batchWorker(all, type);
          await worker.named;
        } else {
          const [status, , , message] = reply.line.replace(/\n$/, '').split('\t');
          const made = reply.outputs.map((o) => folderOf(all[i].path) + o.name);
          reply.outputs.forEach((o, k) => { results[made[k]] = o.data; });
          if (status === 'failed') failed += 1;
          row(status, all[i].path, made.map(shown).join(', '), message || '');
        }
        progress.value = n + 1;
      }
      worker.stop();
      const zip = self.qelZip(results);
      if (batchZipUrl) URL.revokeObjectURL(batchZipUrl);
      batchZipUrl = URL.createObjectURL(new Blob([zip], { type: 'application/zip' }));
      zipLink.href = batchZipUrl;
      zipLink.download = `${driveName || 'qel'}-${TYPE_NAMES[type].toLowerCase()}.zip`;
      zipLink.hidden = false;
      batchStatus.textContent = `${Object.keys(results).length} converted, ${failed} failed.`;
      return { rows, zip };
    } catch (e) {
      batchStatus.textContent = `The conversion stopped: ${e.message}`;
      return null;
    } finally {
      setBatchButtons(true);
    }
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
      const { rows, zip } = await convertAll(type);
      const report = rows.map((r) => `${r.join('\t')}\n`).join('');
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
