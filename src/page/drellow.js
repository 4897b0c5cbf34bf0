// Drellow in a page: the screen saver's engine compiled to WebAssembly, on a canvas. Settings come
// from the address (?Density=7&CellSize=2), named as the registry values, and from the panel.
'use strict';

const params = new URLSearchParams(location.search);
const canvas = document.getElementById('rain');
const context = canvas.getContext('2d', { alpha: false });
const errors = document.getElementById('errors');
const message = document.getElementById('message');

function report(text) {
  errors.textContent += text + '\n';
  errors.hidden = false;
}
addEventListener('error', (e) => report(String(e.message)));
addEventListener('unhandledrejection', (e) => report(String(e.reason)));

// Windows-1252, the code page the registry's text is in, where it differs from Latin-1.
const HIGH = [0x20AC, 0x81, 0x201A, 0x192, 0x201E, 0x2026, 0x2020, 0x2021, 0x2C6, 0x2030, 0x160,
  0x2039, 0x152, 0x8D, 0x17D, 0x8F, 0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
  0x2DC, 0x2122, 0x161, 0x203A, 0x153, 0x9D, 0x17E, 0x178];
function toCodePage(text) {
  const bytes = [];
  for (const ch of text) {
    const code = ch.codePointAt(0);
    const high = HIGH.indexOf(code);
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) bytes.push(code);
    else if (high >= 0) bytes.push(0x80 + high);
    else bytes.push(0x3F);  // '?', as the code page conversion gives it
  }
  return new Uint8Array(bytes);
}
function fromCodePage(bytes) {
  let text = '';
  for (const b of bytes) text += String.fromCharCode(b >= 0x80 && b < 0xA0 ? HIGH[b - 0x80] : b);
  return text;
}

let wasm = null;
const bytesOf = () => new Uint8Array(wasm.memory.buffer);
function cString(pointer) {
  if (!pointer) return null;
  const memory = bytesOf();
  let end = pointer;
  while (memory[end]) end++;
  return memory.slice(pointer, end);
}
const text = (pointer) => { const b = cString(pointer); return b && fromCodePage(b); };
function utf16(pointer, length) {
  return String.fromCharCode(...new Uint16Array(wasm.memory.buffer, pointer, length));
}
// Calls `use` with the bytes copied into the module's memory, then frees them.
function withBytes(bytes, use) {
  const pointer = wasm.alloc(bytes.length + 1);
  bytesOf().set(bytes, pointer);
  try { return use(pointer, bytes.length); } finally { wasm.release(pointer); }
}

