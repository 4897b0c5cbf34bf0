#!/usr/bin/env python3
"""The xscreensaver hack under Xvfb, started as xscreensaver's daemon starts it.

  hack_test.py DRELLOW DRELLOW_SIM FIXTURES [DRELLOW_TSAN]

The daemon refuses to run as root, so the hack is started as it starts hacks: -root with
$XSCREENSAVER_WINDOW naming a window (here one this script made), or -window-id. Checked: its paints
equal drellow-sim's at the same seed and settings; every lit pixel is in the palette; it follows
its window from 1920 x 1080 down to 160 x 120 and up to 3840 x 2160; SIGTERM ends it at once by
that signal, as xscreensaver's own hacks end, and the window's end with exit status 0, nothing
printed; windows of a preview's size for their screen get the preview's cells; katakana come from
whichever installed face has them, or a message says there is none; colours as typed; bad flags
give the usage and exit 1; hostile values still rain; settings files that are no ordinary file of
a settings file's size, window ids beyond X's 32 bits, InputOnly windows and sizes X cannot make
are refused at once with a message; a signal ends it while it waits for an X server. With
DRELLOW_TSAN (a ThreadSanitizer build) its threads run under it. DRELLOW may be a build with
AddressSanitizer: only fontconfig's configuration, kept to the end, is let pass (leaks.supp).
"""
import ctypes
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts',
                                'lib'))
import xvfb  # noqa: E402

DRELLOW, SIM, FIXTURES = sys.argv[1:4]
HERE = os.path.dirname(os.path.abspath(__file__))
TSAN = sys.argv[4] if len(sys.argv) > 4 else None
SHOTS = os.path.join(os.path.dirname(os.path.abspath(DRELLOW)), 'hack-shots')
WORK = tempfile.mkdtemp(prefix='drellow-hack-')
FAILURES = []
# A window's screenshot is taken from the screen: the largest window must fit.
SCREEN = (3840, 2160)
# A window wider than two thirds of that screen: no preview, the rain at its own cell size.
FULL = (2600, 1500)


def check(ok, what):
    print(('ok   ' if ok else 'FAIL ') + (what if len(what) < 400 else what[:400] + '...'), flush=True)
    if not ok:
        FAILURES.append(what)


def start_xvfb(screen=SCREEN):
    return xvfb.start_xvfb(*screen)

class X:
    """The few Xlib calls the tests make windows with, through ctypes: no module to install."""

    def __init__(self, display):
        lib = ctypes.CDLL('libX11.so.6')
        p, w, i, u = ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint
        for name, result, args in [
                ('XOpenDisplay', p, [ctypes.c_char_p]), ('XDefaultRootWindow', w, [p]),
                ('XCreateSimpleWindow', w, [p, w, i, i, u, u, u, w, w]), ('XMapWindow', i, [p, w]),
                ('XResizeWindow', i, [p, w, u, u]), ('XDestroyWindow', i, [p, w]),
                ('XSync', i, [p, i]), ('XCloseDisplay', i, [p]),
                ('XCreateWindow', w, [p, w, i, i, u, u, u, i, u, p, w, p])]:
            getattr(lib, name).restype = result
            getattr(lib, name).argtypes = args
        self.lib = lib
        self.dpy = lib.XOpenDisplay(display.encode())
        assert self.dpy, 'cannot open ' + display

    def window(self, width, height):
        # Magenta: a colour the rain never draws, so any pixel left undrawn shows.
        win = self.lib.XCreateSimpleWindow(self.dpy, self.lib.XDefaultRootWindow(self.dpy), 0, 0,
                                           width, height, 0, 0, 0xFF00FF)
        self.lib.XMapWindow(self.dpy, win)
        self.lib.XSync(self.dpy, 0)
        return win

    def input_only(self, width, height):
        """A window that takes input and shows nothing: no one can draw in it."""
        win = self.lib.XCreateWindow(self.dpy, self.lib.XDefaultRootWindow(self.dpy), 0, 0,
                                     width, height, 0, 0, 2, None, 0, None)
        self.lib.XMapWindow(self.dpy, win)
        self.lib.XSync(self.dpy, 0)
        return win

    def resize(self, win, width, height):
        self.lib.XResizeWindow(self.dpy, win, width, height)
        self.lib.XSync(self.dpy, 0)

    def destroy(self, win):
        self.lib.XDestroyWindow(self.dpy, win)
        self.lib.XSync(self.dpy, 0)


