#!/usr/bin/env python3
"""The web page in headless Chromium, served on the loopback address.

  web_test.py BUILD_WEB DRELLOW_SIM FIXTURES

The page's paints equal drellow-sim's at the same seed and settings; after a few seconds its
rain covers the canvas with nothing in the console; the .reg it exports is read by the project's
reader into the settings it runs; a bad .reg is refused naming its line; hostile addresses rain;
an address value that cannot be read costs only itself and the panel names it. The panel as a
person uses it is panel_test.mjs; the wallpaper packages have their own test, wallpaper_test.py.
"""
import functools
import html
import http.server
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import zlib

BUILD, SIM, FIXTURES = sys.argv[1:4]
SERVED = tempfile.mkdtemp(prefix='drellow-web-')
FAILURES = []


def check(ok, what):
    print(('ok   ' if ok else 'FAIL ') + (what if len(what) < 400 else what[:400] + '...'), flush=True)
    if not ok:
        FAILURES.append(what)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def chromium(url, *options, size=(800, 600), budget=3000, extra=()):
    """Runs the page in a fresh headless Chromium; gives its output and its console lines."""
    profile = tempfile.mkdtemp(prefix='drellow-chromium-', dir=SERVED)
    try:
        run = subprocess.run(
            ['chromium', '--headless=new', '--no-sandbox', '--disable-gpu', '--hide-scrollbars',
             '--no-first-run', '--user-data-dir=' + profile, '--enable-logging=stderr', '--v=0',
             f'--window-size={size[0]},{size[1]}', f'--virtual-time-budget={budget}', *extra, *options,
             url], capture_output=True, text=True, timeout=120)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    console = [line for line in run.stderr.splitlines() if ':CONSOLE' in line]
    return run.stdout, console


def element(dom, ident):
    m = re.search(r'id="%s"[^>]*>(.*?)</' % re.escape(ident), dom, re.S)
    return html.unescape(m.group(1)) if m else None


def ready_page(query, *options, budget=3000, **kw):
    """The page's DOM once the budget of virtual time has passed, and its console lines. On a busy
    machine the module may still be loading when the budget ends: then again, with more time."""
    for attempt in range(3):
        dom, console = chromium(BASE + '?' + query, '--dump-dom', *options,
                                budget=budget << attempt, **kw)
        if 'data-ready="1"' in dom:
            break
    return dom, console


def page_dom(query, **kw):
    return ready_page(query, **kw)


def page_shot(query, name, **kw):
    """The same, with a screenshot of the page at the end."""
    shot = os.path.join(SHOTS, name)
    dom, console = ready_page(query, '--screenshot=' + shot, **kw)
    return dom, console, shot


def sim(*args):
    return subprocess.run([SIM, *args], capture_output=True, text=True, check=True,
                          timeout=120).stdout


def reg_file(values, name):
    """The settings as a REGEDIT4 file the project's reader takes: FirstUse false, every value."""
    lines = ['REGEDIT4', '', r'[HKEY_CURRENT_USER\Software\Drellow107]', '"FirstUse"=dword:00000000']
    for key, value in values.items():
        if key in ('CustomText', 'FontName'):
            lines.append('"%s"="%s"' % (key, value))
        else:
            lines.append('"%s"=dword:%08x' % (key, int(value) & 0xFFFFFFFF))
    path = os.path.join(SERVED, name)
    with open(path, 'w', encoding='latin-1') as out:
        out.write('\n'.join(lines) + '\n')
    return path


