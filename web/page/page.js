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
  let sequence = 0;     // orders key takes and waits, for settled()

  function setStatus(text) { status.textContent = text; }

  // One run of the program over one set of files. A run left for another never
  // resumes: its waits never end, and it is dropped whole.
  function newRun() {
    const r = {
      keys: [], wake: null, stopped: false, waiting: false, idle: false,
      lastTake: 0, lastWait: 0, checked: 0, frame: null, ended: null, module: null, known: new Map(),
    };
    r.hooks = {
      wait(ms, idle) {
        if (r.stopped) return new Promise(() => {});
        r.waiting = true;
        r.idle = idle;
        // A key has been handled since the last look: the program may have saved a file.
        if (idle && r.lastTake > r.checked) {
          r.checked = sequence;
          noteSaved(r);
        }
        r.lastWait = ++sequence;
        return new Promise((resolve) => {
          let timer = 0;
          const done = () => {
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
            timer = setTimeout(done, ms);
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
      quantise: (rgba, width, height) => (window.qelQuantise ? window.qelQuantise(rgba, width, height) : null),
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

  document.getElementById('open-folder').addEventListener('change', (e) => readInput(e.target, true));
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

  function saveScreenPng() {
    setStatus('Saving the screen as PNG is not available yet.');
  }

  // ---- for the page's tests: the screen at its own pixels, and the program's state ----

  window.qel = {
    open: (list) => openFiles(list.map((f) => ({ path: f.path, data: Uint8Array.from(atob(f.data), (c) => c.charCodeAt(0)) }))),
    frame() {
      const f = run && run.frame;
      if (!f) return null;
      let binary = '';
      for (let i = 0; i < f.rgba.length; i += 0x8000) binary += String.fromCharCode.apply(null, f.rgba.subarray(i, i + 0x8000));
      return { width: f.width, height: f.height, rgba: btoa(binary) };
    },
    // True once the program waits for a key with none left to take.
    settled: () => !!run && (!!run.ended || (run.waiting && run.idle && run.keys.length === 0 && run.lastWait > run.lastTake)),
    ended: () => run && run.ended,
    readFile: (path) => {
      const data = run.module.FS.readFile(`${DRIVE_C}/${path}`);
      let binary = '';
      for (let i = 0; i < data.length; i += 0x8000) binary += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
      return btoa(binary);
    },
    saved: () => [...savedFiles.keys()],
  };

  start();
})();