def hack(*args, window=None, program=None, env=None, stdin=None):
    """Starts the hack as the daemon does: -root with $XSCREENSAVER_WINDOW, or the flags given."""
    environment = dict(os.environ, **(env or {}))
    # For a build with AddressSanitizer: the configuration fontconfig keeps to the end is no leak of
    # ours (whole stacks, so the suppression sees where an allocation was made).
    environment.setdefault('LSAN_OPTIONS', 'suppressions=' + os.path.join(HERE, 'leaks.supp') +
                           ':fast_unwind_on_malloc=0:print_suppressions=0')
    if window is not None:
        environment['XSCREENSAVER_WINDOW'] = hex(window)
    # Files, not pipes: a trace can be longer than a pipe holds while nobody reads it.
    out, err = tempfile.TemporaryFile(dir=WORK), tempfile.TemporaryFile(dir=WORK)
    process = subprocess.Popen([program or DRELLOW, *args], env=environment, stdout=out,
                               stderr=err, stdin=stdin)
    process.outputs = (out, err)
    return process


def finish(process, timeout=30):
    process.wait(timeout=timeout)
    texts = []
    for output in process.outputs:
        output.seek(0)
        texts.append(output.read().decode('utf-8', 'replace'))
        output.close()
    return process.returncode, texts[0], texts[1]



def end_within(process, seconds):
    """Exit status and standard error of a process that should end by itself; 'hang' when it
    does not within the seconds, and then it is killed."""
    try:
        code, _, err = finish(process, timeout=seconds)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        return 'hang', ''
    return code, err

def end_measured(process, seconds):
    """As end_within, with the most memory the process held (MB), from the kernel's account."""
    deadline = time.monotonic() + seconds
    while True:
        pid, status, usage = os.wait4(process.pid, os.WNOHANG)
        if pid:
            process.returncode = os.waitstatus_to_exitcode(status)
            _, _, err = finish(process)
            return process.returncode, err, usage.ru_maxrss / 1024
        if time.monotonic() > deadline:
            process.kill()
            process.wait()
            return 'hang', '', 0
        time.sleep(0.02)


def sim(*args):
    return subprocess.run([SIM, *args], capture_output=True, text=True, check=True,
                          timeout=120).stdout


def screenshot(window, name):
    """The window as seen on screen, saved as a PNG under the build folder."""
    os.makedirs(SHOTS, exist_ok=True)
    shot = os.path.join(SHOTS, name)
    for attempt in range(3):
        grab = subprocess.run(['import', '-window', hex(window), shot], capture_output=True,
                              text=True, timeout=60)
        if grab.returncode == 0:
            return shot
        # A window being resized can be refused for a moment.
        time.sleep(0.5)
    raise RuntimeError(f'no screenshot of {hex(window)}: {grab.stderr.strip()}')


def histogram(shot, crop=None):
    """How many pixels of each colour (r, g, b) the screenshot, or a part of it, has."""
    run = subprocess.run(['convert', shot, *(['-crop', crop, '+repage'] if crop else []),
                          '-format', '%c', 'histogram:info:-'], capture_output=True, text=True,
                         check=True)
    counts = {}
    for count, r, g, b in re.findall(r'^\s*(\d+): \(\s*(\d+),\s*(\d+),\s*(\d+)', run.stdout, re.M):
        counts[(int(r), int(g), int(b))] = counts.get((int(r), int(g), int(b)), 0) + int(count)
    return counts


def raw_pixels(shot):
    """Width, height and the RGB bytes of a screenshot, row by row."""
    width, height = map(int, subprocess.run(['identify', '-format', '%w %h', shot],
                                            capture_output=True, text=True, check=True).stdout.split())
    raw = subprocess.run(['convert', shot, '-depth', '8', 'rgb:-'], capture_output=True,
                         check=True).stdout
    return width, height, raw


