#!/usr/bin/env python3
"""Fails when a size that the README or docs/ states as "about N KB" is off by more than a tenth
from what this tree builds. Those sizes change with every commit, so the pages round them; this
keeps the rounded figure from drifting (the Lively zip once read "about 650 KB" at 553 KB).

  python3 tests/docs/check_sizes.py ROOT        (after the builds scripts/test makes)
"""
import glob
import gzip
import os
import re
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else '.'
UNITS = {'KB': 1000, 'KiB': 1024, 'MB': 1000 ** 2, 'MiB': 1024 ** 2}
TOLERANCE = 0.10


def path(*parts):
    return os.path.join(ROOT, *parts)


def file_size(pattern):
    def measure():
        found = sorted(glob.glob(path(pattern)))
        if not found:
            raise FileNotFoundError(pattern)
        return os.path.getsize(found[0])
    return measure


def folder_size(folder):
    def measure():
        if not os.path.isdir(path(folder)):
            raise FileNotFoundError(folder)
        return sum(os.path.getsize(os.path.join(d, f))
                   for d, _, files in os.walk(path(folder)) for f in files)
    return measure


def compressed_size(name):
    # As a web server sends it: gzip at its usual level.
    def measure():
        with open(path(name), 'rb') as f:
            return len(gzip.compress(f.read(), compresslevel=6))
    return measure


# page, the sentence with the figure (its number and unit captured), what it measures.
CASES = [
    ('docs/web.md', r'about (\d+(?:\.\d+)?) (KB|MB) in all', folder_size('build/web')),
    ('docs/web.md', r'about (\d+) (KB) of them the engine compressed', compressed_size('build/web/drellow.wasm')),
    ('docs/web.md', r'drellow-lively\.zip` \(about (\d+(?:\.\d+)?) (KB|MB)\)', file_size('build/web-lively/drellow-lively.zip')),
    ('docs/web.md', r'`preview\.gif`, about (\d+(?:\.\d+)?) (KB|MB)\)', folder_size('build/web-wallpaper-engine')),
    ('docs/releasing.md', r'The package is about\s+(\d+) (KB)', file_size('build/deb/drellow_*_amd64.deb')),
    ('docs/releasing.md', r'\| 64-bit \| about (\d+) (KiB)', file_size('build/win64/src/windows/Drellow.scr')),
    ('docs/releasing.md', r'\| 32-bit \| about (\d+) (KiB)', file_size('build/win32/src/windows/Drellow.scr')),
]

failures = 0
for page, sentence, measure in CASES:
    with open(path(page), encoding='utf-8') as f:
        match = re.search(sentence, f.read())
    if not match:
        print(f'FAIL {page}: no figure matching {sentence!r}; if the text moved, update {__file__}')
        failures += 1
        continue
    stated = float(match.group(1)) * UNITS[match.group(2)]
    said = ' '.join(match.group(0).split())
    try:
        measured = measure()
    except FileNotFoundError as missing:
        print(f'FAIL {page}: "{said}": {missing} is not built')
        failures += 1
        continue
    off = abs(measured - stated) / measured
    verdict = 'ok  ' if off <= TOLERANCE else 'FAIL'
    failures += verdict == 'FAIL'
    print(f'{verdict} {page}: "{said}" against {measured:,} bytes ({off:.0%} off)')

if failures:
    print(f'{failures} stated sizes are off by more than {TOLERANCE:.0%}: round the new size into the page')
    sys.exit(1)
