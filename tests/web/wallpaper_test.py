#!/usr/bin/env python3
"""The wallpaper packages that `scripts/web --lively --wallpaper-engine` writes under BUILD.

  wallpaper_test.py BUILD

Each package holds the page, a thumbnail or preview made from it and the settings as the
program's properties, in the dialog's order and words; Lively's properties pass Lively's published
schema (lively/livelyPropertiesSchema.json); each page, opened from its file as the programs open
it, changes its rain when its listener is called as the program calls it, and says nothing in the
console.
"""
import copy
import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

import jsonschema

BUILD = sys.argv[1]
LIVELY = os.path.join(BUILD, 'web-lively')
ENGINE = os.path.join(BUILD, 'web-wallpaper-engine')
HERE = os.path.dirname(os.path.abspath(__file__))
FAILURES = []

# The settings a page uses, in the dialog's order: store value (Lively's key; Wallpaper Engine's
# in lower case), kind, text, top of a slider's range. Idle, Flash Tracers and Monitors change
# nothing in a page and are not offered.
SETTINGS = [
    ('Speed', 'slider', 'Speed (Low \u2026 Fastest)', 3),
    ('FontName', 'text', 'Font', None),
    ('FontBold', 'check', 'Style: Bold', None),
    ('FontMirror', 'check', 'Style: Mirror', None),
    ('CellSize', 'choice', 'Size', None),
    ('TextA1', 'check', 'Allow Display of: 0-9', None),
    ('TextA2', 'check', 'Allow Display of: A-Z', None),
    ('TextA3', 'check', 'Allow Display of: a-z', None),
    ('TextA4', 'check', 'Allow Display of: #01-1F', None),
    ('TextA5', 'check', 'Allow Display of: #21-5F', None),
    ('TextA6', 'check', 'Allow Display of: #80-FF', None),
    ('TextA7', 'check', 'Allow Display of: Custom Characters', None),
    ('CustomText', 'text', 'Custom Characters', None),
    ('CustomOften', 'slider', 'Custom Characters (Never \u2026 Always)', 9),
    ('CustomSubtle', 'slider', 'Custom Characters (Subtle \u2026 Obvious)', 9),
    ('Density', 'slider', 'Density (Empty \u2026 Full)', 9),
    ('Scrolling', 'slider', 'Scrolling (None \u2026 Fast)', 5),
    ('Tracers', 'slider', 'Tracers', 5),
    ('Erasers', 'slider', 'Erasers', 5),
    ('Shocks', 'slider', 'Shocks (None \u2026 Many)', 5),
    ('FontColour', 'choice', 'Colour', None),
    ('OtherColour', 'colour', 'Other colour', None),
    ('TextA8', 'check', 'Half-width katakana', None),
    ('Glow', 'slider', 'Glow (Off \u2026 Strong)', 2),
    ('Clock', 'check', 'Show the time', None),
]
LIVELY_TYPES = {'slider': 'slider', 'text': 'textbox', 'check': 'checkbox', 'choice': 'dropdown',
                'colour': 'color'}
ENGINE_TYPES = {'slider': 'slider', 'text': 'textinput', 'check': 'bool', 'choice': 'combo',
                'colour': 'color'}
COLOURS = ['Green', 'Amber', 'Blue', 'Red', 'White', 'Other']
SIZES = ['8', '12', '16', '24', '36', '48', '72', '90']


def check(ok, what):
    print(('ok   ' if ok else 'FAIL ') + (what if len(what) < 400 else what[:400] + '...'), flush=True)
    if not ok:
        FAILURES.append(what)


def image_info(path):
    """Frames, width, height and mean brightness (0..1) of an image, as ImageMagick reads it."""
    lines = subprocess.run(['identify', '-format', '%w %h %[fx:mean]\n', path], check=True,
                           capture_output=True, text=True).stdout.split()
    return len(lines) // 3, int(lines[0]), int(lines[1]), float(lines[2])


PAGE = {'index.html', 'drellow.js', 'wallpaper.js', 'drellow-wasm.js', 'favicon.ico'}