def palette(colour):
    """The shades of the rain for a chosen colour (0x00BBGGRR), as the saver's palette makes them:
    a channel c becomes W + c * (L - W) / 255, rounded, for each (L, W)."""
    shades = set()
    for level, white in ((0x44, 0), (0x88, 0), (0xBB, 0x55), (0xFF, 0x88)):
        rgb = [(colour >> shift) & 0xFF for shift in (0, 8, 16)]
        shades.add(tuple(white + (c * (level - white) + 127) // 255 for c in rgb))
    return shades


GREEN, AMBER = 0x0000FF00, 0x0000BFFF


BLACK, MAGENTA = (0, 0, 0), (255, 0, 255)


def lit_outside(counts, colour):
    """Lit pixels, and those of colours outside the palette of `colour` and black."""
    allowed = palette(colour) | {BLACK}
    lit = sum(n for p, n in counts.items() if p != BLACK)
    return lit, {p: n for p, n in counts.items() if p not in allowed}


def reg_file(values, name):
    """A store as the dialog writes it: FirstUse false, the dialog's defaults under `values`, then
    the values beyond the 23 that are given."""
    lines = ['REGEDIT4', '', r'[HKEY_CURRENT_USER\Software\Drellow107]', '"FirstUse"=dword:00000000']
    for key, value in dict(DEFAULTS, **values).items():
        if key in ('CustomText', 'FontName'):
            lines.append('"%s"="%s"' % (key, value))
        else:
            lines.append('"%s"=dword:%08x' % (key, int(value) & 0xFFFFFFFF))
    path = os.path.join(WORK, name)
    with open(path, 'w', encoding='latin-1') as out:
        out.write('\n'.join(lines) + '\n')
    return path


def flag_name(value_name):
    return re.sub(r'(?<!^)([A-Z])', r'-\1', value_name).lower()


DEFAULTS = {'Speed': 1, 'Tracers': 2, 'Erasers': 2, 'Density': 4, 'Scrolling': 2, 'Shocks': 2,
            'CustomSubtle': 9, 'CustomOften': 3, 'CellSize': 3, 'CustomText': 'ZENTHA',
            'FontName': 'Courier New', 'FontBold': 1, 'FontMirror': 1, 'FontFlash': 1,
            'TextA1': 1, 'TextA2': 1, 'TextA3': 0, 'TextA4': 0, 'TextA5': 0, 'TextA6': 0,
            'TextA7': 0, 'Idle': 1}
CONFIGURED = {'Speed': 2, 'Tracers': 4, 'Erasers': 1, 'Density': 7, 'Scrolling': 5, 'Shocks': 3,
              'CustomSubtle': 5, 'CustomOften': 7, 'CellSize': 2, 'CustomText': 'MATRIX',
              'FontName': 'Lucida Console', 'FontBold': 0, 'FontMirror': 0, 'FontFlash': 0,
              'TextA1': 1, 'TextA2': 0, 'TextA3': 1, 'TextA4': 0, 'TextA5': 1, 'TextA6': 1,
              'TextA7': 1, 'Idle': 0}


def test_paints_equal_drellow_sims(x):
    # name, how it is started, settings as flags (or a .reg file), window size, seed, frames, and
    # whether that size is a preview's on this 3840 x 2160 screen (at most two thirds of it)
    cases = [
        ('-root, defaults, the whole screen', 'root', None, {}, SCREEN, 3, 40, False),
        ('-window-id, configured .reg, 2600x1500', 'id', os.path.join(FIXTURES, 'configured.reg'),
         {}, (2600, 1500), 4242, 40, False),
        ('-root, flags, bands over 4000x1200', 'root', None, dict(Speed=3, Density=9),
         (4000, 1200), 12345, 25, False),
        ('-window-id, katakana in amber as flags, 3000x1000', 'id', None,
         dict(TextA8=1, TextA6=1, FontColour='#FFBF00'), (3000, 1000), 11, 30, False),
        ('-window-id, katakana in amber as flags, 800x600 (a preview here)', 'id', None,
         dict(TextA8=1, TextA6=1, FontColour='#FFBF00'), (800, 600), 11, 30, True),
        ('-root, the settings dialog preview, 160x120', 'root', None, {}, (160, 120), 7, 40, True),
        # A glow changes pixels only, never what is painted where.
        ('-window-id, strong glow in large cells, 3000x1000', 'id', None,
         dict(Glow=2, CellSize=6), (3000, 1000), 8, 30, False),
        # The clock at the time the tests fix, on bands and in the preview.
        ('-root, the clock on bands over 4000x1200', 'root', None, dict(Clock=1, Density=9),
         (4000, 1200), 5, 40, False),
        ('-window-id, the clock in the preview, 160x120', 'id', None, dict(Clock=1), (160, 120),
         7, 40, True),
    ]
    for name, how, reg, values, size, seed, frames, preview in cases:
        win = x.window(*size)
        flags = []
        for key, value in values.items():
            flags += ['-' + flag_name(key), str(value)]
        if reg:
            flags += ['-settings', reg]
        start = ['-root'] if how == 'root' else ['-window-id', str(win)]
        run = hack(*start, *flags, '-seed', str(seed), '-time', '21:48', '-frames', str(frames),
                   '-trace-hash', window=win if how == 'root' else None)
        code, out, err = finish(run)
        x.destroy(win)
        if values and not reg:
            # The same store as a .reg file: the colour as the store holds it, 0x00BBGGRR.
            reg = reg_file({k: AMBER if v == '#FFBF00' else v for k, v in values.items()},
                           'case.reg')
        args = (['--reg', reg] if reg else []) + ['--screen', '%dx%d' % size, '--seed', str(seed),
                                                  '--time', '21:48', '--frames', str(frames),
                                                  '--tiled', '--hash']
        if preview:
            args.append('--preview')
        expected = sim(*args).strip()
        check(code == 0 and out.strip() == expected and not err,
              f'paints of {name}: hack {out.strip()!r} (exit {code}, {err.strip()!r}), '
              f'drellow-sim {expected}')
    tiles = sim('--screen', '4000x1200', '--frames', '0', '--tiled').count('\ntile ')
    check(tiles >= 1, f'4000x1200 is laid out in bands ({tiles + 1})')


def test_pixels_in_palette(x):
    win = x.window(*FULL)
    # -root with $XSCREENSAVER_WINDOW: green by default, amber when asked, every lit pixel a shade.
    for name, flags, colour in [('green', [], GREEN),
                                ('amber', ['-font-colour', '#FFBF00'], AMBER)]:
        run = hack('-root', '-speed', '3', '-density', '9', '-shocks', '9', *flags, window=win)
        time.sleep(2.5)
        counts = histogram(screenshot(win, f'hack-{name}.png'))
        run.send_signal(signal.SIGTERM)
        code, _, err = finish(run)
        lit, strays = lit_outside(counts, colour)
        check(lit > FULL[0] * FULL[1] // 50 and not strays,
              f'{name}: {lit} lit pixels, all in the palette (outside it: {dict(list(strays.items())[:5])})')
        check(code == -signal.SIGTERM and not err,
              f'{name}: SIGTERM ends it by the signal, nothing printed ({code}, {err!r})')
    x.destroy(win)


def blend_to_black(pixel, shades, slack=1):
    """Whether a pixel is one of the shades darkened by one factor towards black."""
    for shade in shades:
        top = max(range(3), key=lambda i: shade[i])
        t = pixel[top] / shade[top]
        if t <= 1 and all(abs(pixel[i] - shade[i] * t) <= slack + 0.01 for i in range(3)):
            return True
    return False


def test_glow(x):
    # Glyphs glow with halos of their own colour: every lit pixel is a shade of the palette or a
    # blend of one with black, in green and in amber with the katakana, and many are halo.
    win = x.window(*FULL)
    for name, flags, colour in [('green', ['-glow', '2'], GREEN),
                                ('amber-katakana', ['-glow', '1', '-font-colour', '#FFBF00',
                                                    '-text-a8', '1', '-cell-size', '7'], AMBER)]:
        run = hack('-root', '-speed', '3', '-density', '9', *flags, window=win)
        time.sleep(2.5)
        counts = histogram(screenshot(win, f'hack-glow-{name}.png'))
        run.send_signal(signal.SIGTERM)
        code, _, err = finish(run)
        shades = palette(colour)
        lit = sum(n for p, n in counts.items() if p != BLACK)
        halo = sum(n for p, n in counts.items() if p != BLACK and p not in shades)
        strays = {p: n for p, n in counts.items() if p != BLACK and not blend_to_black(p, shades)}
        check(lit > FULL[0] * FULL[1] // 50 and halo > lit // 20 and not strays,
              f'glow, {name}: {lit} lit pixels, {halo} of them halo, all of the palette\'s hue '
              f'(outside it: {dict(list(strays.items())[:5])})')
        check(code == -signal.SIGTERM and not err,
              f'glow, {name}: SIGTERM ends it by the signal, nothing printed ({code}, {err!r})')
    x.destroy(win)


def test_katakana(x):
    # Only the katakana class: the trace paints many different katakana, and the screen shows
    # many different glyph images, every pixel in the palette.
    win = x.window(*FULL)
    only = ['-text-a1', '0', '-text-a2', '0', '-text-a8', '1', '-font-mirror', '0', '-speed', '3',
            '-density', '9']
    run = hack('-root', *only, '-seed', '5', '-frames', '200', '-trace', window=win)
    code, out, err = finish(run)
    # Glyphs drawn, but not the spaces of empty cells that a shock ring paints over.
    glyphs = {int(m) for m in re.findall(r'^paint \d+ \d+ (\d+) [1-4]$', out, re.M)} - {32}
    kana = {g for g in glyphs if 0xA6 <= g <= 0xDD}
    check(code == 0 and len(kana) >= 40 and kana == glyphs,
          f'katakana: {len(kana)} different katakana painted, nothing else ({sorted(glyphs - kana)[:5]})')
    run = hack('-root', *only, window=win)
    time.sleep(2.5)
    shot = screenshot(win, 'hack-katakana.png')
    run.send_signal(signal.SIGTERM)
    finish(run)
    _, strays = lit_outside(histogram(shot), GREEN)
    # Cells of 24 x 24 pixels: how many different shapes are lit.
    width, height, raw = raw_pixels(shot)
    images = set()
    for top in range(0, height - 23, 24):
        for left in range(0, width - 23, 24):
            cell = bytes(any(raw[((top + y) * width + left + x) * 3:((top + y) * width + left + x) * 3 + 3])
                         for y in range(24) for x in range(24))
            if any(cell):
                images.add(cell)
    check(len(images) >= 30 and not strays,
          f'katakana: {len(images)} different glyph images on screen, all in the palette')
    x.destroy(win)


def test_follows_its_window(x):
    win = x.window(1920, 1080)
    # Cells of 16 pixels: 3840 pixels are 240 columns, more than one engine's grid holds.
    run = hack('-window-id', str(win), '-density', '9', '-cell-size', '2', '-trace')
    time.sleep(1.5)
    x.resize(win, 160, 120)
    time.sleep(1.5)
    small = histogram(screenshot(win, 'hack-160x120.png'))
    x.resize(win, 3840, 2160)
    time.sleep(3)
    large = screenshot(win, 'hack-3840x2160.png')
    alive = run.poll() is None
    run.send_signal(signal.SIGTERM)
    code, out, err = finish(run)
    tiles = re.findall(r'^tile (\d+) (\d+) (\d+) (\d+)$', out, re.M)
    check(alive and code == -signal.SIGTERM and not err,
          f'resized: still running, exit {code}, stderr {err!r}')
    check(sum(n for p, n in small.items() if p not in (BLACK, MAGENTA)) > 0 and
          MAGENTA not in small, f'rain in the 160x120 window, nothing left undrawn')
    check(len(tiles) >= 2 and int(tiles[-1][2]) == 3840 and all(int(t[3]) == 2160 for t in tiles),
          f'bands across 3840x2160: {tiles}')
    # Rain in every eighth of the large window's width, and nothing left undrawn (magenta).
    magenta = histogram(large).get(MAGENTA, 0)
    width, height, raw = raw_pixels(large)
    rained = 0
    for i in range(8):
        strip = b''.join(raw[(y * width + i * width // 8) * 3:(y * width + (i + 1) * width // 8) * 3]
                         for y in range(0, height, 2))
        rained += strip.count(0) != len(strip)
    check(rained == 8 and magenta == 0,
          f'3840x2160: rain in {rained} of 8 strips, {magenta} pixels left undrawn')
    x.destroy(win)


def test_ends_at_once(x):
    win = x.window(640, 480)
    # SIGTERM, as the daemon ends a hack; SIGINT, as a terminal does.
    for name in ('SIGTERM', 'SIGINT'):
        run = hack('-root', window=win)
        time.sleep(1)
        asked = time.monotonic()
        run.send_signal(getattr(signal, name))
        code, _, err = finish(run)
        took = time.monotonic() - asked
        # As xscreensaver's own hacks: cleaned up, then ended by the signal itself, which the
        # daemon's log calls a normal end.
        check(code == -getattr(signal, name) and took < 1 and not err,
              f'{name}: ended by it ({code}) after {took:.2f} s, stderr {err!r}')
    # Its window destroyed under it: it ends too, quietly.
    run = hack('-root', window=win)
    time.sleep(1)
    asked = time.monotonic()
    x.destroy(win)
    code, err = end_within(run, 5)
    took = time.monotonic() - asked
    check(code == 0 and took < 1 and not err,
          f'window destroyed: exit {code} after {took:.2f} s, stderr {err!r}')


def test_saver_mode_makes_no_window(x):
    def top_windows():
        tree = subprocess.run(['xwininfo', '-root', '-children'], capture_output=True, text=True,
                              check=True).stdout
        return set(re.findall(r'^\s+(0x[0-9a-f]+)', tree, re.M))
    win = x.window(320, 240)
    before = top_windows()
    run = hack('-root', window=win)
    time.sleep(1)
    during = top_windows()
    run.send_signal(signal.SIGTERM)
    finish(run)
    check(during == before, f'-root makes no window of its own ({sorted(during - before)})')
    # -window does, and a key ends it.
    run = hack('-window', '-geometry', '400x300')
    time.sleep(1.5)
    found = subprocess.run(['xdotool', 'search', '--name', '^drellow$'], capture_output=True,
                           text=True).stdout.split()
    if found:
        # Only the press: the hack is gone before a release could reach its window.
        subprocess.run(['xdotool', 'keydown', '--window', found[0], 'q'], capture_output=True)
    code, err = end_within(run, 5)
    check(len(found) == 1 and code == 0 and not err,
          f'-window opens a window ({found}), a key ends it with exit {code} ({err!r})')
    x.destroy(win)


def test_bad_flags_and_hostile_values(x):
    bad_reg = os.path.join(WORK, 'bad.reg')
    with open(bad_reg, 'w') as out:
        out.write('REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Drellow107]\n"Density"=dword:7\n'
                  '"Speed"=hex:1g\n')
    for args, wanted in [(['-bogus'], 'usage:'), (['--no-such-flag', '1'], 'usage:'),
                         (['-root', 'extra'], 'usage:'), (['-window-id', 'nope'], 'usage:'),
                         (['-density'], 'usage:'), (['-settings', bad_reg], 'line 5'),
                         (['-settings', bad_reg + '.missing'], 'cannot open')]:
        code, out, err = finish(hack(*args))
        check(code == 1 and wanted in err and not out,
              f'{" ".join(args)}: exit {code}, "{wanted}" on stderr ({err.strip()[:80]!r})')
    code, _, err = finish(hack('-window-id', '0x7fffff0'))
    check(code == 1 and 'no window' in err, f'a window that does not exist: exit {code} ({err.strip()!r})')
    code, out, _ = finish(hack('-help'))
    check(code == 0 and '-cell-size' in out and '-trace-hash' in out, '-help prints the usage')

    win = x.window(800, 600)
    hostile = ['-density', '99999999999', '-cell-size', '-5', '-speed', 'fast', '-tracers',
               '0x7fffffff', '-erasers', '-2147483649', '-shocks', '1e9', '-font-name', 'W' * 5000,
               '-custom-text', '\u00e9\u2603' * 2000, '-custom-often', '9', '-text-a7', '1',
               '-font-colour', '#zzzzzz', '-text-a8', '7', '-monitors', '-1', '-glow', '99',
               '-first-use', 'no', '-custom-subtle', '', '-fps']
    run = hack('-root', *hostile, window=win)
    time.sleep(2.5)
    counts = histogram(screenshot(win, 'hack-hostile.png'))
    alive = run.poll() is None
    run.send_signal(signal.SIGTERM)
    code, _, err = finish(run)
    lit = sum(n for p, n in counts.items() if p != BLACK)
    # Only the colour is worth a word: the rest a person did not type in a settings field.
    told = err.strip().splitlines()
    check(alive and lit > 500 and code == -signal.SIGTERM and len(told) == 1 and
          '#zzzzzz' in told[0] and 'green' in told[0],
          f'hostile values: rain ({lit} lit pixels), exit {code}, stderr {err.strip()[:200]!r}')
    x.destroy(win)


def test_hostile_settings_files(x):
    # Files someone else made: each is refused at once, naming the file and why, without reading
    # a device or a pipe, or holding a huge file. (Memory is bounded widely, to catch a reader
    # that grows with what it reads.)
    deep = os.path.join(WORK, 'deep.reg')
    with open(deep, 'w') as out:
        out.write('REGEDIT4\n')
        line = '[HKEY_CURRENT_USER\\Software' + ('\\' + 'n' * 255) * 511 + ']\n'
        while out.tell() < 50 << 20:
            out.write(line)
    silent = subprocess.Popen(['sleep', '100'], stdout=subprocess.PIPE)
    for path, reason, stdin in [
            ('/dev/zero', 'not a regular file', None), ('/dev/urandom', 'not a regular file', None),
            ('/dev/stdin', 'not a regular file', silent.stdout),
            (WORK, 'a directory, not a settings file', None),
            (deep, 'larger than a settings file can be (1048576 bytes at most)', None),
            (deep + '.missing', 'cannot open it: No such file or directory', None)]:
        started = time.monotonic()
        code, err, megabytes = end_measured(hack('-window', '-settings', path, stdin=stdin), 10)
        took = time.monotonic() - started
        check(code == 1 and f'drellow: {path}: {reason}' in err and megabytes < 256,
              f'-settings {path}: exit {code} after {took:.2f} s, {megabytes:.0f} MB, {err.strip()!r}')
    silent.kill()
    silent.wait()
    os.remove(deep)


def test_window_ids_and_geometry(x):
    win = x.window(320, 240)
    # An id beyond 32 bits would be cut on the wire: drawn in one window, watched in another.
    for given in (hex(win + (1 << 32)), str(win + (1 << 32)), '-1', f'{win} '):
        code, err = end_within(hack('-root', env={'XSCREENSAVER_WINDOW': given}), 10)
        check(code == 1 and 'XSCREENSAVER_WINDOW is no window id' in err,
              f'$XSCREENSAVER_WINDOW={given!r}: exit {code} ({err.strip()!r})')
        code, err = end_within(hack('-window-id', given), 10)
        check(code == 1 and 'usage:' in err, f'-window-id {given!r}: exit {code}')
    hidden = x.input_only(320, 240)
    for args, env in [(['-window-id', hex(hidden)], None),
                      (['-root'], {'XSCREENSAVER_WINDOW': hex(hidden)})]:
        code, err = end_within(hack(*args, env=env), 10)
        check(code == 1 and 'is InputOnly' in err, f'an InputOnly window {args}: exit {code} ({err.strip()!r})')
    for geometry in ('65536x65536', '800x600+40000+0'):
        code, err = end_within(hack('-window', '-geometry', geometry), 10)
        check(code == 1 and 'an X window is at most 65535 x 65535' in err and 'BadValue' not in err,
              f'-geometry {geometry}: exit {code} ({err.strip()!r})')
    x.destroy(hidden)
    x.destroy(win)


def test_signal_while_starting(x):
    # An X server that takes the connection and never answers: the hack waits in XOpenDisplay,
    # and the daemon's SIGTERM must still end it.
    import socket
    number = next(n for n in range(150, 200) if not os.path.exists(f'/tmp/.X11-unix/X{n}'))
    path = f'/tmp/.X11-unix/X{number}'
    stalled = socket.socket(socket.AF_UNIX)
    stalled.bind(path)
    stalled.listen(4)
    try:
        for name in ('SIGTERM', 'SIGINT'):
            run = hack('-window', '-display', f':{number}')
            time.sleep(1)
            asked = time.monotonic()
            run.send_signal(getattr(signal, name))
            code, err = end_within(run, 10)
            took = time.monotonic() - asked
            wanted = -getattr(signal, name)
            check(code == wanted and took < 1 and not err,
                  f'{name} while the X server does not answer: exit {code} after {took:.2f} s ({err!r})')
    finally:
        stalled.close()
        os.remove(path)

def setup_line(out):
    """The engines' first setup line of a trace, as a dict of its numbers."""
    line = re.search(r'^setup (.*)$', out, re.M)
    return dict(re.findall(r'(\w+)=(\d+)', line[1])) if line else {}


def test_preview_sizes(x):
    # On an ordinary 1920 x 1080 screen: the settings panes of xscreensaver and MATE are previews
    # (cells of 5 pixels, glyphs of 4), a saver's window is not, up to two thirds of each side.
    server, display = start_xvfb((1920, 1080))
    try:
        small = X(display)
        for size, preview in [((665, 373), True), ((480, 300), True), ((160, 120), True),
                              ((1280, 720), True), ((1300, 740), False), ((1920, 1080), False),
                              ((1920, 500), False), ((800, 1080), False)]:
            win = small.window(*size)
            code, out, err = finish(hack('-window-id', str(win), '-frames', '1', '-trace',
                                         env={'DISPLAY': display}))
            small.destroy(win)
            font = setup_line(out).get('FontSize')
            check(code == 0 and font == ('4' if preview else '23') and not err,
                  f'{size[0]}x{size[1]} on 1920x1080 is {"" if preview else "no "}preview: '
                  f'FontSize={font} (exit {code}, {err.strip()[:80]!r})')
    finally:
        server.terminate()
        server.wait()


def katakana_files():
    """The font files of every installed face that has all the half-width katakana, by family."""
    listed = subprocess.run(['fc-list', ':charset=ff61-ff9f', 'file', 'family'],
                            capture_output=True, text=True, check=True).stdout
    files = {}
    for line in listed.splitlines():
        path, _, family = line.partition(': ')
        files.setdefault(family.split(',')[0].strip(), set()).add(path.strip())
    return files


def fontconfig_without(files, name):
    """A fontconfig file that is the system's with these font files left out."""
    globs = ''.join(f'<glob>{path}</glob>' for path in sorted(files))
    path = os.path.join(WORK, name)
    with open(path, 'w') as out:
        out.write('<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "fonts.dtd"><fontconfig>'
                  '<include ignore_missing="yes">/etc/fonts/fonts.conf</include>'
                  f'<selectfont><rejectfont>{globs}</rejectfont></selectfont></fontconfig>')
    return path


def test_katakana_from_any_face(x):
    # The katakana as the only class, with fonts taken away: they come from whichever face is
    # left that has them, or a message says none has.
    faces = katakana_files()
    every = set().union(*faces.values()) if faces else set()
    cases = [('without IPAGothic', 'IPAGothic', True)]
    for keep in ('IPAMincho', 'Droid Sans Fallback'):
        cases.append((f'only {keep} has them', keep, True))
    cases.append(('no face has them', None, False))
    win = x.window(800, 600)
    only = ['-text-a1', '0', '-text-a2', '0', '-text-a8', '1', '-speed', '3', '-density', '9']
    for name, face, drawn in cases:
        if face == 'IPAGothic':
            gone = {f for fam, paths in faces.items() if fam.startswith('IPAGothic') or
                    fam.startswith('IPAPGothic') for f in paths}
        elif face:
            gone = every - faces.get(face, set())
        else:
            gone = every
        present = face is None or face == 'IPAGothic' or face in faces
        config = fontconfig_without(gone, 'fonts-%d.conf' % cases.index((name, face, drawn)))
        code, out, err = finish(hack('-root', *only, '-seed', '5', '-frames', '120', '-trace',
                                     window=win, env={'FONTCONFIG_FILE': config}))
        glyphs = {int(m) for m in re.findall(r'^paint \d+ \d+ (\d+) [1-4]$', out, re.M)} - {32}
        kana = {g for g in glyphs if 0xA6 <= g <= 0xDD}
        if drawn:
            check(present and code == 0 and len(kana) >= 40 and kana == glyphs and not err,
                  f'katakana {name}: {len(kana)} drawn, others {sorted(glyphs - kana)[:5]}, '
                  f'{err.strip()[:100]!r}')
        else:
            check(code == 0 and not kana and 'katakana' in err,
                  f'katakana, {name}: none drawn ({len(kana)}) and said so: {err.strip()[:100]!r}')
    x.destroy(win)


def test_values_as_xscreensaver_hands_them_over(x):
    # ~/.xscreensaver wraps a long command line inside a quoted value; its reader gives the break
    # back as blanks and tabs. The font is still found: the same pixels as its name typed plainly,
    # not those of the fallback face. The custom characters draw no tab.
    wrap = '     \t\t\t\t  '
    win = x.window(800, 600)
    shots = {}
    for name, face in [('plain', 'Noto Sans Mono CJK JP'), ('wrapped', 'Noto' + wrap + 'Sans Mono CJK JP'),
                       ('unknown', 'No Such Face At All')]:
        code, _, err = finish(hack('-window-id', str(win), '-font-name', face, '-seed', '9',
                                   '-frames', '30', '-density', '9'))
        shots[name] = raw_pixels(screenshot(win, f'hack-font-{name}.png'))[2]
        check(code == 0 and not err, f'font {name}: exit {code}, {err.strip()[:80]!r}')
    check(shots['plain'] == shots['wrapped'] != shots['unknown'],
          'a wrapped face name finds the face, whose glyphs differ from the fallback face')
    text = 'ZENTHA 0123456789' + wrap + 'ABCDEFGHIJKLMNOP'
    code, out, err = finish(hack('-root', '-text-a7', '1', '-custom-text', text, '-custom-often',
                                 '9', '-custom-subtle', '9', '-seed', '3', '-frames', '120',
                                 '-trace', window=win))
    glyphs = {int(m) for m in re.findall(r'^paint \d+ \d+ (\d+) [1-4]$', out, re.M)}
    allowed = {ord(c) for c in 'ZENTHA 0123456789ABCDEFGHIJKLMNOP'}
    check(code == 0 and glyphs and glyphs <= allowed,
          f'wrapped custom characters: no tab or stray glyph drawn ({sorted(glyphs - allowed)})')
    x.destroy(win)


def test_threads_under_thread_sanitizer(x):
    if not TSAN:
        return
    win = x.window(1920, 1080)
    env = {'TSAN_OPTIONS': 'halt_on_error=1 suppress_equal_addresses=0 exitcode=66'}
    run = hack('-root', '-speed', '3', window=win, program=TSAN, env=env)
    time.sleep(2)
    x.resize(win, 4000, 1200)
    time.sleep(2)
    x.resize(win, 160, 120)
    time.sleep(1)
    run.send_signal(signal.SIGTERM)
    code, _, err = finish(run, timeout=60)
    check(code == -signal.SIGTERM and 'ThreadSanitizer' not in err,
          f'ThreadSanitizer: resized twice and ended, exit {code}, {err.strip()[:300]!r}')
    # A pacing thread waiting for a frame when the window goes.
    run = hack('-root', '-speed', '3', window=win, program=TSAN, env=env)
    time.sleep(2)
    x.destroy(win)
    code, _, err = finish(run, timeout=60)
    check(code == 0 and 'ThreadSanitizer' not in err,
          f'ThreadSanitizer: window destroyed, exit {code}, {err.strip()[:300]!r}')


def main():
    server, display = start_xvfb()
    os.environ['DISPLAY'] = display
    try:
        x = X(display)
        for test in (test_paints_equal_drellow_sims, test_pixels_in_palette, test_glow, test_katakana,
                     test_follows_its_window, test_ends_at_once, test_saver_mode_makes_no_window,
                     test_bad_flags_and_hostile_values, test_hostile_settings_files,
                     test_window_ids_and_geometry, test_signal_while_starting, test_preview_sizes,
                     test_katakana_from_any_face, test_values_as_xscreensaver_hands_them_over,
                     test_threads_under_thread_sanitizer):
            started = time.monotonic()
            test(x)
            print(f'-- {test.__name__}: {time.monotonic() - started:.1f} s', flush=True)
    finally:
        server.terminate()
        server.wait()
    if FAILURES:
        print(f'{len(FAILURES)} failed')
        sys.exit(1)
    print('all hack tests passed')


main()
