// SPDX-License-Identifier: MIT
// The web build's check of what its JavaScript calls: every name the module's own
// functions (EM_JS) reach must be one the toolchain put into qel.js, and every member of
// the module the page's scripts use must be one it exports. A runtime function the pinned
// emscripten lacks, or leaves out unless asked, would otherwise be a ReferenceError only
// when that path first runs in a browser.
//   node tools/check_web_runtime.mjs web/dist/qel.js web/page/page.js web/page/batch-worker.js
import fs from 'node:fs';

const [moduleFile, ...pageFiles] = process.argv.slice(2);
const code = fs.readFileSync(moduleFile, 'utf8');
const problems = [];

// The text of a string, template or comment from `at`, skipped: the index after it.
function skipQuoted(text, at) {
  const quote = text[at];
  if (quote === '/' && text[at + 1] === '/') return text.indexOf('\n', at) < 0 ? text.length : text.indexOf('\n', at);
  if (quote === '/' && text[at + 1] === '*') return text.indexOf('*/', at + 2) + 2;
  for (let i = at + 1; i < text.length; ++i) {
    if (text[i] === '\\') ++i;
    else if (text[i] === quote) return i + 1;
  }
  return text.length;
}

// The text between the brace at `open` and its match.
function braced(text, open) {
  let depth = 0;
  for (let i = open; i < text.length;) {
    const c = text[i];
    if (c === '"' || c === "'" || c === '`' || (c === '/' && (text[i + 1] === '/' || text[i + 1] === '*'))) {
      i = skipQuoted(text, i);
      continue;
    }
    if (c === '{') ++depth;
    if (c === '}' && --depth === 0) return text.slice(open + 1, i);
    ++i;
  }
  throw new Error(`${moduleFile}: a function without its end`);
}

// Strings and comments blanked, so that no word in them counts as a name.
function codeOnly(text) {
  let out = '';
  for (let i = 0; i < text.length;) {
    const c = text[i];
    if (c === '"' || c === "'" || c === '`' || (c === '/' && (text[i + 1] === '/' || text[i + 1] === '*'))) {
      const end = skipQuoted(text, i);
      out += ' '.repeat(end - i);
      i = end;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

// Every name qel.js declares, at any depth: what the module's functions may reach.
const declared = new Set();
for (const m of code.matchAll(/(?:function|var|let|const|class)\s+([A-Za-z_$][\w$]*)/g)) declared.add(m[1]);
// and the rest of a list, var buffer,HEAP8,HEAPU8;
for (const m of code.matchAll(/var\s+([\w$]+(?:\s*,\s*[\w$]+)+)\s*;/g)) for (const name of m[1].split(',')) declared.add(name.trim());
const KEYWORDS = new Set(['if', 'else', 'for', 'while', 'do', 'return', 'function', 'async', 'await', 'new', 'typeof',
  'instanceof', 'const', 'let', 'var', 'of', 'in', 'null', 'undefined', 'true', 'false', 'this', 'throw', 'try',
  'catch', 'finally', 'switch', 'case', 'break', 'continue', 'default', 'void', 'delete', 'NaN', 'Infinity']);
// The globals of a page and of a worker that the module's functions may use.
const BROWSER = new Set(['self', 'window', 'document', 'navigator', 'Module']);
const known = (name) => declared.has(name) || KEYWORDS.has(name) || BROWSER.has(name) || name in globalThis;

// The module's own functions: emscripten names those of EM_JS after the C name, and
// those of EM_ASYNC_JS with __asyncjs__ before it.
let functions = 0;
for (const m of code.matchAll(/function\s+((?:__asyncjs__)?qel_web_\w+)\s*\(([^)]*)\)\s*\{/g)) {
  ++functions;
  const body = codeOnly(braced(code, m.index + m[0].length - 1));
  const locals = new Set(m[2].split(',').map((p) => p.trim()).filter(Boolean));
  for (const d of body.matchAll(/(?:var|let|const)\s+([A-Za-z_$][\w$]*)|\(([\w$,\s]*)\)\s*=>|([A-Za-z_$][\w$]*)\s*=>/g)) {
    for (const name of (d[1] ?? d[2] ?? d[3] ?? "").split(',')) if (name.trim()) locals.add(name.trim());
  }
  for (const n of body.matchAll(/(?<![\w$.])([A-Za-z_$][\w$]*)(?![\w$])/g)) {
    const name = n[1];
    if (/^\d/.test(name) || locals.has(name) || known(name)) continue;
    problems.push(`${m[1].replace(/^__asyncjs__/, '')} uses ${name}, which ${moduleFile} does not have`);
  }
}
if (functions === 0) problems.push(`${moduleFile} holds none of the module's functions`);

// What the module hands the page: Module["NAME"]=...
const exported = new Set([...code.matchAll(/Module\["([\w$]+)"\]\s*=/g)].map((m) => m[1]));
for (const file of pageFiles) {
  const text = codeOnly(fs.readFileSync(file, 'utf8'));
  for (const m of text.matchAll(/\b(?:module|r\.module|run\.module)\.([\w$]+)/g)) {
    if (!exported.has(m[1])) problems.push(`${file} uses module.${m[1]}, which ${moduleFile} does not export`);
  }
}

if (problems.length > 0) {
  console.error([...new Set(problems)].join('\n'));
  process.exit(1);
}