def test_lively_package():
    with zipfile.ZipFile(os.path.join(LIVELY, 'drellow-lively.zip')) as z:
        names = set(z.namelist())
        info = json.loads(z.read('LivelyInfo.json'))
        props = json.loads(z.read('LivelyProperties.json'))
    # The engine once, as the script that is loaded (a page opened from a file cannot fetch a
    # drellow.wasm beside it), and nothing but the page, its descriptions and their pictures: no
    # test data of the tree's, whose terms are others'.
    want = PAGE | {'LivelyInfo.json', 'LivelyProperties.json', info.get('Thumbnail'), info.get('Preview')}
    check(names == want, f'the zip holds the page, its two descriptions and their pictures: {sorted(names)}')
    check(info.get('Type') == 1 and info.get('FileName') == 'index.html', 'LivelyInfo names the page')
    for field, frames in (('Thumbnail', 1), ('Preview', 20)):
        name = info.get(field)
        ok = bool(name) and name in names
        if ok:
            count, width, height, mean = image_info(os.path.join(LIVELY, 'drellow', name))
            # The rain: 16:9, some light on black, animated for the preview.
            ok = count >= frames and width * 9 == height * 16 and 0.01 < mean < 0.5
            name += f' ({count} frames, {width}x{height}, mean {mean:.3f})'
        check(ok, f'LivelyInfo\'s {field} is an image of the rain in the zip: {name}')

    with open(os.path.join(HERE, 'lively', 'livelyPropertiesSchema.json')) as f:
        schema = json.load(f)
    errors = [e.message for e in jsonschema.Draft7Validator(schema).iter_errors(props)]
    check(not errors, f"LivelyProperties.json passes Lively's schema: {errors[:3]}")
    # The schema catches what Lively refuses: a slider without its range, an unknown control.
    topless = copy.deepcopy(props['Density'])
    del topless['max']
    knob = dict(props['Speed'], type='knob')
    refused = [not jsonschema.Draft7Validator(schema).is_valid({'x': c}) for c in (topless, knob)]
    check(refused == [True, True], f'the schema refuses a slider without its top and an unknown '
          f'control: {refused}')

    got = [(k, v['type'], v['text']) for k, v in props.items()]
    want = [(s, LIVELY_TYPES[kind], text) for s, kind, text, _ in SETTINGS]
    check(got == want, f'Lively\'s controls are the settings in the dialog\'s order and words:\n'
          f'{got}\n{want}')
    ranges = {k: (v['min'], v['max'], v['step']) for k, v in props.items() if v['type'] == 'slider'}
    check(ranges == {s: (0, top, 1) for s, kind, _, top in SETTINGS if kind == 'slider'},
          f'the sliders run over the track bars\' ranges: {ranges}')
    check(props['CellSize']['items'] == SIZES and props['CellSize']['value'] == 3 and
          props['FontColour']['items'] == COLOURS and props['FontColour']['value'] == 0 and
          props['OtherColour']['value'] == '#00FF00' and props['CustomText']['value'] == 'ZENTHA',
          'the size lists the pixels, the colour list the dialog\'s colours, at the defaults')


def test_wallpaper_engine_project():
    with open(os.path.join(ENGINE, 'project.json')) as f:
        project = json.load(f)
    check(project.get('type') == 'web' and project.get('file') == 'index.html' and
          os.path.isfile(os.path.join(ENGINE, 'index.html')),
          f'project.json is a web wallpaper of the page: {project.get("type")}, {project.get("file")}')
    preview = project.get('preview') or ''
    ok = os.path.isfile(os.path.join(ENGINE, preview))
    if ok:
        count, width, height, mean = image_info(os.path.join(ENGINE, preview))
        ok = count >= 20 and width * 9 == height * 16 and 0.01 < mean < 0.5
    check(ok, f'the preview is an animation of the rain: {preview}')
    names = set(os.listdir(ENGINE))
    check(names == PAGE | {'project.json', preview},
          f'the project folder holds the page (the engine once), project.json and the preview: {sorted(names)}')
    props = project.get('general', {}).get('properties', {})
    ordered = sorted(props.items(), key=lambda item: item[1]['order'])
    got = [(k, v['type'], v['text']) for k, v in ordered]
    want = [(s.lower(), ENGINE_TYPES[kind], text) for s, kind, text, _ in SETTINGS]
    check(got == want, f'the user properties are the settings in the dialog\'s order and words:\n'
          f'{got}\n{want}')
    sliders = {k: (v['min'], v['max'], v['value']) for k, v in props.items() if v['type'] == 'slider'}
    check(all(low == 0 and isinstance(value, int) and 0 <= value <= top
              for low, top, value in sliders.values()) and
          {k: v[1] for k, v in sliders.items()} ==
          {s.lower(): top for s, kind, _, top in SETTINGS if kind == 'slider'},
          f'the sliders run over the track bars\' ranges: {sliders}')
    colours = props.get('fontcolour', {})
    labels = [o['label'] for o in colours.get('options', [])]
    values = [o['value'] for o in colours.get('options', [])]
    check(labels == COLOURS and colours.get('value') in values and
          props.get('othercolour', {}).get('value') == '0 1 0' and
          'other' in props.get('othercolour', {}).get('condition', ''),
          f'the colour list names the dialog\'s colours; the picker serves Other: {labels}')
    check([o['label'] for o in props.get('cellsize', {}).get('options', [])] == SIZES,
          'the size lists the pixels')


