#!/usr/bin/env python3
"""Writes the Lively Wallpaper package of the web page: the page's files with LivelyInfo.json and
LivelyProperties.json (the settings as Lively's controls), zipped for Lively's "Add wallpaper".

  lively_package.py BUILD_WEB OUT_DIR
"""
import base64
import json
import os
import shutil
import sys
import zipfile

# The dialog's controls, in its order: store value, Lively control, range or caption, default.
CONTROLS = [
    ('Speed', 'slider', 'Speed (Low .. Fastest)', 3, 1),
    ('Idle', 'checkbox', 'Use only Processor-Idle time', None, True),
    ('FontName', 'textbox', 'Font', None, 'Courier New'),
    ('FontBold', 'checkbox', 'Bold', None, True),
    ('FontMirror', 'checkbox', 'Mirror', None, True),
    ('FontFlash', 'checkbox', 'Flash Tracers', None, True),
    ('CellSize', 'slider', 'Size (8 .. 90 pixels)', 7, 3),
    ('TextA1', 'checkbox', '0-9', None, True),
    ('TextA2', 'checkbox', 'A-Z', None, True),
    ('TextA3', 'checkbox', 'a-z', None, False),
    ('TextA4', 'checkbox', '#01-1F', None, False),
    ('TextA5', 'checkbox', '#21-5F', None, False),
    ('TextA6', 'checkbox', '#80-FF', None, False),
    ('TextA7', 'checkbox', 'Custom Characters', None, False),
    ('CustomText', 'textbox', 'Custom characters', None, 'ZENTHA'),
    ('CustomOften', 'slider', 'Custom: Never .. Always', 9, 3),
    ('CustomSubtle', 'slider', 'Custom: Subtle .. Obvious', 9, 9),
    ('Density', 'slider', 'Density (Empty .. Full)', 9, 4),
    ('Scrolling', 'slider', 'Scrolling (None .. Fast)', 5, 2),
    ('Tracers', 'slider', 'Tracers', 5, 2),
    ('Erasers', 'slider', 'Erasers', 5, 2),
    ('Shocks', 'slider', 'Shocks (None .. Many)', 5, 2),
    ('FontColour', 'color', 'Colour', None, '#00FF00'),
    ('TextA8', 'checkbox', 'Half-width katakana', None, False),
]


def properties():
    out = {}
    for name, kind, text, top, default in CONTROLS:
        control = {'type': kind, 'value': default, 'text': text}
        if kind == 'slider':
            control.update(min=0, max=top, step=1)
        out[name] = control
    return out


def main(build, out):
    folder = os.path.join(out, 'drellow')
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name in ('drellow.js', 'drellow.wasm'):
        shutil.copy(os.path.join(build, name), folder)
    # Wallpaper programs open the page from a file, where it may not fetch drellow.wasm: the module
    # comes in a script too.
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
    info = {
        'AppVersion': '1.0.0.0',
        'Title': 'Drellow',
        'Thumbnail': None,
        'Preview': None,
        'Desc': 'Digital rain: the Drellow screen saver\'s own engine, compiled to WebAssembly.',
        'Author': 'The Drellow team',
        'License': None,
        'Contact': None,
        'Type': 1,  # a web page
        'FileName': 'index.html',
        'Arguments': None,
        'IsAbsolutePath': False,
    }
    with open(os.path.join(folder, 'LivelyInfo.json'), 'w') as f:
        json.dump(info, f, indent=2)
    with open(os.path.join(folder, 'LivelyProperties.json'), 'w') as f:
        json.dump(properties(), f, indent=2)
    archive = os.path.join(out, 'drellow-lively.zip')
    # Fixed times and order: the same files give the same archive.
    with zipfile.ZipFile(archive, 'w', zipfile.ZIP_DEFLATED) as z:
        for name in sorted(os.listdir(folder)):
            entry = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(os.path.join(folder, name), 'rb') as f:
                z.writestr(entry, f.read())
    print(f'{archive}: {os.path.getsize(archive)} bytes')


if __name__ == '__main__':
    main(*sys.argv[1:3])
