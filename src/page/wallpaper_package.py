#!/usr/bin/env python3
"""Writes the page as a wallpaper for Lively Wallpaper or Wallpaper Engine: the page's files, the
settings as the program's properties, and a thumbnail and a short preview made from the page.

  wallpaper_package.py lively|wallpaper-engine BUILD_WEB FORM_ROWS OUT_DIR

FORM_ROWS is the dialog's form as the form-rows tool prints it: the properties are the dialog's
controls in its order and words, so they follow the dialog when it changes. Lively gets
OUT_DIR/drellow/ and OUT_DIR/drellow-lively.zip (its "Add wallpaper" takes the zip); Wallpaper
Engine gets OUT_DIR/ itself, a project folder with project.json.
"""
import base64
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

# Settings that change nothing in a page: the pacing thread's priority (a page has no thread of
# its own), the option the engine only holds, and the choice of monitors (a page is one surface).
NOT_IN_A_PAGE = {'Idle', 'FontFlash', 'Monitors'}
# The thumbnail and the preview: the defaults at a fixed seed, on a 16:9 screen of 24-pixel cells.
SHOT = (640, 360)
SEED = 1
WARM_FRAMES = 150       # the rain has filled the screen by then
PREVIEW_FRAMES = 40     # GIF frames, one every STEP engine frames
STEP = 3                # at the defaults' 30 ms a frame, 90 ms: the GIF runs at the rain's pace


def read_form(path):
    """The controls, the named colours and the cell sizes of the form-rows tool's output."""
    controls, colours, sizes = [], [], []
    with open(path) as f:
        for line in f.read().splitlines():
            fields = line.split('|')
            if fields[0] == 'colour':
                colours.append((fields[1], int(fields[2])))
            elif fields[0] == 'size':
                sizes.append(int(fields[1]))
            else:
                name, kind, parent, left, top, width, height, caption, tab, top_range, store = fields
                controls.append(dict(name=name, kind=kind, parent=parent, left=int(left),
                                     top=int(top), width=int(width), height=int(height),
                                     caption=caption.strip(), tab=int(tab),
                                     range=int(top_range), store=store))
    return controls, colours, sizes


def dialog_order(controls):
    """The controls that show a setting, as the dialog reads: its boxes in their tab order, and
    in each box its controls as the form lists them, a box within a box at its own place."""
    children = {}
    for control in controls:
        children.setdefault(control['parent'], []).append(control)
    boxes = sorted((c for c in children.get('', []) if c['kind'] == 'GroupBox'),
                   key=lambda c: c['tab'])
    out = []

    def walk(box):
        for control in children.get(box['name'], []):
            if control['kind'] == 'GroupBox':
                walk(control)
            elif control['store']:
                out.append(control)
    for box in boxes:
        walk(box)
    return out


def words(control, controls):
    """The dialog's words for a control: its name (its caption, the label on its line, a label
    heading a block of boxes, or its box's caption) and, for a track bar, the words at its ends."""
    siblings = [c for c in controls if c['parent'] == control['parent'] and c is not control]
    labels = [c for c in siblings if c['kind'] == 'Label' and c['caption']]

    def on_line_of(label, other):
        return abs(label['top'] + label['height'] / 2 - (other['top'] + other['height'] / 2)) <= 6

    beside = [l for l in labels if on_line_of(l, control) and l['left'] < control['left']]
    box = next(c for c in controls if c['name'] == control['parent'])
    name = control['caption'] if control['kind'] == 'CheckBox' else ''
    if control['kind'] == 'CheckBox':
        # A label alone on its line heads the boxes below it ("Allow Display of").
        alone = [l for l in labels if not any(on_line_of(l, o) for o in siblings if o is not l)]
        above = [l for l in alone if 0 <= control['top'] - (l['top'] + l['height']) <= 45 and
                 l['left'] <= control['left']]
        heading = (beside or above[-1:] or [None])[0]
        # A box without a caption ticks the frame it sits on the corner of.
        corner = [c for c in siblings if c['kind'] == 'GroupBox' and
                  abs(c['top'] - control['top']) <= 4]
        name = name or (corner or [box])[0]['caption']
        if heading:
            name = heading['caption'] + ': ' + name
    elif beside:
        name = beside[-1]['caption']
    else:
        name = box['caption']
    ends = []
    if control['kind'] == 'TrackBar':
        bottom = control['top'] + control['height']
        under = sorted((l for l in labels if abs(l['top'] - bottom) <= 4), key=lambda l: l['left'])
        if len(under) >= 2:
            ends = [under[0]['caption'], under[-1]['caption']]
    return name, ends