# Runs in the packaged page, opened from its file: the program's calls, then what they did.
HARNESS = r'''
'use strict';
(async () => {
  const [program, defaults] = %s;
  const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
  const engine = window.wallpaperPropertyListener;
  // As the programs call at the start, before the page has loaded: every property's value.
  if (program === 'lively') {
    for (const [name, value] of Object.entries(defaults)) livelyPropertyListener(name, value);
  } else {
    engine.applyUserProperties(defaults);
    engine.applyGeneralProperties({ fps: 0 });
  }
  while (!document.body.dataset.ready) await sleep(50);
  await sleep(300);
  const log = {};
  const settings = () => document.getElementById('engine-settings').textContent;
  // Lit pixels after some frames: amber (red over green over blue) and green ones.
  const pixels = () => {
    for (let i = 0; i < 60; i++) { wasm.frame(++frameNumber); show(); }
    const copy = document.createElement('canvas');
    [copy.width, copy.height] = [canvas.width, canvas.height];
    const reader = copy.getContext('2d', { willReadFrequently: true });
    reader.drawImage(canvas, 0, 0);
    const data = reader.getImageData(0, 0, canvas.width, canvas.height).data;
    let amber = 0, green = 0;
    for (let i = 0; i < data.length; i += 4) {
      const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
      if (r > 60 && r > g + 20 && g > b + 20) amber++;
      if (g > 60 && g > r + 20 && g > b + 20) green++;
    }
    return [amber, green];
  };
  // The rain's frames over two seconds of animation frames at 60 a second.
  const frames = () => {
    const first = frameNumber;
    for (let t = 0; t < 2000; t += 1000 / 60) tick(1e9 + t);
    last = 0;
    return frameNumber - first;
  };
  log.start = [settings(), pixels()];
  // Then as the programs call on a change: one property (Wallpaper Engine: only those changed).
  const change = async (lively, engineProperties) => {
    if (program === 'lively') livelyPropertyListener(...lively);
    else engine.applyUserProperties(engineProperties);
    await sleep(300);
    return settings();
  };
  log.density = await change(['Density', 9], { density: { value: 9 } });
  log.amber = [await change(['FontColour', 1], { fontcolour: { value: '#FFBF00' } }), pixels()];
  await change(['FontColour', 5], { fontcolour: { value: 'other' } });
  log.other = await change(['OtherColour', '#0000FF'], { othercolour: { value: '0 0 1' } });
  log.bold = await change(['FontBold', false], { fontbold: { value: false } });
  log.text = await change(['CustomText', 'MATRIX'], { customtext: { value: 'MATRIX' } });
  log.size = await change(['CellSize', 1], { cellsize: { value: '1' } });
  if (program !== 'lively') {
    log.unlimited = frames();
    engine.applyGeneralProperties({ fps: 10 });
    log.limited = frames();
  }
  log.settingsHidden = document.getElementById('settings').hidden;
  log.errors = document.getElementById('errors').textContent;
  const out = document.createElement('pre');
  out.id = 'harness';
  out.textContent = JSON.stringify(log);
  document.body.append(out);
})();
'''


