#!/usr/bin/env python3
"""The Wayland program on headless sway (and weston), as the desktops run it.

  wayland_test.py DRELLOW_WAYLAND DRELLOW_SIM FIXTURES [DRELLOW_WAYLAND_TSAN]

Checked: the wallpaper's paints on two outputs of different sizes equal drellow-sim's for each size
and seed, and every lit pixel is a shade of the palette (green, amber); the katakana; a mode change
and a new output followed at once; the saver ends on a key, a button, a scroll and sustained pointer
movement but not on the pointer's enter or a nudge, and swayidle starts it; a full-screen window over
the wallpaper stops its frames until it goes; --window full screen on sway and on weston; SIGTERM and
SIGINT end it within a second at any moment of its start, and so does the compositor's end; bad flags
and settings files are refused, hostile values still rain; with DRELLOW_WAYLAND_TSAN (a
ThreadSanitizer build) its threads run under it. Screenshots go under the build folder.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compositor  # noqa: E402

PROGRAM, SIM, FIXTURES = (os.path.abspath(p) for p in sys.argv[1:4])
TSAN = os.path.abspath(sys.argv[4]) if len(sys.argv) > 4 else None
SHOTS = os.path.join(os.path.dirname(PROGRAM), 'wayland-shots')
WORK = tempfile.mkdtemp(prefix='drellow-wayland-')
os.chmod(WORK, 0o755)
# The test's user reads the fixtures, whatever the checkout's own permissions (a clone may be
# private to root).
FIXTURES = shutil.copytree(FIXTURES, os.path.join(WORK, 'fixtures'))
FAILURES = []
BLACK = (0, 0, 0)
GREEN, AMBER = 0x0000FF00, 0x0000BFFF


def check(ok, what):
    print(('ok   ' if ok else 'FAIL ') + (what if len(what) < 400 else what[:400] + '...'), flush=True)
    if not ok:
        FAILURES.append(what)


class Run:
    """The program started as the compositor's user, its output in files so a long trace never
    blocks it."""

    def __init__(self, wl, *args, program=None, env=None):
        self.out = tempfile.NamedTemporaryFile(dir=WORK, delete=False)
        self.err = tempfile.NamedTemporaryFile(dir=WORK, delete=False)
        self.process = wl.popen([program or PROGRAM, *args], env=env, stdout=self.out, stderr=self.err)
        self.pid = self.process.pid

    def alive(self):
        return self.process.poll() is None

    def stdout(self):
        with open(self.out.name, encoding='utf-8', errors='replace') as f:
            return f.read()

    def stderr(self):
        with open(self.err.name, encoding='utf-8', errors='replace') as f:
            return f.read()

    def end_within(self, seconds):
        """Its exit status, or 'hang' (and it is killed) when it does not end within the seconds."""
        try:
            return self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return 'hang'

    def stop(self, sig=signal.SIGTERM, seconds=5):
        if self.alive():
            self.process.send_signal(sig)
        return self.end_within(seconds)


def clean_end(code, sig=signal.SIGTERM):
    # Status 0, or ended by the signal itself after cleaning up.
    return code in (0, -sig)


def sim(*args):
    return subprocess.run([SIM, *args], capture_output=True, text=True, check=True,
                          timeout=120).stdout


def flag_name(value_name):
    return re.sub(r'(?<!^)([A-Z])', r'-\1', value_name).lower()


def settings_file(name, lines):
    path = os.path.join(WORK, name)
    with open(path, 'w', encoding='latin-1') as out:
        out.write('REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Drellow107]\n' + ''.join(l + '\n' for l in lines))
    os.chmod(path, 0o644)
    return path


# The dialog's defaults, which flags start from as the hack's do.
DEFAULTS = {'FirstUse': 0, 'Speed': 1, 'Tracers': 2, 'Erasers': 2, 'Density': 4, 'Scrolling': 2,
            'Shocks': 2, 'CustomSubtle': 9, 'CustomOften': 3, 'CellSize': 3, 'CustomText': 'ZENTHA',
            'FontName': 'Courier New', 'FontBold': 1, 'FontMirror': 1, 'FontFlash': 1, 'TextA1': 1,
            'TextA2': 1, 'TextA3': 0, 'TextA4': 0, 'TextA5': 0, 'TextA6': 0, 'TextA7': 0, 'Idle': 1}


def store_file(name, values):
    """The store that flags give: the dialog's defaults under the values (numbers or text)."""
    lines = []
    for key, value in dict(DEFAULTS, **values).items():
        if isinstance(value, str):
            lines.append('"%s"="%s"' % (key, value))
        else:
            lines.append('"%s"=dword:%08x' % (key, value & 0xFFFFFFFF))
    return settings_file(name, lines)