def properties(form_path, defaults):
    """The settings a page uses, in the dialog's order: one entry each, with the store value it
    sets, the kind of control, its words, its range or choices and its default."""
    controls, colours, sizes = read_form(form_path)
    out = []
    for control in dialog_order(controls):
        store = control['store']
        if store in NOT_IN_A_PAGE:
            continue
        name, ends = words(control, controls)
        entry = dict(store=store, text=name, default=defaults[store])
        if control['kind'] == 'TrackBar' and store == 'CellSize':
            # The dialog shows the size in pixels beside its bar: a list of the sizes says it.
            entry.update(kind='choice', choices=[str(p) for p in sizes],
                         values=[str(i) for i in range(len(sizes))])
        elif control['kind'] == 'TrackBar':
            entry.update(kind='slider', max=control['range'])
            if ends:
                entry['text'] = f'{name} ({ends[0]} \u2026 {ends[1]})'
        elif control['kind'] == 'CheckBox':
            entry.update(kind='check')
        elif control['kind'] == 'ColourList':
            entry.update(kind='choice', choices=[n for n, _ in colours] + ['Other'],
                         values=['#%06X' % bgr_to_rgb(c) for _, c in colours] + ['other'])
            out.append(entry)
            # "Other colour...": any colour, as the dialog's button opens the colour picker for.
            button = next(c for c in controls if c['parent'] == control['parent'] and
                          c['kind'] == 'Button')
            entry = dict(store=store, text=button['caption'].rstrip('.'), kind='colour',
                         default=defaults[store], other=True)
        else:
            # The edit's text when the form loads stands for an empty one.
            entry.update(kind='text', default=defaults[store] or control['caption'])
        out.append(entry)
    return out


def bgr_to_rgb(colour):
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF)


def default_colour(entry):
    return '#%06X' % bgr_to_rgb(int(entry['default']))


def key_of(entry, lower):
    key = 'OtherColour' if entry.get('other') else entry['store']
    return key.lower() if lower else key


def chosen_default(entry):
    """A choice's default: the item of the default value, for the colour "Other" if none is."""
    value = default_colour(entry) if entry['store'] == 'FontColour' else entry['default']
    return entry['values'].index(value) if value in entry['values'] else len(entry['values']) - 1


def lively_properties(props):
    out = {}
    for entry in props:
        kind, control = entry['kind'], {'text': entry['text']}
        if kind == 'slider':
            control.update(type='slider', value=int(entry['default']), min=0, max=entry['max'],
                           step=1)
        elif kind == 'check':
            control.update(type='checkbox', value=entry['default'] != '0')
        elif kind == 'text':
            control.update(type='textbox', value=entry['default'])
        elif kind == 'choice':
            control.update(type='dropdown', value=chosen_default(entry), items=entry['choices'])
        else:
            control.update(type='color', value=default_colour(entry))
        out[key_of(entry, False)] = {'type': control.pop('type'), **control}
    return out