// The glyphs: the browser draws them with the chosen font and gives back their coverage.
const glyphCanvas = document.createElement('canvas');
const glyphs = glyphCanvas.getContext('2d', { willReadFrequently: true });
function cssFont(face, pixels, bold) {
  const name = face.replace(/[\u0000-\u001f"\\]/g, '').trim();
  return (bold ? 'bold ' : '') + pixels + 'px ' + (name ? '"' + name + '", ' : '') + 'monospace';
}
function textCoverage(facePtr, faceLength, pixels, bold, textPtr, textLength, x, y, width, height, mask) {
  if (glyphCanvas.width < width) glyphCanvas.width = width;
  if (glyphCanvas.height < height) glyphCanvas.height = height;
  glyphs.clearRect(0, 0, width, height);
  glyphs.font = cssFont(utf16(facePtr, faceLength), Math.max(1, pixels), bold);
  glyphs.fillStyle = '#fff';
  glyphs.textBaseline = 'alphabetic';
  const line = utf16(textPtr, textLength);
  // GDI puts the top of the font's ascent at y; the canvas draws from the baseline.
  glyphs.fillText(line, x, y + glyphs.measureText(line).fontBoundingBoxAscent);
  const data = glyphs.getImageData(0, 0, width, height).data;
  const out = new Uint8Array(wasm.memory.buffer, mask, width * height);
  for (let i = 0; i < out.length; i++) out[i] = data[i * 4 + 3];
  return Math.ceil(glyphs.measureText(line).width);
}
// The browser draws the half-width katakana with its fallback fonts when the chosen one lacks them.
function hasGlyphs(facePtr, faceLength, textPtr, textLength) {
  return /^[\u0020-\u007e\uff61-\uff9f]*$/.test(utf16(textPtr, textLength)) ? 1 : 0;
}

// The few system calls the C library makes, answered for a page: no files, no environment.
function systemCalls() {
  const view = () => new DataView(wasm.memory.buffer);
  return {
    fd_write(fd, iovs, count, written) {
      let total = 0, out = '';
      for (let i = 0; i < count; i++) {
        const base = view().getUint32(iovs + i * 8, true), length = view().getUint32(iovs + i * 8 + 4, true);
        out += fromCodePage(bytesOf().slice(base, base + length));
        total += length;
      }
      view().setUint32(written, total, true);
      if (out.trim()) console.log(out.trim());
      return 0;
    },
    fd_close: () => 8, fd_seek: () => 8,
    environ_sizes_get(count, size) { view().setUint32(count, 0, true); view().setUint32(size, 0, true); return 0; },
    environ_get: () => 0,
    proc_exit(code) { throw new Error('drellow ended with ' + code); },
  };
}

// Settings: the dialog's defaults under the address's values, FirstUse false as the dialog writes it.
let NAMES = [], defaults = {}, controls = [];
const rangeLabels = [];
const EXTRAS = ['FontColour', 'TextA8', 'Monitors'];
function parseLines(lines) {
  const values = {};
  for (const line of (lines || '').split('\n')) {
    const at = line.indexOf('=');
    if (at > 0) values[line.slice(0, at)] = line.slice(at + 1);
  }
  return values;
}
function addressValue(name) {
  // Registry names ignore case, and so does the address.
  for (const [key, value] of params) if (key.toLowerCase() === name.toLowerCase()) return value;
  return null;
}
// A colour may be given as #RRGGBB; the store holds 0x00BBGGRR.
function colourValue(value) {
  const m = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(value);
  return m ? String(parseInt(m[3] + m[2] + m[1], 16)) : value;
}
let settings = {};
function fillStore(values) {
  wasm.store_clear();
  const set = (name, value) => withBytes(toCodePage(name), (n, nl) =>
    withBytes(toCodePage(value), (v, vl) => wasm.store_set(n, nl, v, vl)));
  set('FirstUse', values.FirstUse ?? '0');
  for (const name of NAMES.concat(EXTRAS)) {
    if (name in values) set(name, name === 'FontColour' ? colourValue(values[name]) : values[name]);
  }
}

// The rain: engines over a pixel buffer the size of the canvas in device pixels.
let delay = 30, last = 0, frameNumber = 0, image = null;
function screenSize() {
  const fixed = /^(\d{1,5})x(\d{1,5})$/.exec(params.get('screen') || '');
  if (fixed) return [Math.max(1, +fixed[1]), Math.max(1, +fixed[2]), 96];
  const ratio = window.devicePixelRatio || 1;
  const cap = (n) => Math.min(8192, Math.max(1, Math.round(n * ratio)));
  return [cap(innerWidth), cap(innerHeight), Math.round(96 * ratio)];
}
function start() {
  const [width, height, ppi] = screenSize();
  canvas.width = width;
  canvas.height = height;
  const seedParam = params.get('seed');
  const now = new Date();
  const seed = /^\d{1,10}$/.test(seedParam || '') ? Number(seedParam) % 4294967296
    : ((now.getUTCHours() * 60 + now.getUTCMinutes()) * 60 + now.getUTCSeconds()) * 1000 + now.getUTCMilliseconds();
  const tracedFrames = Math.min(100000, Number(params.get('trace')) || 0);
  const tiles = wasm.start(width, height, ppi, params.get('preview') === '1' ? 1 : 0, seed, tracedFrames > 0 ? 1 : 0);
  document.body.dataset.tiles = tiles;
  document.body.dataset.canvas = width + 'x' + height + '@' + ppi;
  document.body.dataset.window = innerWidth + 'x' + innerHeight;
  delay = wasm.frame_delay();
  image = null;
  frameNumber = 0;
  for (; frameNumber < tracedFrames; ) wasm.frame(++frameNumber);
  if (tracedFrames > 0) document.getElementById('trace-hash').textContent = text(wasm.trace_hash());
  document.getElementById('engine-settings').textContent = text(wasm.settings_text());
  show();
}
function show() {
  if (!image || image.data.buffer !== wasm.memory.buffer) {
    image = new ImageData(new Uint8ClampedArray(wasm.memory.buffer, wasm.pixels(), canvas.width * canvas.height * 4),
      canvas.width, canvas.height);
  }
  const changed = new Int32Array(wasm.memory.buffer, wasm.take_changed(), 4);
  const [left, top, right, bottom] = changed;
  if (right > left && bottom > top) context.putImageData(image, 0, 0, left, top, right - left, bottom - top);
}
// Frames on the browser's animation frames at the pace the Speed setting gives, or slower under a
// wallpaper program's frame-rate limit (frameGap, set by wallpaper.js); none while hidden.
let frameGap = 0;
function tick(now) {
  requestAnimationFrame(tick);
  if (document.hidden || now - last < Math.max(delay, frameGap)) return;
  last = now;
  wasm.frame(++frameNumber);
  show();
  document.body.dataset.frames = frameNumber;
}

// The panel mirrors the dialog's controls.
const panel = document.getElementById('panel');
function buildPanel() {
  const form = document.getElementById('controls');
  const groups = new Map();
  const SIZES = [8, 12, 16, 24, 36, 48, 72, 90];
  for (const line of text(wasm.panel_controls()).trim().split('\n')) {
    const [name, kind, range, caption, groupCaption] = line.split('|');
    controls.push([name, kind]);
    if (!groups.has(groupCaption)) {
      const fieldset = form.appendChild(document.createElement('fieldset'));
      fieldset.appendChild(document.createElement('legend')).textContent = groupCaption.trim();
      groups.set(groupCaption, fieldset);
    }
    const label = groups.get(groupCaption).appendChild(document.createElement('label'));
    const input = document.createElement('input');
    input.name = name;
    if (kind === 'range') Object.assign(input, { type: 'range', min: 0, max: range });
    else if (kind === 'check') input.type = 'checkbox';
    else input.type = 'text';
    label.append(kind === 'check' ? input : (name + ' '), kind === 'check' ? ' ' + (caption || 'Custom') : input);
    if (kind === 'range') {
      // The position, and for the size its cell side in pixels, as the dialog's size label shows.
      const shown = label.appendChild(document.createElement('span'));
      const update = () => { shown.textContent = ' ' + (name === 'CellSize' ? SIZES[input.value] : input.value); };
      input.addEventListener('input', update);
      input.addEventListener('change', update);
      rangeLabels.push(update);
    }
  }
  const look = form.appendChild(document.createElement('fieldset'));
  look.appendChild(document.createElement('legend')).textContent = 'Look';
  look.innerHTML += '<label>FontColour <input type="color" name="FontColour"></label>' +
    '<label><input type="checkbox" name="TextA8"> Half-width katakana</label>' +
    '<label>Monitors <select name="Monitors"><option value="0">Every monitor</option>' +
    '<option value="1">Primary only</option></select></label>';
  form.addEventListener('change', () => { apply(readPanel()); });
}
const hex2 = (n) => n.toString(16).padStart(2, '0');
function showPanel(values) {
  const form = document.getElementById('controls');
  for (const element of form.elements) {
    if (!element.name || !(element.name in values)) continue;
    const value = values[element.name];
    if (element.type === 'checkbox') element.checked = value !== '0';
    else if (element.type === 'color') {
      const c = Number(value) >>> 0;
      element.value = '#' + hex2(c & 255) + hex2((c >> 8) & 255) + hex2((c >> 16) & 255);
    } else element.value = value;
  }
  for (const update of rangeLabels) update();
}
function readPanel() {
  const values = {};
  for (const element of document.getElementById('controls').elements) {
    if (!element.name) continue;
    if (element.type === 'checkbox') values[element.name] = element.checked ? '1' : '0';
    else if (element.type === 'color') values[element.name] = colourValue(element.value);
    else values[element.name] = element.value;
  }
  return values;
}
// The .reg file that gives these settings on Windows, written by the dialog's own writer.
function exportText(values) {
  const lines = Object.entries(values).map(([k, v]) => k + '=' + v).join('\n');
  return cString(withBytes(toCodePage(lines), (p, n) => wasm.panel_export(p, n)));
}
function showExport(values) {
  document.getElementById('reg').textContent = fromCodePage(exportText(values));
}
// Applies settings: the address keeps them (so the page can be shared), the rain starts anew.
function apply(values) {
  settings = values;
  const address = new URLSearchParams();
  for (const [key, value] of params) {
    if (!NAMES.concat(EXTRAS, ['FirstUse']).some((n) => n.toLowerCase() === key.toLowerCase())) address.set(key, value);
  }
  for (const name of NAMES.concat(EXTRAS)) if (values[name] !== defaults[name]) address.set(name, values[name]);
  history.replaceState(null, '', '?' + address.toString());
  fillStore(values);
  start();
  showPanel(parseLines(text(wasm.panel_read())));
  showExport(parseLines(text(wasm.panel_read())));
}
function importReg(bytes) {
  const lines = withBytes(bytes, (p, n) => text(wasm.panel_import(p, n)));
  if (lines === null) {
    message.textContent = 'Not imported: ' + text(wasm.message());
    return;
  }
  message.textContent = 'Imported.';
  apply(parseLines(lines));
}

async function main() {
  // A page opened from a file (as wallpaper programs open it) may not fetch its neighbours: the
  // Lively package carries the module inside a script as well.
  const source = window.DRELLOW_WASM
    ? Uint8Array.from(atob(window.DRELLOW_WASM), (c) => c.charCodeAt(0))
    : await (await fetch('drellow.wasm')).arrayBuffer();
  const { instance } = await WebAssembly.instantiate(source, {
    drellow: {
      text_coverage: textCoverage,
      has_glyphs: hasGlyphs,
      fatal: (pointer, length) => report(fromCodePage(bytesOf().slice(pointer, pointer + length))),
    },
    wasi_snapshot_preview1: systemCalls(),
  });
  wasm = instance.exports;
  wasm._initialize();
  defaults = parseLines(text(wasm.panel_defaults()));
  NAMES = Object.keys(defaults).filter((n) => !EXTRAS.includes(n));
  buildPanel();
  // What the address gives, raw: the engine's reader bounds it as it bounds the registry.
  const given = Object.assign({}, defaults);
  for (const name of NAMES.concat(EXTRAS, ['FirstUse'])) {
    const value = addressValue(name);
    if (value !== null) given[name] = value;
  }
  settings = given;
  fillStore(given);
  start();
  const shown = parseLines(text(wasm.panel_read()));
  showPanel(shown);
  showExport(shown);

  document.getElementById('export').addEventListener('click', () => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([exportText(readPanel())], { type: 'text/plain' }));
    link.download = 'drellow.reg';
    link.click();
  });
  document.getElementById('import').addEventListener('change', async (e) => {
    const file = e.target.files[0];
    if (file) importReg(new Uint8Array(await file.arrayBuffer()));
  });
  const importFrom = params.get('import');
  if (importFrom) {
    const from = new URL(importFrom, location.href);
    if (from.origin === location.origin) importReg(new Uint8Array(await (await fetch(from)).arrayBuffer()));
  }
  if (params.get('panel') === '1') panel.hidden = false;

  let resizing = 0;
  addEventListener('resize', () => {
    clearTimeout(resizing);
    resizing = setTimeout(() => { if (!params.get('screen')) start(); }, 200);
  });
  document.body.dataset.ready = '1';
  dispatchEvent(new Event('drellow-ready'));
  requestAnimationFrame(tick);
}

// Full screen on a click or a key, except in the panel; the settings button opens the panel.
function toggleFullScreen() {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  else document.documentElement.requestFullscreen().catch(() => {});
}
canvas.addEventListener('click', toggleFullScreen);
addEventListener('keydown', (e) => { if (panel.hidden && e.target === document.body) toggleFullScreen(); });
document.getElementById('settings').addEventListener('click', () => { panel.hidden = !panel.hidden; });
if (params.get('wallpaper') === '1') document.getElementById('settings').hidden = true;

main().catch((e) => { console.error(e); report(String(e)); });
