// Drellow in a page: the screen saver's engine compiled to WebAssembly, on a canvas. Settings come
// from the address (?Density=7&CellSize=2), named as the registry values, and from the panel.
'use strict';

const params = new URLSearchParams(location.search);
const canvas = document.getElementById('rain');
const context = canvas.getContext('2d', { alpha: false });
const errors = document.getElementById('errors');
const message = document.getElementById('message');

// What went wrong, in the page's error box and in the console.
function report(text) {
  console.error(text);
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
let NAMES = [], defaults = {}, shownDefaults = {};
const EXTRAS = ['FontColour', 'TextA8', 'Monitors', 'Glow', 'Clock'];
// The module and the script pass settings as "Name=value" lines, a value's backslashes and control
// characters escaped ("\\", "\x0a"): a text holding a line break stays one value.
const escapeValue = (value) => String(value).replace(/[\\\u0000-\u001f\u007f]/g,
  (c) => (c === '\\' ? '\\\\' : '\\x' + c.charCodeAt(0).toString(16).padStart(2, '0')));
const unescapeValue = (value) => value.replace(/\\(\\|x[0-9a-fA-F]{2})/g,
  (_, e) => (e === '\\' ? '\\' : String.fromCharCode(parseInt(e.slice(1), 16))));
function parseLines(lines) {
  const values = {};
  for (const line of (lines || '').split('\n')) {
    const at = line.indexOf('=');
    if (at > 0) values[line.slice(0, at)] = unescapeValue(line.slice(at + 1));
  }
  return values;
}
// Registry names ignore case, and so does the address; a name given twice takes its last value.
function readable(name, value) {
  return withBytes(toCodePage(name), (n, nl) =>
    withBytes(toCodePage(value), (v, vl) => wasm.address_readable(n, nl, v, vl))) === 1;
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

// The time the clock shows: the local time, or the address's time=HH:MM; the hours 1..12 when
// the browser's locale writes them so (hour12=1 or 0 in the address decides instead).
const twelveHour = (() => {
  const asked = params.get('hour12');
  if (asked === '1' || asked === '0') return asked === '1';
  const options = new Intl.DateTimeFormat([], { hour: 'numeric' }).resolvedOptions();
  return options.hourCycle ? options.hourCycle === 'h11' || options.hourCycle === 'h12' : !!options.hour12;
})();
const fixedTime = /^([01]?\d|2[0-3]):([0-5]\d)$/.exec(params.get('time') || '');
function setTime() {
  const now = new Date();
  const [hour, minute] = fixedTime ? [+fixedTime[1], +fixedTime[2]] : [now.getHours(), now.getMinutes()];
  wasm.set_time(hour, minute, twelveHour ? 1 : 0);
}

// The rain: engines over a pixel buffer the size of the canvas in device pixels.
let delay = 30, last = 0, frameNumber = 0, image = null;
// A canvas every browser can make, and a pixel buffer the module can hold: the window's size in
// device pixels, and a size given by the address, are bounded alike.
const MAX_SIDE = 8192, MAX_TRACED = 10000;
let screenRefused = false, traceCapped = false;
function screenSize() {
  const given = params.get('screen');
  const fixed = /^(\d{1,5})x(\d{1,5})$/.exec(given || '');
  if (fixed && +fixed[1] <= MAX_SIDE && +fixed[2] <= MAX_SIDE) {
    return [Math.max(1, +fixed[1]), Math.max(1, +fixed[2]), 96];
  }
  if (given && !screenRefused) {
    screenRefused = true;
    report(`screen=${given} is not a size the page can draw (at most ${MAX_SIDE}x${MAX_SIDE}): ` +
      'the rain takes the window\'s size');
  }
  const ratio = window.devicePixelRatio || 1;
  const cap = (n) => Math.min(MAX_SIDE, Math.max(1, Math.round(n * ratio)));
  return [cap(innerWidth), cap(innerHeight), Math.round(96 * ratio)];
}
// The frames run at once on start for a test's trace, bounded so a page never stalls on them: a
// screen of 1024 x 768 traces up to 10000, a larger one as many fewer as it has more pixels.
function tracedFrames(width, height) {
  const asked = Math.floor(Number(params.get('trace')) || 0);
  const most = Math.max(1, Math.min(MAX_TRACED, Math.floor(MAX_TRACED * 1024 * 768 / (width * height))));
  if (asked > most && !traceCapped) {
    traceCapped = true;
    report(`trace=${params.get('trace')} is more than the ${most} frames the page traces at ` +
      `${width}x${height}: it traces ${most}`);
  }
  return Math.max(0, Math.min(most, asked));
}
function start() {
  const [width, height, ppi] = screenSize();
  canvas.width = width;
  canvas.height = height;
  const seedParam = params.get('seed');
  const now = new Date();
  const seed = /^\d{1,10}$/.test(seedParam || '') ? Number(seedParam) % 4294967296
    : ((now.getUTCHours() * 60 + now.getUTCMinutes()) * 60 + now.getUTCSeconds()) * 1000 + now.getUTCMilliseconds();
  const traced = tracedFrames(width, height);
  const tiles = wasm.start(width, height, ppi, params.get('preview') === '1' ? 1 : 0, seed, traced > 0 ? 1 : 0);
  document.body.dataset.tiles = tiles;
  document.body.dataset.canvas = width + 'x' + height + '@' + ppi;
  document.body.dataset.window = innerWidth + 'x' + innerHeight;
  delay = wasm.frame_delay();
  image = null;
  frameNumber = 0;
  setTime();
  for (; frameNumber < traced; ) wasm.frame(++frameNumber);
  if (traced > 0) document.getElementById('trace-hash').textContent = text(wasm.trace_hash());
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
  setTime();
  wasm.frame(++frameNumber);
  show();
  document.body.dataset.frames = frameNumber;
}

// The panel is the configuration dialog in a page: its boxes, captions, words and tab order come
// from the dialog's form description, each control at the dialog's own place.
const panel = document.getElementById('panel');
const form = document.getElementById('controls');
const settingsButton = document.getElementById('settings');
const hex2 = (n) => n.toString(16).padStart(2, '0');
const colourHex = (c) => '#' + hex2(c & 255) + hex2((c >> 8) & 255) + hex2((c >> 16) & 255);
const refreshes = [];
function placed(element, row) {
  element.classList.add('at');
  element.style.cssText = `--l:${row.left};--t:${row.top};--w:${row.width};--h:${row.height}`;
  if (row.flags & 1) element.classList.add('right');
  if (row.flags & 2) element.classList.add('wrap');
  return element;
}
function buildPanel() {
  const [title, ...lines] = text(wasm.panel_form()).trim().split('\n');
  document.getElementById('panel-title').textContent = title;
  const boxes = new Map([['', form]]);
  const words = new Map();
  const add = (row, element) => boxes.get(row.parent).appendChild(row.parent ? placed(element, row) : element);
  const make = (tag, props) => Object.assign(document.createElement(tag), props);
  for (const line of lines) {
    const [kind, name, parent, left, top, width, height, caption, store, range, about, flags] = line.split('|');
    const row = { name, parent, left: +left, top: +top, width: +width, height: +height, flags: +flags };
    const bound = (element) => Object.assign(element, { id: name, name: store });
    if (kind === 'box') {
      const box = add(row, make('fieldset', { id: name }));
      box.style.setProperty('--w', width);
      box.style.setProperty('--h', height);
      // The dialog pads its captions with spaces; the legend's own padding does that here, so a
      // screen reader hears the words alone.
      box.appendChild(make('legend', { id: name + '-legend', textContent: caption.trim() }));
      boxes.set(name, box);
    } else if (kind === 'range') {
      add(row, bound(make('input', { type: 'range', min: 0, max: range, step: 1 })));
      if (about) words.set(name, { sizes: about.split(';'), ids: [], texts: [] });
    } else if (kind === 'check') {
      const input = bound(make('input', { type: 'checkbox' }));
      if (caption) {
        const label = add(row, make('label', { htmlFor: name }));
        label.append(input, caption);
      } else {
        // It sits on the box whose caption it switches on.
        add(row, make('span')).append(input);
        input.setAttribute('aria-labelledby', about + '-legend');
      }
    } else if (kind === 'text' || kind === 'font') {
      const input = add(row, bound(make('input', { type: 'text', spellcheck: false, autocomplete: 'off' })));
      if (kind === 'text') input.setAttribute('aria-labelledby', parent + '-legend');
    } else if (kind === 'colour') {
      const list = add(row, make('select', { id: name }));
      for (const named of about.split(';')) {
        const [colourName, value] = named.split('=');
        list.add(new Option(colourName, value));
      }
      list.add(new Option('Other', 'other'));
    } else if (kind === 'picker') {
      // The dialog's button opens the system's colour picker; here the picker is the button.
      const label = add(row, make('label', { htmlFor: name, className: 'button' }));
      label.append(caption, make('input', { type: 'color', id: name }));
    } else if (kind === 'label') {
      const [role, target] = about.split(':');
      if (role === 'caption') add(row, make('label', { htmlFor: target, textContent: caption }));
      else if (role === 'value') add(row, make('output', { id: target + '-value', htmlFor: target }));
      else if (role === 'note') {
        add(row, make('span', { id: 'katakana-note', textContent: caption, hidden: drawsKatakana() }));
      } else {
        const span = add(row, make('span', { id: name, textContent: caption }));
        if (role === 'word') {
          if (!words.has(target)) words.set(target, { ids: [], texts: [] });
          words.get(target).ids.push(name);
          words.get(target).texts.push(caption);
        }
      }
    }
  }
  // The note on katakana only appears when no font has them; while it does not, the rows below
  // it take its place, as rows below what a page leaves out do.
  const note = document.getElementById('katakana-note');
  if (note && note.hidden) {
    const at = (c) => Number(c.style.getPropertyValue('--t'));
    const below = [...note.parentElement.children]
      .filter((c) => c.classList.contains('at') && !c.hidden && at(c) >= at(note));
    const rise = below.length ? Math.min(...below.map(at)) - at(note) : 0;
    for (const c of below) c.style.setProperty('--t', at(c) - rise);
  }
  // A box ends below what it shows.
  for (const box of form.querySelectorAll('fieldset')) {
    const bottoms = [...box.children].filter((c) => c.classList.contains('at') && !c.hidden)
      .map((c) => Number(c.style.getPropertyValue('--t')) + Number(c.style.getPropertyValue('--h')));
    const height = Number(box.style.getPropertyValue('--h'));
    if (bottoms.length) box.style.setProperty('--h', Math.min(height, Math.max(...bottoms) + 8));
  }
  // A track bar without a caption of its own is named by its box and the words at its ends; its
  // value is read out as the words under it say it, or as the size label shows it.
  for (const bar of form.querySelectorAll('input[type=range]')) {
    const { sizes, ids = [], texts = [] } = words.get(bar.id) || {};
    if (!form.querySelector(`label[for="${bar.id}"]`)) {
      const names = [bar.closest('fieldset').id + '-legend'];
      if (texts.length === 2) names.push(...ids);
      bar.setAttribute('aria-labelledby', names.join(' '));
    }
    const shown = document.getElementById(bar.id + '-value');
    const refresh = () => {
      const at = Number(bar.value), max = Number(bar.max);
      let spoken = `${at} of ${max}`;
      if (sizes) spoken = `${sizes[at]} pixels`;
      else if (texts.length === max + 1) spoken = texts[at];
      else if (texts.length === 2 && (at === 0 || at === max)) spoken = `${at} of ${max}, ${texts[at ? 1 : 0]}`;
      bar.setAttribute('aria-valuetext', spoken);
      if (shown && sizes) shown.textContent = sizes[at];
    };
    bar.addEventListener('input', refresh);
    refreshes.push(refresh);
  }
  const colours = form.querySelector('select');
  const picker = form.querySelector('input[type=color]');
  if (picker) picker.name = 'FontColour';
  colours?.addEventListener('change', (e) => {
    e.stopPropagation();
    if (colours.value === 'other') { try { picker.showPicker(); } catch { picker.click(); } return; }
    picker.value = colourHex(Number(colours.value));
    apply(readPanel());
  });
  // The custom characters' controls work only while their check box is on; a click on their box
  // turns it on.
  const custom = form.querySelector('input[name=TextA7]');
  const customBox = custom && document.getElementById(custom.getAttribute('aria-labelledby').replace(/-legend$/, ''));
  if (customBox) {
    refreshes.push(() => { customBox.disabled = !custom.checked; });
    customBox.addEventListener('click', () => {
      if (custom.checked) return;
      custom.checked = true;
      apply(readPanel());
    });
  }
  form.addEventListener('change', () => { apply(readPanel()); });
}
// Whether the browser has a font that draws the half-width katakana: two of them that come out
// alike are both the missing-glyph box.
function drawsKatakana() {
  const drawn = (ch) => {
    const c = document.createElement('canvas');
    c.width = c.height = 32;
    const g = c.getContext('2d', { willReadFrequently: true });
    g.font = '24px monospace';
    g.fillStyle = '#fff';
    g.fillText(ch, 2, 26);
    return g.getImageData(0, 0, 32, 32).data.join();
  };
  return drawn('\uFF71') !== drawn('\uFF76');
}
function showPanel(values) {
  for (const element of form.elements) {
    if (!element.name || !(element.name in values)) continue;
    const value = values[element.name];
    if (element.type === 'checkbox') element.checked = value !== '0';
    else if (element.type === 'color') element.value = colourHex(Number(value) >>> 0);
    else element.value = value;
  }
  const colours = form.querySelector('select');
  if (colours && 'FontColour' in values) {
    const named = [...colours.options].find((o) => o.value === String(Number(values.FontColour) >>> 0));
    colours.value = named ? named.value : 'other';
  }
  for (const refresh of refreshes) refresh();
}
// The panel's values over the settings it does not show.
function readPanel() {
  const values = Object.assign({}, settings);
  for (const element of form.elements) {
    if (!element.name) continue;
    if (element.type === 'checkbox') values[element.name] = element.checked ? '1' : '0';
    else if (element.type === 'color') values[element.name] = colourValue(element.value);
    // A text field drops line breaks: a text that has them, left as it was, keeps them.
    else if (element.value !== String(settings[element.name] ?? '').replace(/[\r\n]/g, '')) {
      values[element.name] = element.value;
    }
  }
  return values;
}
// The .reg file that gives these settings on Windows, written by the dialog's own writer.
function exportText(values) {
  const lines = Object.entries(values).map(([k, v]) => k + '=' + escapeValue(v)).join('\n');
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
  // Only what differs from the defaults, so a shared address says what was chosen; the colour as
  // #RRGGBB, the form people write (the decimal 0x00BBGGRR of the registry is still read).
  for (const name of NAMES.concat(EXTRAS)) {
    if (!(name in values)) continue;
    if (name === 'FontColour') {
      const colour = Number(colourValue(values[name])) >>> 0;
      if (colour !== Number(colourValue(defaults[name])) >>> 0) address.set(name, colourHex(colour).toUpperCase());
    } else if (values[name] !== defaults[name] && values[name] !== shownDefaults[name]) {
      address.set(name, values[name]);
    }
  }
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
  // wallpaper packages carry the module inside a script instead. This folder has it beside the
  // page, which a browser fetches only from a web server.
  if (!window.DRELLOW_WASM && location.protocol === 'file:') {
    report('This page loads its engine, drellow.wasm, from beside it, which browsers allow only ' +
      'from a web server. Serve this folder, for example with\n  python3 -m http.server ' +
      '--directory FOLDER 8000\nand open http://127.0.0.1:8000/ (from a checkout: bash scripts/web --open).');
    document.body.dataset.ready = 'no-server';
    return;
  }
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
  // The defaults as the panel shows them (an empty custom text shows as the text it stands for).
  fillStore(defaults);
  shownDefaults = parseLines(text(wasm.panel_read()));
  buildPanel();
  // What the address gives, raw: the engine's reader bounds it as it bounds the registry. A value
  // a number setting cannot read as a number is left at its default and named in the panel.
  const given = Object.assign({}, defaults);
  const ignored = [];
  for (const name of NAMES.concat(EXTRAS, ['FirstUse'])) {
    for (const [key, raw] of params) {
      if (key.toLowerCase() !== name.toLowerCase()) continue;
      const value = name === 'FontColour' ? colourValue(raw) : raw;
      if (readable(name, value)) given[name] = value;
      else ignored.push(`${key}=${raw}`);
    }
  }
  if (ignored.length) message.textContent = `Ignored: ${ignored.join(', ')} (not a number).`;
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
  // One control for importing: the button opens the browser's file chooser, whose own input stays
  // out of sight.
  const importInput = document.getElementById('import');
  document.getElementById('import-button').addEventListener('click', () => importInput.click());
  importInput.addEventListener('change', async () => {
    const file = importInput.files[0];
    // Cleared, so choosing the same file again imports it again.
    importInput.value = '';
    if (file) importReg(new Uint8Array(await file.arrayBuffer()));
  });
  const importFrom = params.get('import');
  if (importFrom) {
    const from = new URL(importFrom, location.href);
    if (from.origin === location.origin) importReg(new Uint8Array(await (await fetch(from)).arrayBuffer()));
  }
  if (params.get('panel') === '1') openPanel(true, false);

  let resizing = 0;
  addEventListener('resize', () => {
    clearTimeout(resizing);
    resizing = setTimeout(() => { if (!params.get('screen')) start(); }, 200);
  });
  document.body.dataset.ready = '1';
  dispatchEvent(new Event('drellow-ready'));
  requestAnimationFrame(tick);
}

// Full screen on a click, a tap or a key outside the panel; the settings button opens the panel,
// which Escape closes, giving the focus back to the button.
function toggleFullScreen() {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  else document.documentElement.requestFullscreen().catch(() => {});
}
function openPanel(open, focus = true) {
  panel.hidden = !open;
  settingsButton.setAttribute('aria-expanded', String(open));
  if (focus) (open ? panel : settingsButton).focus();
}
canvas.addEventListener('click', () => {
  if (!panel.hidden) openPanel(false, false);
  toggleFullScreen();
});
addEventListener('keydown', (e) => {
  if (e.key === 'Escape' && !panel.hidden) {
    openPanel(false);
    e.preventDefault();
  } else if (panel.hidden && e.target === document.body && !e.ctrlKey && !e.altKey && !e.metaKey &&
    !['Tab', 'Shift', 'Control', 'Alt', 'Meta', 'Escape'].includes(e.key)) {
    // Tab is left to move the focus to the settings button.
    toggleFullScreen();
  }
});
settingsButton.addEventListener('click', () => openPanel(panel.hidden));
if (params.get('wallpaper') === '1') document.getElementById('settings').hidden = true;

main().catch((e) => report('Drellow did not start: ' + String(e)));
