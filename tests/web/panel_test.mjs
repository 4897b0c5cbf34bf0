// The page as a person uses it, in headless Chromium driven through its DevTools protocol: the
// panel opened with a click, moved with the keyboard, a colour chosen from its list, a file
// imported, Escape, a tap on a phone; each time the rain, the address and the exported .reg follow,
// and the console stays empty.
//
//   node tests/web/panel_test.mjs BUILD_WEB DRELLOW_SIM
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import puppeteer from 'puppeteer-core';

const [BUILD, SIM] = process.argv.slice(2).map((a) => a && path.resolve(a));
if (!BUILD || !SIM) throw new Error('usage: panel_test.mjs BUILD_WEB DRELLOW_SIM');
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.ico': 'image/x-icon' };
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'drellow-panel-'));
const WAIT = { timeout: 30000 };
// Screenshots are kept under build/ for a person to look at.
const SHOTS = path.join(BUILD, '..', 'web-test');
let server, browser, base;

before(async () => {
  server = http.createServer((request, response) => {
    const file = path.join(BUILD, path.normalize(new URL(request.url, 'http://x').pathname));
    if (!file.startsWith(BUILD + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': TYPES[path.extname(file)] || 'application/octet-stream' });
    response.end(fs.readFileSync(file));
  });
  // Port 0: any free port, so that other runs of Chromium on the machine do not collide.
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${server.address().port}/index.html`;
  browser = await puppeteer.launch({
    executablePath: process.env.DRELLOW_CHROMIUM || '/usr/bin/chromium',
    args: ['--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run'],
  });
});

after(async () => {
  await browser?.close();
  server?.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

// A page with everything it says to the console, every failed request and every full-screen call.
async function openPage(query, viewport = { width: 1280, height: 800 }, on = browser) {
  const page = await on.newPage();
  const heard = [];
  page.on('console', (m) => heard.push(`console ${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => heard.push(`error: ${e.message}`));
  page.on('requestfailed', (r) => heard.push(`failed: ${r.url()}`));
  page.on('response', (r) => { if (r.status() >= 400) heard.push(`${r.status()}: ${r.url()}`); });
  await page.evaluateOnNewDocument(() => {
    window.fullScreenCalls = 0;
    const real = Element.prototype.requestFullscreen;
    Element.prototype.requestFullscreen = function (...args) {
      window.fullScreenCalls++;
      return real.apply(this, args);
    };
  });
  await page.setViewport(viewport);
  await page.goto(`${base}?${query}`);
  await page.waitForSelector('body[data-ready="1"]', WAIT);
  return { page, heard };
}

const address = (page) => page.evaluate(() => Object.fromEntries(new URLSearchParams(location.search)));
const engineSettings = (page) => page.$eval('#engine-settings', (e) => e.textContent);

// The panel's .reg read back by the project's own reader: its numbers, by name.
async function exportedSettings(page) {
  const file = path.join(scratch, 'exported.reg');
  fs.writeFileSync(file, await page.$eval('#reg', (e) => e.value), 'latin1');
  const out = execFileSync(SIM, ['--reg', file, '--settings'], { encoding: 'latin1' });
  // The numbers' line: the texts follow it as they are, line breaks and all.
  const numbers = out.split('\n')[0];
  return Object.fromEntries(numbers.split(/\s+/).filter((w) => w.includes('=')).map((w) => w.split('=')));
}

// The canvas's glyph pixels: how many are green, and how many amber.
const rainColours = (page) => page.evaluate(() => {
  // Read from a copy: the page's own canvas is not one made for reading back.
  const canvas = document.getElementById('rain');
  const copy = Object.assign(document.createElement('canvas'), { width: canvas.width, height: canvas.height });
  const context = copy.getContext('2d', { willReadFrequently: true });
  context.drawImage(canvas, 0, 0);
  const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
  let green = 0, amber = 0;
  for (let i = 0; i < data.length; i += 4) {
    const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
    if (g > 60 && g > r + 20 && g > b + 20) green++;
    if (r > 60 && r > g + 10 && g > b + 20) amber++;
  }
  return { green, amber };
});

// Tab until the control has the focus; the ids visited on the way.
async function tabTo(page, id, limit = 40) {
  const visited = [];
  for (let i = 0; i < limit; i++) {
    await page.keyboard.press('Tab');
    const at = await page.evaluate(() => document.activeElement.id);
    visited.push(at);
    if (at === id) return visited;
  }
  throw new Error(`Tab never reached ${id}: ${visited.join(' ')}`);
}

test('the panel is the dialog: its boxes, captions, words, labels and tab order', async () => {
  const { page, heard } = await openPage('seed=1&TextA7=1');
  await page.click('#settings');
  assert.equal(await page.$eval('#panel', (p) => !p.hidden && p === document.activeElement), true,
    'a click on Settings opens the panel and gives it the focus');
  const legends = await page.$$eval('#panel legend', (all) => all.map((l) => l.textContent));
  assert.deepEqual(legends, ['Speed', 'Display Text', 'Custom Characters', 'Text Effect', 'Look']);
  fs.mkdirSync(SHOTS, { recursive: true });
  await page.screenshot({ path: path.join(SHOTS, 'panel.png') });
  assert.equal(await page.$eval('input[name=Shocks]', (e) => e.closest('fieldset').firstChild.textContent),
    'Text Effect', 'Shocks is in the one Text Effect box');

  // What a person reads in the panel: the dialog's words, never the registry's names, and
  // nothing of the settings that do nothing in a page.
  const shown = await page.$eval('#controls', (f) => f.innerText);
  for (const name of ['FontName', 'CellSize', 'CustomText', 'CustomOften', 'CustomSubtle', 'FontColour',
    'Monitors', 'Rain on', 'Every monitor', 'Processor-Idle', 'Flash Tracers']) {
    assert.ok(!shown.includes(name), `the panel shows "${name}"`);
  }
  for (const words of ['Font', 'Size', 'Empty', 'Full', 'None', 'Many', 'Never', 'Always', 'Subtle',
    'Obvious', 'Low', 'Fastest', 'Half-width katakana', 'Colour', 'Other colour...', 'Show the time']) {
    assert.ok(shown.includes(words), `the panel lacks "${words}"`);
  }
  assert.equal(await page.$eval('#TrackBarSize-value', (e) => e.textContent), '24', 'the size label in pixels');
  assert.deepEqual(await page.$$eval('#ComboBoxColour option', (o) => o.map((x) => x.text)),
    ['Green', 'Amber', 'Blue', 'Red', 'White', 'Other']);

  // What a screen reader hears: every control has a name, and the bars say their words.
  const names = {};
  for (const control of await page.$$('#controls input, #controls select')) {
    const node = await page.accessibility.snapshot({ root: control, interestingOnly: false });
    const id = await control.evaluate((e) => e.id);
    assert.ok(node?.name?.trim(), `${id} has no name for a screen reader`);
    assert.doesNotMatch(node.name, /^\s|\s$|\s\s/, `${id}'s name is padded: "${node.name}"`);
    names[node.name] = id;
  }
  const spoken = Object.fromEntries(await page.$$eval('input[type=range]',
    (bars) => bars.map((b) => [b.name, b.getAttribute('aria-valuetext')])));
  assert.equal(spoken.Speed, 'Medium');
  assert.equal(spoken.CellSize, '24 pixels');
  assert.equal(spoken.CustomSubtle, '9 of 9, Obvious');
  for (const name of ['Density', 'Size', 'Font', 'Colour', 'Bold', 'Half-width katakana', 'Show the time']) {
    assert.ok(name in names, `no control named "${name}": ${Object.keys(names).join(', ')}`);
  }

  // The panel leaves no gap where the dialog has a control the page does not show (Flash Tracers,
  // the colour swatch, the katakana note, the monitors): no band of a box is emptier than the
  // dialog's own spacing between its rows.
  const gaps = await page.evaluate(() => {
    const unit = Number(getComputedStyle(document.getElementById('panel')).getPropertyValue('--u'));
    const found = [];
    for (const box of document.querySelectorAll('#controls fieldset')) {
      const rows = [...box.children].filter((c) => c.classList.contains('at') && c.checkVisibility())
        .map((c) => c.getBoundingClientRect()).sort((a, b) => a.top - b.top);
      let bottom = rows[0].bottom;
      for (const row of rows.slice(1)) {
        if (row.top - bottom > 10 * unit) found.push(`${box.id}: ${Math.round(row.top - bottom)} px above a row`);
        bottom = Math.max(bottom, row.bottom);
      }
      const end = box.getBoundingClientRect().bottom - bottom;
      if (end > 10 * unit) found.push(`${box.id}: ${Math.round(end)} px at its foot`);
    }
    return found;
  });
  assert.deepEqual(gaps, []);
  // One control imports a .reg file: no file input of the browser's beside it.
  assert.deepEqual(await page.$$eval('#files *', (all) => all.filter((e) => e.checkVisibility())
    .map((e) => `${e.localName} ${e.textContent}`)), ['button Export .reg', 'button Import .reg']);

  // Tab walks the dialog's tab order: box by box, each box's controls in the dialog's order.
  const order = await tabTo(page, 'export');
  assert.deepEqual(order, ['TrackBarPriority', 'CheckBoxMirror', 'ComboBoxFonts', 'TrackBarSize',
    'CheckBoxBold', 'CheckBoxA1', 'CheckBoxA2', 'CheckBoxA7', 'CheckBoxA3', 'CheckBoxA5', 'CheckBoxA6',
    'CheckBoxA4', 'TrackBarOften', 'TextCustom', 'TrackBarSubtle', 'TrackBarTracers',
    'TrackBarErasers', 'TrackBarDensity', 'TrackBarScroll', 'TrackBarShocks', 'ComboBoxColour',
    'butColour', 'CheckBoxA8', 'TrackBarGlow', 'CheckBoxClock', 'export']);
  // The focus can be seen.
  const outline = await page.$eval('#export', (e) => getComputedStyle(e).outlineStyle);
  assert.notEqual(outline, 'none', 'the focused control shows an outline');
  assert.deepEqual(heard, []);
  await page.close();
});

test('a person changes the settings: the rain, the address and the .reg follow', async () => {
  // trace= runs that many frames at once on every start, so the canvas holds rain at once.
  // Settings the panel does not show, given by the address, stay in what it exports.
  const { page, heard } = await openPage('seed=7&trace=80&Idle=0&Monitors=1');
  await page.click('#settings');

  // Density: Tab to it, three steps right.
  await tabTo(page, 'TrackBarDensity');
  for (let i = 0; i < 3; i++) await page.keyboard.press('ArrowRight');
  await page.waitForFunction(() => /\bDensity=7\b/.test(location.search), WAIT);
  assert.match(await engineSettings(page), /\bDensity=7\b/);
  const exported = await exportedSettings(page);
  assert.deepEqual([exported.Density, exported.Idle, exported.Monitors], ['7', '0', '1']);
  assert.equal(await page.$eval('#TrackBarDensity', (e) => e.getAttribute('aria-valuetext')), '7 of 9');
  const green = await rainColours(page);
  assert.ok(green.green > 500 && green.amber === 0, `green rain: ${JSON.stringify(green)}`);

  // Amber: the next entry of the colour list, chosen with the keyboard.
  await tabTo(page, 'ComboBoxColour');
  await page.keyboard.press('ArrowDown');
  await page.waitForFunction(() => new URLSearchParams(location.search).get('FontColour') === '#FFBF00', WAIT);
  assert.equal(await page.$eval('#ComboBoxColour', (e) => e.selectedOptions[0].text), 'Amber');
  assert.equal((await exportedSettings(page)).FontColour, String(0xBFFF));
  const amber = await rainColours(page);
  assert.ok(amber.amber > 500 && amber.green === 0, `amber rain, no green: ${JSON.stringify(amber)}`);

  // Katakana: Space ticks the box.
  await tabTo(page, 'CheckBoxA8');
  await page.keyboard.press('Space');
  await page.waitForFunction(() => new URLSearchParams(location.search).get('TextA8') === '1', WAIT);
  assert.match(await engineSettings(page), /\bTextA8=1\b/);
  assert.equal((await exportedSettings(page)).TextA8, '1');
  assert.ok((await rainColours(page)).amber > 500, 'still raining');
  assert.equal(Number((await address(page)).Density), 7, 'the earlier change stays');
  // The address holds what differs from the defaults and nothing else, settings the panel does not
  // show among them.
  assert.deepEqual(await address(page),
    { seed: '7', trace: '80', Idle: '0', Monitors: '1', Density: '7', FontColour: '#FFBF00', TextA8: '1' });

  // Glow: its bar, two steps right to Strong.
  await tabTo(page, 'TrackBarGlow');
  for (let i = 0; i < 2; i++) await page.keyboard.press('ArrowRight');
  await page.waitForFunction(() => new URLSearchParams(location.search).get('Glow') === '2', WAIT);
  assert.match(await engineSettings(page), /\bGlow=2\b/);
  assert.equal((await exportedSettings(page)).Glow, '2');
  assert.equal(await page.$eval('#TrackBarGlow', (e) => e.getAttribute('aria-valuetext')), 'Strong');
  assert.ok((await rainColours(page)).amber > 500, 'still raining, in amber');

  // Show the time: the next box, ticked with Space.
  await tabTo(page, 'CheckBoxClock');
  await page.keyboard.press('Space');
  await page.waitForFunction(() => new URLSearchParams(location.search).get('Clock') === '1', WAIT);
  assert.match(await engineSettings(page), /\bClock=1\b/);
  assert.equal((await exportedSettings(page)).Clock, '1');

  // The custom characters' box wakes with its check box.
  assert.equal(await page.$eval('#GroupBoxCustom', (e) => e.disabled), true);
  await page.focus('#CheckBoxA7');
  await page.keyboard.press('Space');
  await page.waitForFunction(() => !document.getElementById('GroupBoxCustom').disabled, WAIT);
  assert.equal((await exportedSettings(page)).TextA7, '1');

  // A .reg file through the import button and the browser's file chooser: the panel shows what it
  // holds.
  const file = path.join(scratch, 'import.reg');
  const stored = { Speed: 3, Tracers: 2, Erasers: 2, Density: 2, Scrolling: 2, Shocks: 2, CustomSubtle: 9,
    CustomOften: 3, CellSize: 1, CustomText: 'ZENTHA', FontName: 'Courier New', FontBold: 1, FontMirror: 1,
    FontFlash: 1, TextA1: 1, TextA2: 1, TextA3: 0, TextA4: 0, TextA5: 0, TextA6: 0, TextA7: 0, Idle: 1,
    FontColour: 0xFF };
  fs.writeFileSync(file, ['REGEDIT4', '', '[HKEY_CURRENT_USER\\Software\\Drellow107]', '"FirstUse"=dword:00000000',
    ...Object.entries(stored).map(([name, value]) => (typeof value === 'string' ? `"${name}"="${value}"`
      : `"${name}"=dword:${value.toString(16).padStart(8, '0')}`)), ''].join('\r\n'));
  const [chooser] = await Promise.all([page.waitForFileChooser(WAIT), page.click('#import-button')]);
  await chooser.accept([file]);
  await page.waitForFunction(() => document.getElementById('message').textContent === 'Imported.', WAIT);
  assert.equal(await page.$eval('#TrackBarDensity', (e) => e.value), '2');
  assert.equal(await page.$eval('#TrackBarPriority', (e) => e.getAttribute('aria-valuetext')), 'Fastest');
  assert.equal(await page.$eval('#TrackBarSize-value', (e) => e.textContent), '12');
  assert.equal(await page.$eval('#ComboBoxColour', (e) => e.selectedOptions[0].text), 'Red');
  assert.equal((await address(page)).Density, '2');

  // Escape closes the panel and gives the focus back to its button; a click shows full screen.
  await page.keyboard.press('Escape');
  assert.equal(await page.$eval('#panel', (p) => p.hidden), true);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'settings');
  await page.mouse.click(300, 300);
  assert.equal(await page.evaluate(() => window.fullScreenCalls), 1);
  assert.deepEqual(heard, []);
  await page.close();
});

test('a colour in the address as #RRGGBB or as the registry\'s decimal 0x00BBGGRR', async () => {
  for (const given of ['%23FFBF00', '%23ffbf00', String(0xBFFF)]) {
    const { page, heard } = await openPage(`seed=5&trace=60&FontColour=${given}`);
    assert.equal(await page.$eval('#ComboBoxColour', (e) => e.selectedOptions[0].text), 'Amber', given);
    const amber = await rainColours(page);
    assert.ok(amber.amber > 500 && amber.green === 0, `${given}: amber rain, ${JSON.stringify(amber)}`);
    assert.deepEqual(heard, []);
    await page.close();
  }
});

test('a text with line breaks stays one text when a person changes another setting', async () => {
  // The text would read as "Speed=0" and "CellSize=7" lines if its line breaks were taken as ends.
  const text = 'AB\nSpeed=0\nCellSize=7';
  const { page, heard } = await openPage(
    `seed=3&trace=20&Speed=3&TextA7=1&CustomText=${encodeURIComponent(text)}`);
  await page.click('#settings');
  await tabTo(page, 'TrackBarDensity');
  await page.keyboard.press('ArrowRight');
  await page.waitForFunction(() => /\bDensity=5\b/.test(location.search), WAIT);
  const given = await address(page);
  assert.deepEqual([given.Speed, given.CellSize, given.CustomText], ['3', undefined, text]);
  assert.match(await engineSettings(page), /\bFrameDelay=0 .*\bCellSize=24\b/);
  const exported = await exportedSettings(page);
  assert.deepEqual([exported.FrameDelay, exported.CellSize, exported.Density], ['0', '24', '5']);
  assert.match(await page.$eval('#reg', (e) => e.value), /^"CustomText"=hex\(1\):41,00,42,00,0a,00,/m);
  assert.deepEqual(heard, []);
  await page.close();
});

test('opened from a file, the page says how to serve it', async () => {
  const page = await browser.newPage();
  const heard = [];
  page.on('pageerror', (e) => heard.push(`error: ${e.message}`));
  page.on('requestfailed', (r) => heard.push(`failed: ${r.url()}`));
  await page.goto(`file://${BUILD}/index.html`);
  await page.waitForSelector('body[data-ready]', WAIT);
  const said = await page.$eval('#errors', (e) => e.checkVisibility() && e.textContent);
  assert.match(said || '', /web server/);
  assert.match(said, /python3 -m http\.server/);
  assert.doesNotMatch(said, /Failed to fetch/);
  assert.deepEqual(heard, []);
  await page.close();
});

test('an address value that cannot be read is named in the panel, opened by keyboard', async () => {
  const { page, heard } = await openPage('Speed=abc&Density=9&trace=60&seed=2');
  // By keyboard alone: Tab reaches the settings button, Enter opens the panel.
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'settings');
  await page.keyboard.press('Enter');
  assert.equal(await page.evaluate(() => window.fullScreenCalls), 0, 'no full screen on the way');
  const said = await page.$eval('#message', (e) => e.checkVisibility() && e.textContent);
  assert.match(said, /^Ignored: Speed=abc\b/);
  assert.equal(await page.$eval('#TrackBarDensity', (e) => e.value), '9', 'the others are read');
  assert.equal(await page.$eval('#TrackBarPriority', (e) => e.value), '1', 'Speed keeps its default');
  assert.ok((await rainColours(page)).green > 500, 'it rains');
  assert.deepEqual(heard, []);
  await page.close();
});

test('on a phone the panel fits the screen and a tap shows the rain full screen', async () => {
  const { page, heard } = await openPage('seed=3&trace=40',
    { width: 360, height: 740, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await page.tap('#settings');
  const fit = await page.evaluate(() => {
    const panel = document.getElementById('panel');
    const box = panel.getBoundingClientRect();
    return { left: box.left, right: box.right, panelScroll: panel.scrollWidth - panel.clientWidth,
      pageScroll: document.documentElement.scrollWidth - innerWidth, hidden: panel.hidden };
  });
  assert.deepEqual(fit, { left: fit.left, right: fit.right, panelScroll: 0, pageScroll: 0, hidden: false });
  assert.ok(fit.left >= 0 && fit.right <= 360, `the panel within the screen: ${JSON.stringify(fit)}`);
  await page.screenshot({ path: path.join(SHOTS, 'panel-phone.png') });
  await page.tap('#CheckBoxA3');
  await page.waitForFunction(() => new URLSearchParams(location.search).get('TextA3') === '1', WAIT);
  // The settings button closes the panel again; then a tap on the rain shows it full screen.
  await page.tap('#settings');
  assert.equal(await page.$eval('#panel', (p) => p.hidden), true);
  await page.touchscreen.tap(40, 400);
  assert.equal(await page.evaluate(() => window.fullScreenCalls), 1);
  assert.deepEqual(heard, []);
  await page.close();
});

test('the Look box says so when the browser has no font with half-width katakana', async () => {
  // A browser that sees only the Liberation fonts, which have no katakana.
  const fonts = path.join(scratch, 'fonts.conf');
  fs.writeFileSync(fonts, `<?xml version="1.0"?>
<fontconfig><dir>/usr/share/fonts/truetype/liberation</dir><cachedir>${scratch}/cache</cachedir></fontconfig>`);
  const latinOnly = await puppeteer.launch({
    executablePath: process.env.DRELLOW_CHROMIUM || '/usr/bin/chromium',
    args: ['--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run'],
    env: { ...process.env, FONTCONFIG_FILE: fonts },
  });
  try {
    const { page, heard } = await openPage('seed=1', undefined, latinOnly);
    await page.click('#settings');
    const note = await page.$eval('#katakana-note', (e) => e.checkVisibility() && e.textContent);
    assert.match(note || '', /half-width katakana/, 'the note shows');
    assert.deepEqual(heard, []);
  } finally {
    await latinOnly.close();
  }
  // With the fonts the machine has (a Japanese one among them when the project's packages are
  // installed) it does not.
  const japanese = execFileSync('fc-list', [':charset=ff71', 'family'], { encoding: 'utf8' }).trim();
  if (japanese) {
    const { page } = await openPage('seed=1');
    assert.equal(await page.$eval('#katakana-note', (e) => e.hidden), true, `fonts with katakana: ${japanese}`);
    await page.close();
  }
});