def engine_properties(props):
    out = {}
    for order, entry in enumerate(props):
        kind = entry['kind']
        control = {'order': order, 'text': entry['text']}
        if kind == 'slider':
            control.update(type='slider', value=int(entry['default']), min=0, max=entry['max'],
                           step=1, fraction=False, editable=False)
        elif kind == 'check':
            control.update(type='bool', value=entry['default'] != '0')
        elif kind == 'text':
            control.update(type='textinput', value=entry['default'])
        elif kind == 'choice':
            control.update(type='combo', value=entry['values'][chosen_default(entry)],
                           options=[{'label': c, 'value': v}
                                    for c, v in zip(entry['choices'], entry['values'])])
        else:
            rgb = bgr_to_rgb(int(entry['default']))
            control.update(type='color', value=' '.join(
                '%g' % round(((rgb >> s) & 255) / 255, 4) for s in (16, 8, 0)))
            # Shown while the colour list says Other, as the dialog's picker serves Other.
            control['condition'] = key_of(props[order - 1], True) + ".value == 'other'"
        out[key_of(entry, True)] = control
    return out


def listener_table(props, lower):
    """What wallpaper.js needs to turn the program's values into settings."""
    return [dict(key=key_of(e, lower), store=e['store'], kind=e['kind'],
                 **({'values': e['values']} if 'values' in e else {})) for e in props]


CAPTURE = r'''
addEventListener('drellow-ready', () => {
  const [width, height, warm, count, step] = %s;
  const lines = ['defaults ' + JSON.stringify(defaults)];
  for (let i = 0; i < warm; i++) { wasm.frame(++frameNumber); show(); }
  for (let i = 0; i < count; i++) {
    for (let j = 0; j < step; j++) { wasm.frame(++frameNumber); show(); }
    lines.push('frame ' + canvas.toDataURL('image/png'));
  }
  const out = document.createElement('pre');
  out.id = 'capture';
  out.textContent = lines.join('\n');
  document.body.append(out);
});
'''


def capture(folder, work):
    """The page's dialog defaults and its frames, from the packaged page in headless Chromium."""
    with open(os.path.join(folder, 'capture.js'), 'w') as f:
        f.write(CAPTURE % json.dumps([*SHOT, WARM_FRAMES, PREVIEW_FRAMES, STEP]))
    page = os.path.join(folder, 'capture.html')
    with open(os.path.join(folder, 'index.html')) as f:
        html = f.read()
    with open(page, 'w') as f:
        f.write(html.replace('</body>', '<script src="capture.js"></script>\n</body>'))
    url = 'file://%s?seed=%d&screen=%dx%d&wallpaper=1' % (os.path.abspath(page), SEED, *SHOT)
    dom = ''
    for budget in (5000, 20000, 60000):
        profile = tempfile.mkdtemp(prefix='chromium-', dir=work)
        dom = subprocess.run(
            ['chromium', '--headless=new', '--no-sandbox', '--disable-gpu', '--hide-scrollbars',
             '--no-first-run', '--user-data-dir=' + profile, '--window-size=%d,%d' % SHOT,
             '--virtual-time-budget=%d' % budget, '--dump-dom', url],
            capture_output=True, text=True, timeout=300).stdout
        if 'id="capture"' in dom:
            break
    os.remove(page)
    os.remove(os.path.join(folder, 'capture.js'))
    found = re.search(r'<pre id="capture">(.*?)</pre>', dom, re.S)
    if not found:
        sys.exit('wallpaper_package: the page did not run in Chromium')
    defaults, frames = {}, []
    for line in found.group(1).splitlines():
        if line.startswith('defaults '):
            defaults = json.loads(line[len('defaults '):])
        elif line.startswith('frame data:image/png;base64,'):
            path = os.path.join(work, 'frame%03d.png' % len(frames))
            with open(path, 'wb') as f:
                f.write(base64.b64decode(line.split(',', 1)[1]))
            frames.append(path)
    return defaults, frames


def images(frames, thumbnail, preview):
    """A JPEG of the last frame and a looping GIF of them all at the rain's pace (ImageMagick;
    frames optimised to their changes, so the GIF stays small)."""
    if thumbnail:
        subprocess.run(['convert', frames[-1], '-strip', '-quality', '85', thumbnail], check=True)
    subprocess.run(['convert', '-delay', str(STEP * 3), '-loop', '0', *frames, '-layers',
                    'Optimize', preview], check=True)