def as_flags(values):
    flags = []
    for key, value in values.items():
        flags += ['-' + flag_name(key), '#FFBF00' if (key, value) == ('FontColour', AMBER) else str(value)]
    return flags


def palette(colour):
    """The rain's shades for a colour 0x00BBGGRR: a channel c becomes W + c * (L - W) / 255."""
    shades = set()
    for level, white in ((0x44, 0), (0x88, 0), (0xBB, 0x55), (0xFF, 0x88)):
        rgb = [(colour >> shift) & 0xFF for shift in (0, 8, 16)]
        shades.add(tuple(white + (c * (level - white) + 127) // 255 for c in rgb))
    return shades


def colours(pixels):
    counts = {}
    for i in range(0, len(pixels), 3):
        p = pixels[i:i + 3]
        counts[p] = counts.get(p, 0) + 1
    return {tuple(p): n for p, n in counts.items()}


def lit_and_strays(counts, colour):
    allowed = palette(colour) | {BLACK}
    lit = sum(n for p, n in counts.items() if p != BLACK)
    return lit, {p: n for p, n in counts.items() if p not in allowed}


def save(name, width, height, pixels):
    os.makedirs(SHOTS, exist_ok=True)
    path = os.path.join(SHOTS, name + '.ppm')
    with open(path, 'wb') as out:
        out.write(b'P6\n%d %d\n255\n' % (width, height) + pixels)
    return path


def strips_rained(width, height, pixels, strips=8):
    """In how many of the picture's vertical strips something is lit."""
    rained = 0
    for i in range(strips):
        left, right = i * width // strips, (i + 1) * width // strips
        if any(any(pixels[(y * width + left) * 3:(y * width + right) * 3]) for y in range(0, height, 3)):
            rained += 1
    return rained


def output_hashes(text, names):
    """Each output's paint hash from -trace-hash, one line per output, 'NAME HASH' or
    'NAME WIDTHxHEIGHT HASH': {name: (size or None, hash)}."""
    found = {}
    for line in text.split('\n'):
        words = line.split()
        if len(words) in (2, 3) and words[0] in names:
            found[words[0]] = (words[1] if len(words) == 3 else None, words[-1])
    return found


def hash_matches(got, size, expected):
    """Whether an output's (size, hash) is drellow-sim's hash for that size."""
    return got is not None and got[1] == expected and got[0] in (None, size)


def test_wallpaper_paints_equal_drellow_sims(sway):
    # name, settings as flags, or a settings file; seed, frames
    cases = [
        ('defaults', None, None, 3, 40),
        ('configured .reg', None, os.path.join(FIXTURES, 'configured.reg'), 4242, 40),
        ('fast and dense flags', dict(Speed=3, Density=9), None, 12345, 30),
        ('katakana in amber as flags', dict(TextA8=1, TextA6=1, FontColour=AMBER), None, 11, 30),
        ('small cells as flags', dict(CellSize=1, Shocks=5), None, 77, 30),
    ]
    outputs = sway.outputs()
    names = sorted(outputs)
    for name, values, reg, seed, frames in cases:
        args = as_flags(values) if values else ['-settings', reg] if reg else []
        if values:
            reg = store_file('flags.reg', values)
        run = Run(sway, '--wallpaper', *args, '-seed', str(seed), '-frames', str(frames), '-trace-hash')
        code = run.end_within(60)
        got = output_hashes(run.stdout(), names)
        for output in names:
            mode = outputs[output]['current_mode']
            size = '%dx%d' % (mode['width'], mode['height'])
            expected = sim(*(['--reg', reg] if reg else []), '--screen', size, '--seed', str(seed),
                           '--frames', str(frames), '--tiled', '--hash').strip()
            check(code == 0 and hash_matches(got.get(output), size, expected) and not run.stderr(),
                  f'wallpaper paints, {name}, {output} at {size}: {got.get(output)!r} (exit {code}, '
                  f'{run.stderr().strip()[:200]!r}), drellow-sim {expected}')


def test_wallpaper_pixels_in_palette(sway):
    for name, flags, colour in [('green', [], GREEN), ('amber', ['-font-colour', '#FFBF00'], AMBER)]:
        run = Run(sway, '--wallpaper', '-speed', '3', '-density', '9', '-shocks', '9', *flags)
        time.sleep(2.5)
        for output in sorted(sway.outputs()):
            width, height, pixels = sway.grim(output)
            save(f'wallpaper-{name}-{output}', width, height, pixels)
            lit, strays = lit_and_strays(colours(pixels), colour)
            check(lit > width * height // 50 and not strays,
                  f'{name} wallpaper on {output}: {lit} lit pixels, all shades of the palette '
                  f'(others: {dict(list(strays.items())[:5])})')
        code = run.stop()
        check(clean_end(code) and not run.stderr(), f'{name}: SIGTERM ends it ({code}, {run.stderr()[:200]!r})')


def test_katakana(sway):
    only = ['-text-a1', '0', '-text-a2', '0', '-text-a8', '1', '-font-mirror', '0', '-speed', '3',
            '-density', '9']
    output = sorted(sway.outputs())[0]
    run = Run(sway, '--wallpaper', '--output', output, *only, '-seed', '5', '-frames', '200', '-trace')
    code = run.end_within(60)
    glyphs = {int(g) for g in re.findall(r'^paint \d+ \d+ (\d+) [1-4]$', run.stdout(), re.M)} - {32}
    kana = {g for g in glyphs if 0xA6 <= g <= 0xDD}
    check(code == 0 and len(kana) >= 40 and kana == glyphs,
          f'katakana: {len(kana)} different katakana painted, nothing else ({sorted(glyphs - kana)[:5]})')
    run = Run(sway, '--wallpaper', '--output', output, *only)
    time.sleep(2.5)
    width, height, pixels = sway.grim(output)
    run.stop()
    save('wallpaper-katakana', width, height, pixels)
    _, strays = lit_and_strays(colours(pixels), GREEN)
    images = set()
    for top in range(0, height - 23, 24):
        for left in range(0, width - 23, 24):
            cell = bytes(any(pixels[((top + y) * width + left + x) * 3:((top + y) * width + left + x) * 3 + 3])
                         for y in range(24) for x in range(24))
            if any(cell):
                images.add(cell)
    check(len(images) >= 30 and not strays,
          f'katakana: {len(images)} different glyph images on {output}, all in the palette')


def test_follows_outputs():
    with compositor.Sway(outputs=((800, 600),), work=os.path.join(WORK, 'sway-follow')) as sway:
        first = sorted(sway.outputs())[0]
        run = Run(sway, '--wallpaper', '-density', '9', '-speed', '3')
        time.sleep(1.5)
        # Larger than one engine's grid at 16-pixel cells would be; then a new output beside it.
        sway.set_mode(first, 1920, 1080)
        added = sway.add_output(1024, 768)
        time.sleep(1.5)
        for output, (w, h) in ((first, (1920, 1080)), (added, (1024, 768))):
            width, height, pixels = sway.grim(output)
            save(f'follow-{output}', width, height, pixels)
            rained = strips_rained(width, height, pixels)
            _, strays = lit_and_strays(colours(pixels), GREEN)
            check((width, height) == (w, h) and rained == 8 and not strays,
                  f'{output} at {w}x{h}: rain in {rained} of 8 strips within 1.5 s, '
                  f'{len(strays)} colours outside the palette')
        sway.disable_output(added)
        time.sleep(0.5)
        alive = run.alive()
        code = run.stop()
        check(alive and clean_end(code) and not run.stderr(),
              f'an output gone: still running, then exit {code} ({run.stderr()[:200]!r})')


def test_scaled_outputs():
    # An output's scale as a display's density, scale 1 being 96 DPI: sway 1.7 offers no
    # fractional scale to clients, so 1.5 is drawn at 2 into a buffer of twice the logical size.
    # scale, the output's buffer size, its DPI
    cases = [(2, (1024, 768), 192), (1.5, (1366, 1024), 192), (1, (1024, 768), 96)]
    with compositor.Sway(outputs=((1024, 768),), work=os.path.join(WORK, 'sway-scale')) as sway:
        output = sorted(sway.outputs())[0]
        for scale, (width, height), dpi in cases:
            sway.set_mode(output, 1024, 768, scale)
            run = Run(sway, '--wallpaper', '-seed', '3', '-frames', '20', '-trace-hash')
            code = run.end_within(60)
            got = output_hashes(run.stdout(), [output]).get(output)
            # Twice a logical size that sway rounds: a pixel or two either way.
            drawn = tuple(map(int, got[0].split('x'))) if got and got[0] else (width, height)
            near = all(abs(a - b) <= 2 for a, b in zip(drawn, (width, height)))
            size = '%dx%d' % drawn
            expected = sim('--screen', size, '--dpi', str(dpi), '--seed', '3', '--frames', '20',
                           '--tiled', '--hash').strip()
            check(code == 0 and near and hash_matches(got, size, expected),
                  f'scale {scale}: paints {got} (exit {code}), drellow-sim {expected} at {size}, {dpi} DPI')
        # Rescaled while it runs: a new grid at once, the whole output rained on.
        run = Run(sway, '--wallpaper', '-density', '9', '-speed', '3')
        time.sleep(1)
        sway.set_mode(output, 1024, 768, 2)
        time.sleep(1.5)
        width, height, pixels = sway.grim(output)
        save('rescaled', width, height, pixels)
        rained = strips_rained(width, height, pixels)
        code = run.stop()
        check(rained == 8 and clean_end(code), f'rescaled to 2 while running: rain in {rained} of 8 strips')


def test_saver_ends_on_input(sway):
    # name, what the user does once the saver shows, whether that ends it
    cases = [
        ('a key', lambda: sway.type('q'), True),
        ('sustained pointer movement', lambda: sway.pointer('wait:0.4', 'move:6,0,30'), True),
        ('a button', lambda: sway.pointer('wait:0.4', 'button'), True),
        ('a scroll', lambda: sway.pointer('wait:0.4', 'scroll'), True),
        ('a nudge of the pointer', lambda: sway.pointer('wait:0.4', 'move:3,0,3'), False),
        ('nothing', lambda: time.sleep(0.5), False),
    ]
    for name, act, ends in cases:
        run = Run(sway, '--saver')
        time.sleep(1.2)
        if name == 'a key':
            # The overlay covers every output, over whatever is below it.
            for output in sorted(sway.outputs()):
                width, height, pixels = sway.grim(output)
                save(f'saver-{output}', width, height, pixels)
                lit, strays = lit_and_strays(colours(pixels), GREEN)
                check(lit > 0 and not strays and strips_rained(width, height, pixels) >= 6,
                      f'the saver rains on {output} ({lit} lit pixels)')
        act()
        code = run.end_within(2) if ends else ('running' if run.end_within(1.5) == 'hang' else run.process.returncode)
        if ends:
            check(code == 0 and not run.stderr(), f'saver, {name}: ends with {code} ({run.stderr()[:200]!r})')
        else:
            check(code == 'running', f'saver, {name}: still running ({code}, {run.stderr()[:200]!r})')
    # A pointer already on the screen when the saver's surface appears under it: the enter that
    # comes then is no movement of the user's.
    pointer = sway.pointer('wait:0.3', 'move:1,1', 'wait:4', wait=False)
    time.sleep(0.8)
    run = Run(sway, '--saver')
    code = run.end_within(2.5)
    check(code == 'hang', f'saver: the pointer entering its new surface does not end it ({code})')
    pointer.wait(timeout=10)


def test_swayidle_starts_the_saver(sway):
    marker = os.path.join(sway.work, 'idle-started')
    idle = sway.popen(['swayidle', '-w', 'timeout', '1', f'{PROGRAM} --saver; touch {marker}'],
                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def saver_running():
        for pid in compositor.process_tree(idle.pid):
            try:
                with open(f'/proc/{pid}/cmdline', 'rb') as f:
                    if f.read().split(b'\0')[:2] == [PROGRAM.encode(), b'--saver']:
                        return pid
            except OSError:
                pass
        return None
    try:
        pid = compositor.wait_for(saver_running, 15, 'the saver started by swayidle')
    except TimeoutError:
        pid = None
    ended = False
    if pid:
        time.sleep(1)
        sway.type('x')
        try:
            compositor.wait_for(lambda: os.path.exists(marker), 5, 'the saver ended')
            ended = True
        except TimeoutError:
            ended = False
    check(pid is not None and ended, f'swayidle with a 1 s timeout starts the saver (pid {pid}), a key ends it')
    # swayidle -w waits for its command: the whole group goes.
    os.killpg(idle.pid, signal.SIGTERM)
    idle.wait(timeout=10)


def frames(run):
    return len(re.findall(r'^frame ', run.stdout(), re.M))


def test_covered_wallpaper_makes_no_frames():
    config = 'for_window [app_id="foot"] fullscreen enable\n'
    with compositor.Sway(outputs=((800, 600),), work=os.path.join(WORK, 'sway-cover'), config=config) as sway:
        output = sorted(sway.outputs())[0]
        # The default pace: a frame every 30 ms or so.
        run = Run(sway, '--wallpaper', '-trace')
        time.sleep(1.5)
        before_cover = frames(run)
        window = sway.popen(['foot', 'sleep', '30'], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        compositor.wait_for(lambda: any(v[3] == 1 for v in sway.views()), 10, 'foot full screen')
        time.sleep(0.5)
        covered = frames(run)
        time.sleep(2)
        still_covered = frames(run)
        window.terminate()
        window.wait(timeout=10)
        time.sleep(1.5)
        after = frames(run)
        width, height, pixels = sway.grim(output)
        save('uncovered', width, height, pixels)
        code = run.stop()
        check(before_cover > 10 and still_covered - covered <= 1,
              f'covered by a full-screen window: {still_covered - covered} frames in 2 s '
              f'({before_cover} before)')
        check(after - still_covered > 10 and strips_rained(width, height, pixels) == 8 and clean_end(code),
              f'uncovered: the rain goes on ({after - still_covered} frames in 1.5 s), exit {code}')


def test_window_full_screen(sway):
    run = Run(sway, '--window')
    time.sleep(1.5)
    views = [v for v in sway.views() if v[1] == run.pid]
    focused = next(o for o in sway.msg(kind='get_outputs') if o.get('focused'))
    mode = focused['current_mode']
    width, height, pixels = sway.grim(focused['name'])
    save('window-sway', width, height, pixels)
    lit, strays = lit_and_strays(colours(pixels), GREEN)
    check(len(views) == 1 and views[0][3] == 1 and
          (views[0][2]['width'], views[0][2]['height']) == (mode['width'], mode['height']) and
          lit > 0 and not strays and strips_rained(width, height, pixels) >= 6,
          f'--window on sway: one full-screen window {views}, rain over {focused["name"]}')
    sway.type('q')
    code = run.end_within(3)
    check(code == 0, f'--window on sway: a key ends it ({code}, {run.stderr()[:200]!r})')


def test_window_on_weston():
    # weston's screenshooter reads an opaque XRGB window's unused byte as its alpha, so its
    # screenshots of the rain come out transparent black: what the window asks for and draws is
    # read from the protocol itself instead.
    with compositor.Weston(800, 600, work=os.path.join(WORK, 'weston')) as weston:
        run = Run(weston, '--window', '-density', '9', env={'WAYLAND_DEBUG': '1'})
        time.sleep(2.5)
        alive = run.alive()
        code = run.stop()
        log = run.stderr()
        asked = ' -> xdg_toplevel@' in log and '.set_fullscreen(' in log
        configured = re.search(r'xdg_toplevel@\d+\.configure\(800, 600, ', log)
        buffers = set(re.findall(r'-> wl_shm_pool@\d+\.create_buffer\(new id wl_buffer@\d+, \d+, (\d+), (\d+), '
                                 r'(\d+), (\d+)\)', log))
        cells = len(re.findall(r'-> wl_surface@\d+\.damage_buffer\(\d+, \d+, 24, 24\)', log))
        check(alive and asked and configured and buffers == {('800', '600', '3200', '1')} and cells > 50,
              f'--window on weston: asks for full screen ({asked}), gets 800x600 ({bool(configured)}), '
              f'draws XRGB8888 buffers of that size {buffers} and {cells} cells into them')
        check(clean_end(code), f'--window on weston: SIGTERM ends it ({code})')


def test_signals_end_it_at_once(sway):
    # mode, signal, seconds after the start
    cases = [(mode, sig, delay) for mode in ('--wallpaper', '--saver')
             for sig, delay in ((signal.SIGTERM, 1.0), (signal.SIGINT, 1.0), (signal.SIGTERM, 0.0),
                                (signal.SIGTERM, 0.03), (signal.SIGTERM, 0.15))]
    for mode, sig, delay in cases:
        run = Run(sway, mode)
        time.sleep(delay)
        asked = time.monotonic()
        run.process.send_signal(sig)
        code = run.end_within(5)
        took = time.monotonic() - asked
        check(clean_end(code, sig) and took < 1 and 'rror' not in run.stderr(),
              f'{mode}, {sig.name} {delay} s after the start: exit {code} after {took:.2f} s '
              f'({run.stderr()[:200]!r})')


def test_compositor_gone():
    for mode in ('--wallpaper', '--saver'):
        with compositor.Sway(outputs=((640, 480),), work=os.path.join(WORK, 'sway-gone')) as sway:
            run = Run(sway, mode)
            time.sleep(1.5)
            asked = time.monotonic()
            sway.kill_compositor()
            code = run.end_within(5)
            took = time.monotonic() - asked
            ticks = cpu_ticks(run.pid)
            check(code != 'hang' and took < 1,
                  f'{mode}: the compositor killed, it ends after {took:.2f} s (exit {code}, {ticks})')


def cpu_ticks(pid):
    try:
        with open(f'/proc/{pid}/stat') as f:
            return f.read().rsplit(')', 1)[1].split()[11:13]
    except OSError:
        return 'gone'


def test_bad_flags_and_settings(sway):
    bad_reg = settings_file('bad.reg', ['"Density"=dword:7', '"Speed"=hex:1g'])
    for args, wanted in [(['-bogus'], 'usage:'), (['--no-such-flag', '1'], 'usage:'),
                         (['--wallpaper', 'extra'], 'usage:'), (['--output'], 'usage:'),
                         (['-density'], 'usage:'),
                         (['--wallpaper', '-settings', bad_reg], 'line 5'),
                         (['--wallpaper', '-settings', bad_reg + '.missing'], 'cannot open')]:
        run = Run(sway, *args)
        code = run.end_within(10)
        check(code == 1 and wanted in run.stderr() and not run.stdout(),
              f'{" ".join(args)}: exit {code}, "{wanted}" on stderr ({run.stderr().strip()[:100]!r})')
    run = Run(sway, '--help')
    code = run.end_within(10)
    check(code == 0 and '--wallpaper' in run.stdout() and '-cell-size' in run.stdout(), f'--help prints the usage ({code})')

    # The user's settings file is read, flags override it, and one that cannot be read is refused.
    config = os.path.join(sway.home, '.config', 'drellow')
    os.makedirs(config, exist_ok=True)
    os.chown(os.path.dirname(config), sway.uid, sway.gid)
    stored = os.path.join(config, 'settings.reg')
    output = sorted(sway.outputs())[0]
    mode = sway.outputs()[output]['current_mode']
    size = '%dx%d' % (mode['width'], mode['height'])
    for name, lines, flags, effective in [
            ('the stored settings', ['"Speed"=dword:00000002', '"CellSize"=dword:00000002',
                                     '"Density"=dword:00000008'], [],
             ['"Speed"=dword:00000002', '"CellSize"=dword:00000002', '"Density"=dword:00000008']),
            ('flags over the stored settings', ['"Speed"=dword:00000002', '"CellSize"=dword:00000002'],
             ['-cell-size', '4', '-tracers', '5'],
             None)]:
        with open(stored, 'w') as out:
            out.write('REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Drellow107]\n' + '\n'.join(lines) + '\n')
        os.chmod(stored, 0o644)
        run = Run(sway, '--wallpaper', '--output', output, *flags, '-seed', '9', '-frames', '30', '-trace-hash')
        code = run.end_within(60)
        got = output_hashes(run.stdout(), [output])
        if effective is None:
            # Flags start from the dialog's defaults, the file's values over them, the flags' over those.
            effective = store_file('effective.reg', dict(Speed=2, CellSize=4, Tracers=5))
        else:
            effective = settings_file('effective.reg', effective)
        expected = sim('--reg', effective, '--screen', size, '--seed', '9', '--frames', '30',
                       '--tiled', '--hash').strip()
        check(code == 0 and hash_matches(got.get(output), size, expected),
              f'{name}: paints {got.get(output)!r} (exit {code}), drellow-sim {expected}')
    with open(stored, 'w') as out:
        out.write('REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Drellow107]\n"Speed"=dword:2\n"Density"=hex:zz\n')
    run = Run(sway, '--wallpaper')
    code = run.end_within(10)
    check(code == 1 and 'line 5' in run.stderr(),
          f'a stored settings file that cannot be read: exit {code} ({run.stderr().strip()[:100]!r})')
    os.remove(stored)

    hostile = ['-density', '99999999999', '-cell-size', '-5', '-speed', 'fast', '-tracers',
               '0x7fffffff', '-erasers', '-2147483649', '-shocks', '1e9', '-font-name', 'W' * 5000,
               '-custom-text', '\u00e9\u2603' * 2000, '-custom-often', '9', '-text-a7', '1',
               '-font-colour', '#zzzzzz', '-text-a8', '7', '-monitors', '-1', '-first-use', 'no',
               '-custom-subtle', '']
    for name, args in [('hostile flags', hostile),
                       ('hostile settings file', ['-settings', os.path.join(FIXTURES, 'out-of-range.reg')])]:
        run = Run(sway, '--wallpaper', '--output', output, *args)
        time.sleep(2.5)
        width, height, pixels = sway.grim(output)
        alive = run.alive()
        code = run.stop()
        lit = sum(n for p, n in colours(pixels).items() if p != BLACK)
        # Only a colour that is none is worth a word, as the hack says it.
        said = [line for line in run.stderr().splitlines() if 'is no colour' not in line]
        check(alive and lit > 500 and clean_end(code) and not said,
              f'{name}: rain ({lit} lit pixels), exit {code}, stderr {run.stderr().strip()[:200]!r}')


def test_threads_under_thread_sanitizer():
    if not TSAN:
        return
    env = {'TSAN_OPTIONS': 'halt_on_error=1 suppress_equal_addresses=0 exitcode=66'}
    with compositor.Sway(outputs=((1280, 720),), work=os.path.join(WORK, 'sway-tsan')) as sway:
        first = sorted(sway.outputs())[0]
        run = Run(sway, '--wallpaper', '-speed', '3', program=TSAN, env=env)
        time.sleep(2)
        sway.set_mode(first, 3840, 1080)
        added = sway.add_output(640, 480)
        time.sleep(2)
        sway.disable_output(added)
        time.sleep(1)
        code = run.stop(seconds=30)
        check(clean_end(code) and 'ThreadSanitizer' not in run.stderr(),
              f'ThreadSanitizer: outputs changed, added, gone, then SIGTERM: exit {code}, '
              f'{run.stderr().strip()[:300]!r}')
        run = Run(sway, '--saver', '-speed', '3', program=TSAN, env=env)
        time.sleep(2)
        sway.type('q')
        code = run.end_within(30)
        check(code == 0 and 'ThreadSanitizer' not in run.stderr(),
              f'ThreadSanitizer: the saver ended by a key: exit {code}, {run.stderr().strip()[:300]!r}')
        run = Run(sway, '--wallpaper', '-speed', '3', program=TSAN, env=env)
        time.sleep(2)
        sway.kill_compositor()
        code = run.end_within(30)
        check(code != 'hang' and 'ThreadSanitizer' not in run.stderr(),
              f'ThreadSanitizer: the compositor gone: exit {code}, {run.stderr().strip()[:300]!r}')


def main():
    if not os.access(PROGRAM, os.X_OK):
        sys.exit(f'no program at {PROGRAM}')
    with compositor.Sway(outputs=((1280, 720), (800, 600)), work=os.path.join(WORK, 'sway')) as sway:
        for test in (test_wallpaper_paints_equal_drellow_sims, test_wallpaper_pixels_in_palette,
                     test_katakana, test_saver_ends_on_input, test_swayidle_starts_the_saver,
                     test_window_full_screen, test_signals_end_it_at_once, test_bad_flags_and_settings):
            started = time.monotonic()
            test(sway)
            print(f'-- {test.__name__}: {time.monotonic() - started:.1f} s', flush=True)
    for test in (test_follows_outputs, test_scaled_outputs, test_covered_wallpaper_makes_no_frames,
                 test_window_on_weston, test_compositor_gone, test_threads_under_thread_sanitizer):
        started = time.monotonic()
        test()
        print(f'-- {test.__name__}: {time.monotonic() - started:.1f} s', flush=True)
    if FAILURES:
        print(f'{len(FAILURES)} failed')
        sys.exit(1)
    print('all Wayland tests passed')


main()