def png_pixels(path):
    """Width, height and rows of (r, g, b) of an 8-bit non-interlaced PNG, as Chromium writes."""
    data = open(path, 'rb').read()
    pos, idat, width = 8, b'', 0
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour = struct.unpack('>IIBB', body[:10])
            assert depth == 8 and colour in (2, 6), 'unexpected PNG format'
            channels = 4 if colour == 6 else 3
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b, c = previous[i], previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def rain_regions(path, columns=4, rows=3):
    """How many of a grid of regions of the screenshot hold a green glyph pixel, of how many."""
    width, height, pixels = png_pixels(path)
    lit = set()
    for y in range(0, height, 2):
        for x in range(0, width, 2):
            r, g, b = pixels[y][x]
            if g > 60 and g > r + 20 and g > b + 20:
                lit.add((x * columns // width, y * rows // height))
    return len(lit), columns * rows


# A configured store, most values off their defaults: given as an address and as a .reg file.
CONFIGURED = {'Speed': 2, 'Tracers': 4, 'Erasers': 1, 'Density': 7, 'Scrolling': 5, 'Shocks': 3,
              'CustomSubtle': 5, 'CustomOften': 7, 'CellSize': 2, 'CustomText': 'MATRIX',
              'FontName': 'Lucida Console', 'FontBold': 0, 'FontMirror': 0, 'FontFlash': 0,
              'TextA1': 1, 'TextA2': 0, 'TextA3': 1, 'TextA4': 0, 'TextA5': 1, 'TextA6': 1,
              'TextA7': 1, 'Idle': 0}
DEFAULTS = {'Speed': 1, 'Tracers': 2, 'Erasers': 2, 'Density': 4, 'Scrolling': 2, 'Shocks': 2,
            'CustomSubtle': 9, 'CustomOften': 3, 'CellSize': 3, 'CustomText': 'ZENTHA',
            'FontName': 'Courier New', 'FontBold': 1, 'FontMirror': 1, 'FontFlash': 1,
            'TextA1': 1, 'TextA2': 1, 'TextA3': 0, 'TextA4': 0, 'TextA5': 0, 'TextA6': 0,
            'TextA7': 0, 'Idle': 1}


def test_paints_equal_drellow_sims():
    # name, settings over the defaults, screen, seed, frames, preview
    cases = [
        ('preview', {}, '152x112', 7, 40, True),
        ('configured 800x600', CONFIGURED, '800x600', 4242, 40, False),
        ('tiled 4000x1200', dict(DEFAULTS, Speed=3), '4000x1200', 12345, 25, False),
        ('tiled small cells 1600x1200, every glyph class',
         dict(DEFAULTS, CellSize=0, Density=9, TextA4=1, TextA6=1, TextA7=1, Shocks=5),
         '1600x1200', 99, 20, False),
        # The katakana class changes the glyphs drawn; the colour only their shades.
        ('katakana in amber 800x600', dict(DEFAULTS, TextA8=1, TextA6=1, FontColour=0x0000BFFF),
         '800x600', 11, 30, False),
        # The glow changes pixels, never what is painted where.
        ('strong glow 800x600', dict(DEFAULTS, Glow=2), '800x600', 21, 30, False),
        # The time the address fixes, in the hour form it asks for, as drellow-sim fixes them.
        ('clock 1024x768', dict(DEFAULTS, Clock=1), '1024x768', 21, 60, False),
        ('clock on bands 4000x1200, 12-hour', dict(DEFAULTS, Clock=1, Density=9), '4000x1200', 5,
         40, False),
    ]
    for name, values, screen, seed, frames, preview in cases:
        twelve = '12-hour' in name
        query = urllib.parse.urlencode(dict(values, seed=seed, screen=screen, trace=frames,
                                            time='21:48', hour12=int(twelve),
                                            **({'preview': 1} if preview else {})))
        dom, console = page_dom(query)
        got = element(dom, 'trace-hash')
        args = ['--reg', reg_file(values, 'case.reg')] if values else []
        args += ['--screen', screen, '--seed', str(seed), '--frames', str(frames), '--tiled', '--hash',
                 '--time', '21:48', *(['--twelve-hour'] if twelve else [])]
        expected = sim(*args, *(['--preview'] if preview else [])).strip()
        check(got == expected, f'paints of {name}: page {got}, drellow-sim {expected}')
        check(not console, f'no console output for {name}: {console[:3]}')
    # The tiled cases are tiled indeed: several engines' setups in drellow-sim's trace.
    tiles = sim('--screen', '4000x1200', '--frames', '0', '--tiled').count('\ntile ')
    check(tiles >= 1, f'4000x1200 is laid out in tiles ({tiles + 1 if tiles else 1})')


def test_screenshot_shows_rain_everywhere():
    # Headless Chromium gives a page few animation frames in virtual time: the page runs 300
    # frames at once on start (trace=) and then goes on on its animation frames.
    dom, console, shot = page_shot('seed=5&Speed=3&Density=9&trace=300', 'web-rain.png')
    lit, regions = rain_regions(shot)
    check(lit == regions, f'rain in {lit} of {regions} regions of the screenshot ({shot})')
    check(not console and element(dom, 'errors') == '', f'no console output, no error: {console[:3]}')
    frames = re.search(r'data-frames="(\d+)"', dom)
    check(frames is not None and int(frames.group(1)) > 300,
          f'frames go on on the animation frames after those run at once ({frames and frames.group(1)})')


def palette_of(colour):
    """The rain's four shades of a chosen colour (0x00BBGGRR) as (r, g, b), as the engine makes them."""
    def shade(level, white):
        return tuple(white + (((colour >> shift) & 255) * (level - white) + 127) // 255
                     for shift in (0, 8, 16))
    return [shade(0x44, 0), shade(0x88, 0), shade(0xBB, 0x55), shade(0xFF, 0x88)]


def blend_to_black(pixel, shades, slack=2):
    """Whether a pixel is one of the shades darkened by one factor towards black."""
    for shade in shades:
        top = max(range(3), key=lambda i: shade[i])
        t = pixel[top] / shade[top]
        if t <= 1 and all(abs(pixel[i] - shade[i] * t) <= slack for i in range(3)):
            return True
    return False


def test_glow_is_of_the_palettes_hue():
    # A strong glow in two colours, katakana among the glyphs: every lit pixel is one of the
    # palette's shades or a blend of one with black, and many are halo, between them.
    for name, query, colour in [('green', 'Glow=2', 0x00FF00),
                                ('amber with katakana', 'Glow=2&TextA8=1&FontColour=%230BFFF0', 0xF0FF0B),
                                ('soft in large cells', 'Glow=1&CellSize=7&FontColour=%23FF0000', 0x0000FF)]:
        dom, console, shot = page_shot(query + '&seed=5&Density=9&Speed=3&trace=200',
                                       f'web-glow-{name.split()[0]}.png')
        shades = palette_of(colour)
        width, height, pixels = png_pixels(shot)
        # Not the panel's button in the top right corner.
        lit = [p for y, row in enumerate(pixels) for x, p in enumerate(row)
               if p != (0, 0, 0) and not (x >= width - 100 and y < 70)]
        stray = [p for p in lit if not blend_to_black(p, shades)]
        halo = [p for p in lit if p not in shades]
        # The screenshot, unlike the canvas, now and then blends a row of pixels with the next
        # (a head's halo above a trail, a red level of 1 in the trail): a wrong hue would be
        # thousands of pixels, not a few.
        check(lit and len(stray) <= len(lit) // 10000 and len(halo) > len(lit) // 20 and not console,
              f'glow, {name}: {len(lit)} lit pixels, {len(halo)} halo, stray {stray[:4]} ({shot})')


def test_canvas_follows_the_window_and_its_pixel_ratio():
    # window width, device pixel ratio, address, engines at least
    cases = [(800, 2, 'seed=1', 1), (2000, 2, 'CellSize=0&seed=1', 2)]
    for width, ratio, query, tiles in cases:
        dom, console = page_dom(query, size=(width, 600),
                                extra=[f'--force-device-scale-factor={ratio}'])
        canvas = re.search(r'data-canvas="(\d+)x(\d+)@(\d+)"', dom)
        window = re.search(r'data-window="(\d+)x(\d+)"', dom)
        count = re.search(r'data-tiles="(\d+)"', dom)
        ok = canvas and window and count and not console
        if ok:
            got = tuple(map(int, canvas.groups()))
            want = (int(window.group(1)) * ratio, int(window.group(2)) * ratio, 96 * ratio)
            ok = got == want and got[0] == width * ratio and int(count.group(1)) >= tiles
        check(bool(ok), f'window {width} wide at ratio {ratio}: canvas {canvas and canvas.groups()}, '
              f'window {window and window.groups()}, {count and count.group(1)} engines')


def settings_of(line):
    fields = dict(item.split('=', 1) for item in line.split('\n')[0].split()[1:])
    for extra in line.split('\n')[1:]:
        if '=' in extra:
            key, value = extra.split('=', 1)
            fields[key] = value
    return fields


def test_exported_reg_reads_back():
    values = dict(CONFIGURED, FontColour=0x3366FF, TextA8=1, Monitors=1, Glow=1, Clock=1)
    dom, console = page_dom(urllib.parse.urlencode(values) + '&seed=1')
    exported = element(dom, 'reg')
    page_settings = element(dom, 'engine-settings')
    check(bool(exported) and exported.startswith('Windows Registry Editor Version 5.00\n'),
          'the page shows its .reg export, headed as the example of docs/deploying.md')
    path = os.path.join(SERVED, 'exported.reg')
    with open(path, 'w', encoding='latin-1') as out:
        out.write(exported or '')
    read = sim('--reg', path, '--settings')
    check(read == page_settings, f'the exported .reg reads as the page runs:\n{read}\n{page_settings}')
    fields = settings_of(read)
    expected = {'FrameDelay': '10', 'Density': '7', 'CellSize': '16', 'CustomText': 'MATRIX',
                'FontName': 'Lucida Console', 'FontMirror': '0', 'TextA6': '1',
                'FontColour': str(0x3366FF), 'TextA8': '1', 'Monitors': '1', 'Glow': '1',
                'Clock': '1'}
    wrong = {k: (fields.get(k), v) for k, v in expected.items() if fields.get(k) != v}
    check(not wrong, f'the exported .reg holds the address\'s settings (wrong: {wrong})')
    order = re.findall(r'^"(\w+)"=', exported or '', re.M)
    check(order[23:] == ['FontColour', 'TextA8', 'Monitors', 'Glow', 'Clock'],
          f'the export writes the 23 and then the values beyond them: {order}')


def test_bad_reg_import_is_refused():
    with open(os.path.join(SERVED, 'bad.reg'), 'w') as out:
        out.write('REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Drellow107]\n"Density"=dword:zz\n')
    dom, console = page_dom('import=bad.reg&Density=6')
    text = element(dom, 'message') or ''
    check('Not imported' in text and 'line 4' in text, f'a bad .reg is refused naming its line: "{text}"')
    check('Density=6' in (element(dom, 'engine-settings') or ''), 'the refused file changes nothing')
    # Deep key paths, far more than any settings file: refused at once, not held for seconds.
    with open(os.path.join(SERVED, 'deep.reg'), 'w') as out:
        out.write('REGEDIT4\n')
        while out.tell() < 8 << 20:
            out.write('[HKEY_CURRENT_USER\\Software' + ('\\' + 'n' * 255) * 511 + ']\n')
    started = time.monotonic()
    dom, console = page_dom('import=deep.reg&Density=6')
    text = element(dom, 'message') or ''
    check('Not imported: larger than a settings file can be' in text and
          'Density=6' in (element(dom, 'engine-settings') or ''),
          f'an 8 MB file of deep key paths is refused in {time.monotonic() - started:.1f} s: "{text}"')
    good = reg_file(dict(CONFIGURED), 'good.reg')
    dom, console = page_dom('import=' + os.path.basename(good))
    check((element(dom, 'message') or '') == 'Imported.' and
          'Density=7' in (element(dom, 'engine-settings') or ''), 'a good .reg is imported and runs')


def test_text_values_keep_their_line_breaks():
    # A text with line breaks stays that text: it becomes no other settings in the panel, the
    # rain or the export, and the export writes it as regedit does (hex(1)), never raw in quotes.
    cases = [
        ('CustomText=AB%0ASpeed%3D0%0ACellSize%3D7&Speed=3&TextA7=1', 'AB\nSpeed=0\nCellSize=7'),
        ('CustomText=A%0DB&TextA7=1', 'A\rB'),
        ('FontName=x%0A%5B-HKEY_CURRENT_USER%5CSoftware%5D%0A%22a%22%3D%22b', None),
    ]
    for query, text in cases:
        dom, console = page_dom(query + '&seed=1')
        exported = element(dom, 'reg') or ''
        # The first line: the texts follow it as they are, line breaks and all.
        fields = settings_of((element(dom, 'engine-settings') or 'settings').split('\n')[0])
        lines = exported.split('\n')
        ours = all(not line or line.startswith(('Windows Registry Editor', '; ', '"', '  ')) or
                   line == '[HKEY_CURRENT_USER\\Software\\Drellow107]' for line in lines)
        raw = [line for line in lines if re.search(r'"[^"]*[\x00-\x1f][^"]*"', line)]
        check(ours and not raw and '\r' not in exported, f'{query}: the export holds only Drellow\'s key '
              f'and no control byte in quotes ({[l for l in lines if l][:6]})')
        speed = 'dword:00000003' if 'Speed=3' in query else 'dword:00000001'
        check(f'"Speed"={speed}' in exported and '"CellSize"=dword:00000003' in exported and
              fields.get('FrameDelay') == ('0' if 'Speed=3' in query else '30') and
              fields.get('CellSize') == '24', f'{query}: Speed and CellSize as given ({fields})')
        path = os.path.join(SERVED, 'texts.reg')
        with open(path, 'w', encoding='latin-1') as out:
            out.write(exported)
        if text is not None:
            read = subprocess.run([SIM, '--reg', path, '--settings'], capture_output=True,
                                  timeout=60)
            out = read.stdout.decode('latin-1')
            check(read.returncode == 0 and f'CustomText={text}\n' in out,
                  f'{query}: the export reads back as the same text ({out[-120:]!r})')
        check(not console, f'{query}: no console output ({console[:2]})')
    # A .reg whose text holds line breaks, imported: the text stays text.
    path = reg_file({k: v for k, v in dict(DEFAULTS, Speed=3).items() if k != 'CustomText'},
                    'breaks.reg')
    with open(path) as given:
        lines = given.read().split('\n')
    # In its place among the 23, as REG_EXPAND_SZ bytes: "A", a line break, "Speed=0".
    lines.insert(lines.index('"CellSize"=dword:00000003') + 1,
                 '"CustomText"=hex(2):' + ','.join('%02x' % b for b in b'A\nSpeed=0\0'))
    with open(path, 'w') as out:
        out.write('\n'.join(lines))
    dom, console = page_dom('import=breaks.reg')
    exported = element(dom, 'reg') or ''
    settings = element(dom, 'engine-settings') or ''
    check((element(dom, 'message') or '') == 'Imported.' and '"Speed"=dword:00000003' in exported
          and 'FrameDelay=0 ' in settings and 'CustomText=A\nSpeed=0\n' in settings,
          f'an imported text with a line break changes no other setting ({element(dom, "message")!r}, '
          f'{settings!r}, {exported[-300:]!r})')


def test_sizes_and_traces_are_bounded():
    # A canvas the browser cannot make, or a trace that would hold the page for minutes: the page
    # says so in its error box and its console, and rains at a size and length it can.
    for query, said in [('screen=20000x20000&seed=1', 'screen=20000x20000 is not a size'),
                        ('screen=8193x100&seed=1', 'screen=8193x100 is not a size'),
                        ('trace=100000&screen=4000x4000&seed=1', 'trace=100000 is more than')]:
        started = time.monotonic()
        dom, console, shot = page_shot(query, 'web-bounded.png', size=(480, 360), budget=5000)
        took = time.monotonic() - started
        lit, regions = rain_regions(shot, 2, 1)
        errors = element(dom, 'errors') or ''
        check(said in errors and any(said in line for line in console) and lit == regions and
              'data-ready="1"' in dom,
              f'{query}: rains ({lit} of {regions} halves) in {took:.1f} s and says why '
              f'({errors.strip()!r}, console {console[:1]})')


def test_hostile_addresses_rain():
    cases = [
        'Density=99999999999999999999&Speed=-7&CellSize=-2147483649&Tracers=1e9',
        'CellSize=abc&Speed=0x&Density=%00%FF&FirstUse=banana',
        'FontName=' + 'W' * 5000 + '&CustomText=' + '%22%5C' * 3000 + '&TextA7=1&CustomOften=9'
        '&FontColour=0x1FFFFFF&TextA8=7&Monitors=-1&Glow=-3&Scrolling=-1&Shocks=2147483647'
        '&CustomSubtle=-99',
        'Glow=2147483648&CellSize=0&Density=9',
        'Clock=1&CellSize=0&Density=9&Scrolling=5&Shocks=5&time=25:99&hour12=banana',
        'Clock=-1&CellSize=7&time=23:59',
        'FontName=%22%3B%7D%3Cscript%3E&Speed=3&Density=9&CellSize=7',
    ]
    for index, query in enumerate(cases):
        dom, console, shot = page_shot(query + '&seed=3&trace=60', f'web-hostile-{index}.png',
                                       size=(480, 360))
        lit, regions = rain_regions(shot, 2, 1)
        fields = settings_of(element(dom, 'engine-settings') or 'settings')
        bounded = (0 <= int(fields.get('Density', -1)) <= 9 and
                   int(fields.get('CellSize', 0)) in (8, 12, 16, 24, 36, 48, 72, 90) and
                   int(fields.get('FrameDelay', -1)) in (0, 10, 30, 150) and
                   int(fields.get('FontColour', -1)) < 1 << 24)
        check(lit >= 1 and bounded and not console and element(dom, 'errors') == '',
              f'hostile address {index} rains ({lit} of {regions} halves) within bounds: '
              f'{fields}, console {console[:2]}')


def test_unreadable_address_values_cost_only_themselves():
    # address, settings the page must run, what the panel names as ignored
    cases = [
        ('Speed=abc&Density=7&Idle=0', {'FrameDelay': '30', 'Density': '7', 'Idle': '0'},
         ['Speed=abc']),
        ('speed=fast&CellSize=2&Tracers=1e9&TextA7=1&FontColour=%23zz0000&Shocks=',
         {'FrameDelay': '30', 'CellSize': '16', 'Tracers': '2', 'TextA7': '1',
          'FontColour': str(0x00FF00), 'Shocks': '2'},
         ['speed=fast', 'Tracers=1e9', 'FontColour=#zz0000', 'Shocks=']),
        ('FirstUse=banana&Density=1&CustomText=abc', {'FirstUse': '0', 'Density': '1'},
         ['FirstUse=banana']),
    ]
    for index, (query, expected, ignored) in enumerate(cases):
        dom, console, shot = page_shot(query + '&seed=3&trace=60', f'web-ignored-{index}.png',
                                       size=(480, 360))
        lit, regions = rain_regions(shot, 2, 1)
        fields = settings_of(element(dom, 'engine-settings') or 'settings')
        wrong = {k: (fields.get(k), v) for k, v in expected.items() if fields.get(k) != v}
        said = element(dom, 'message') or ''
        check(lit == regions and not wrong and not console and element(dom, 'errors') == '',
              f'address {query!r} rains ({lit} of {regions} halves) with the rest read '
              f'(wrong: {wrong}), console {console[:2]}')
        check(said.startswith('Ignored: ') and all(item in said for item in ignored) and
              said.count('=') == len(ignored), f'the panel names what it ignored: {said!r}')


if __name__ == '__main__':
    # The page as published: every file of the folder.
    for name in os.listdir(BUILD):
        if os.path.isfile(os.path.join(BUILD, name)):
            shutil.copy(os.path.join(BUILD, name), SERVED)
    server = http.server.ThreadingHTTPServer(
        ('127.0.0.1', 0), functools.partial(QuietHandler, directory=SERVED))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    BASE = f'http://127.0.0.1:{server.server_address[1]}/index.html'
    # Screenshots are kept under build/ for a person to look at.
    SHOTS = os.path.join(BUILD, '..', 'web-test')
    os.makedirs(SHOTS, exist_ok=True)
    try:
        selected = sys.argv[4:] or [n for n in list(globals()) if n.startswith('test_')]
        for test in selected:
            print('--', test, flush=True)
            globals()[test]()
    finally:
        server.shutdown()
        shutil.rmtree(SERVED, ignore_errors=True)
    print(f'{len(FAILURES)} failed' if FAILURES else 'all passed')
    sys.exit(1 if FAILURES else 0)