def copy_page(build, folder):
    """The page, with the module inside a script instead of beside it: a page opened from a file
    may not fetch its neighbours."""
    os.makedirs(folder)
    for name in ('drellow.js', 'wallpaper.js', 'favicon.ico'):
        shutil.copy(os.path.join(build, name), folder)
    with open(os.path.join(build, 'drellow.wasm'), 'rb') as f:
        module = base64.b64encode(f.read()).decode('ascii')
    with open(os.path.join(folder, 'drellow-wasm.js'), 'w') as f:
        f.write(f"window.DRELLOW_WASM = '{module}';\n")
    with open(os.path.join(build, 'index.html')) as f:
        page = f.read()
    page = page.replace('<script src="drellow.js">',
                        '<script src="drellow-wasm.js"></script>\n<script src="drellow.js">')
    with open(os.path.join(folder, 'index.html'), 'w') as f:
        f.write(page)


DESCRIPTION = 'Digital rain: the Drellow screen saver\'s own engine, compiled to WebAssembly.'


def lively(build, form, out):
    folder = os.path.join(out, 'drellow')
    shutil.rmtree(out, ignore_errors=True)
    with tempfile.TemporaryDirectory() as work:
        copy_page(build, folder)
        defaults, frames = capture(folder, work)
        props = properties(form, defaults)
        images(frames, os.path.join(folder, 'lively_t.jpg'), os.path.join(folder, 'lively_p.gif'))
    # The table the page's wallpaper listener reads.
    with open(os.path.join(folder, 'drellow-wasm.js'), 'a') as f:
        f.write('window.DRELLOW_WALLPAPER = %s;\n' % json.dumps(listener_table(props, False)))
    info = {
        'AppVersion': '1.0.0.0',
        'Title': 'Drellow',
        'Thumbnail': 'lively_t.jpg',
        'Preview': 'lively_p.gif',
        'Desc': DESCRIPTION,
        'Author': 'The Drellow developers',
        'License': 'MIT',
        'Contact': None,
        'Type': 1,  # a web page
        'FileName': 'index.html',
        'Arguments': None,
        'IsAbsolutePath': False,
    }
    with open(os.path.join(folder, 'LivelyInfo.json'), 'w') as f:
        json.dump(info, f, indent=2)
    with open(os.path.join(folder, 'LivelyProperties.json'), 'w') as f:
        json.dump(lively_properties(props), f, indent=2, ensure_ascii=False)
    archive = os.path.join(out, 'drellow-lively.zip')
    # Fixed times and order: the same files give the same archive.
    with zipfile.ZipFile(archive, 'w', zipfile.ZIP_DEFLATED) as z:
        for name in sorted(os.listdir(folder)):
            entry = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(os.path.join(folder, name), 'rb') as f:
                z.writestr(entry, f.read())
    print(f'{archive}: {os.path.getsize(archive)} bytes')


def wallpaper_engine(build, form, out):
    shutil.rmtree(out, ignore_errors=True)
    with tempfile.TemporaryDirectory() as work:
        copy_page(build, out)
        defaults, frames = capture(out, work)
        props = properties(form, defaults)
        images(frames, None, os.path.join(out, 'preview.gif'))
    with open(os.path.join(out, 'drellow-wasm.js'), 'a') as f:
        f.write('window.DRELLOW_WALLPAPER = %s;\n' % json.dumps(listener_table(props, True)))
    project = {
        'title': 'Drellow',
        'description': DESCRIPTION,
        'type': 'web',
        'file': 'index.html',
        'preview': 'preview.gif',
        'tags': ['Abstract'],
        'general': {'properties': engine_properties(props)},
    }
    with open(os.path.join(out, 'project.json'), 'w') as f:
        json.dump(project, f, indent=2, ensure_ascii=False)
    print(f'{out}/: project.json and {len(os.listdir(out)) - 1} files')


if __name__ == '__main__':
    which, build_dir, form_rows, out_dir = sys.argv[1:5]
    {'lively': lively, 'wallpaper-engine': wallpaper_engine}[which](build_dir, form_rows, out_dir)