def settings_of(text):
    fields = dict(item.split('=', 1) for item in text.split('\n')[0].split()[1:])
    fields.update(line.split('=', 1) for line in text.split('\n')[1:] if '=' in line)
    return fields


def run_listener(folder, program, defaults):
    """The package's page from its file with the harness after its scripts; its log and console."""
    work = tempfile.mkdtemp(prefix='drellow-wallpaper-')
    try:
        copy = os.path.join(work, 'page')
        shutil.copytree(folder, copy)
        with open(os.path.join(copy, 'harness.js'), 'w') as f:
            f.write(HARNESS % json.dumps([program, defaults]))
        with open(os.path.join(copy, 'index.html')) as f:
            page = f.read()
        with open(os.path.join(copy, 'index.html'), 'w') as f:
            f.write(page.replace('</body>', '<script src="harness.js"></script>\n</body>'))
        for budget in (10000, 30000):
            run = subprocess.run(
                ['chromium', '--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run',
                 '--user-data-dir=' + os.path.join(work, 'profile'), '--enable-logging=stderr',
                 '--v=0', '--window-size=800,600', f'--virtual-time-budget={budget}',
                 '--dump-dom', 'file://' + os.path.join(copy, 'index.html') + '?seed=3'],
                capture_output=True, text=True, timeout=180)
            found = re.search(r'<pre id="harness">(.*?)</pre>', run.stdout, re.S)
            if found:
                break
        console = [line for line in run.stderr.splitlines() if ':CONSOLE' in line]
        return (json.loads(html.unescape(found.group(1))) if found else None), console
    finally:
        shutil.rmtree(work, ignore_errors=True)


def test_listeners_change_the_rain():
    with open(os.path.join(LIVELY, 'drellow', 'LivelyProperties.json')) as f:
        lively = {k: v['value'] for k, v in json.load(f).items()}
    with open(os.path.join(ENGINE, 'project.json')) as f:
        engine = {k: {'value': v['value']} for k, v in
                  json.load(f)['general']['properties'].items()}
    for program, folder, defaults in (('lively', os.path.join(LIVELY, 'drellow'), lively),
                                      ('engine', ENGINE, engine)):
        log, console = run_listener(folder, program, defaults)
        check(log is not None and not console and not log['errors'],
              f'{program}: the packaged page runs the calls with nothing in the console: '
              f'{console[:3]} {log and log["errors"]}')
        if not log:
            continue
        start = settings_of(log['start'][0])
        check(start.get('Density') == '4' and start.get('FontColour') == str(0x00FF00) and
              start.get('CellSize') == '24' and log['start'][1][1] > 100 and log['settingsHidden'],
              f'{program}: the defaults given at the start rain green, without the Settings '
              f'button: {log["start"][1]}')
        # change, setting, value the rain takes
        cases = [('density', 'Density', '9'), ('amber', 'FontColour', str(0x0000BFFF)),
                 ('other', 'FontColour', str(0x00FF0000)), ('bold', 'FontBold', '0'),
                 ('text', 'CustomText', 'MATRIX'), ('size', 'CellSize', '12')]
        for name, setting, value in cases:
            text = log[name][0] if isinstance(log[name], list) else log[name]
            got = settings_of(text).get(setting)
            check(got == value, f'{program}: the {name} call sets {setting} to {value}: {got}')
        amber, green = log['amber'][1]
        check(amber > 100 and green < amber // 10,
              f'{program}: after Amber the rain is amber ({amber} amber, {green} green pixels)')
        if program == 'engine':
            check(log['unlimited'] >= 50 and 15 <= log['limited'] <= 21,
                  f'engine: a limit of 10 frames a second slows the rain\'s frames over 2 s '
                  f'from {log["unlimited"]} to {log["limited"]}')


if __name__ == '__main__':
    selected = sys.argv[2:] or [n for n in list(globals()) if n.startswith('test_')]
    for test in selected:
        print('--', test, flush=True)
        globals()[test]()
    print(f'{len(FAILURES)} failed' if FAILURES else 'all passed')
    sys.exit(1 if FAILURES else 0)
