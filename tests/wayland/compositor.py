"""Headless Wayland compositors for the tests and scripts: sway 1.7 (wlroots' headless backend with
its pixel renderer) and weston's headless backend with its desktop shell.

Compositors refuse to run as root, so each runs as an unprivileged user (made here the first time)
with a runtime folder of its own; every client the tests start runs as that user too. Everything a
compositor object starts is stopped by its stop(), which the `with` statement calls even when a test
fails. Every wait has a deadline, so nothing here can hang a run.
"""
import json
import os
import pwd
import shutil
import signal
import subprocess
import tempfile
import time

USER = 'drellow-wl'
HERE = os.path.dirname(os.path.abspath(__file__))


def ensure_user():
    """The unprivileged user the compositors and their clients run as: (uid, gid)."""
    try:
        entry = pwd.getpwnam(USER)
    except KeyError:
        subprocess.run(['useradd', '--system', '--no-create-home', '--home-dir', '/nonexistent',
                        '--shell', '/usr/sbin/nologin', USER], check=True)
        entry = pwd.getpwnam(USER)
    return entry.pw_uid, entry.pw_gid


def wait_for(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise TimeoutError(f'{what}: not within {seconds} s')


def parse_ppm(data):
    """(width, height, RGB bytes) of a binary PPM as grim writes it."""
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    assert fields[0] == b'P6' and fields[3] == b'255', fields
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at + 1:at + 1 + width * height * 3]
    assert len(pixels) == width * height * 3, 'a short picture'
    return width, height, pixels


class Compositor:
    name = 'compositor'

    def __init__(self, work=None):
        self.uid, self.gid = ensure_user()
        self.work = work or tempfile.mkdtemp(prefix=f'drellow-{self.name}-')
        os.makedirs(self.work, exist_ok=True)
        os.chmod(self.work, 0o755)
        # The user writes its logs and screenshots here.
        os.chown(self.work, self.uid, self.gid)
        # Its runtime folder, and a home for caches (fontconfig's), both the user's alone.
        self.runtime = os.path.join(self.work, 'runtime')
        self.home = os.path.join(self.work, 'home')
        for folder in (self.runtime, self.home):
            shutil.rmtree(folder, ignore_errors=True)
            os.makedirs(folder, mode=0o700)
            os.chown(folder, self.uid, self.gid)
        self.process = None
        self.clients = []
        self.display = None

    def environment(self, extra=None):
        env = {'PATH': '/usr/local/bin:/usr/bin:/bin', 'HOME': self.home, 'LANG': 'C.UTF-8',
               'XDG_RUNTIME_DIR': self.runtime, 'XDG_CONFIG_HOME': os.path.join(self.home, '.config')}
        if self.display:
            env['WAYLAND_DISPLAY'] = self.display
        env.update(extra or {})
        return env

    def command(self, args):
        return ['setpriv', f'--reuid={self.uid}', f'--regid={self.gid}', '--clear-groups', '--', *args]

    def popen(self, args, env=None, **kwargs):
        """Starts a client as the compositor's user; stop() ends it if it is still running."""
        process = subprocess.Popen(self.command(args), env=self.environment(env), cwd=self.work,
                                   start_new_session=True, **kwargs)
        self.clients.append(process)
        return process

    def run(self, args, env=None, timeout=30, check=True, **kwargs):
        return subprocess.run(self.command(args), env=self.environment(env), cwd=self.work,
                              timeout=timeout, check=check, capture_output=True, **kwargs)

    def pointer(self, *steps, wait=True):
        """A virtual pointer taking the steps of virtual_pointer.py; waits for it unless told not to."""
        # Copied where the compositor's user can read it, whatever the checkout's permissions.
        script = os.path.join(self.work, 'virtual_pointer.py')
        if not os.path.exists(script):
            shutil.copy(os.path.join(HERE, 'virtual_pointer.py'), script)
        args = ['python3', script, *steps]
        if wait:
            return self.run(args)
        return self.popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

    def type(self, text, settle=0.4):
        # wtype's keyboard is new to the seat: a client binds its wl_keyboard only once it sees the
        # seat gain one, so the keys wait a moment.
        return self.run(['wtype', '-s', str(int(settle * 1000)), text])

    def start(self, args, env, socket_name):
        self.log = open(os.path.join(self.work, f'{self.name}.log'), 'wb')
        self.process = subprocess.Popen(self.command(args), env=self.environment(env), cwd=self.work,
                                        stdout=self.log, stderr=subprocess.STDOUT,
                                        start_new_session=True)
        path = os.path.join(self.runtime, socket_name)

        def up():
            if self.process.poll() is not None:
                raise RuntimeError(f'{self.name} ended at start (see {self.log.name})')
            return os.path.exists(path)
        wait_for(up, 20, f'{self.name} listening on {path}')
        self.display = socket_name

    def kill_compositor(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=10)

    def stop(self):
        for process in self.clients + ([self.process] if self.process else []):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait(timeout=5)
        self.clients = []
        self.process = None

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.stop()


class Sway(Compositor):
    """sway 1.7 headless with the pixman renderer and no input devices but the virtual ones the
    tests make. Outputs are made with create_output and sized with set_mode."""
    name = 'sway'
    CONFIG = '''xwayland disable
default_border none
default_floating_border none
focus_follows_mouse no
'''

    def __init__(self, outputs=((1280, 720),), work=None, config=''):
        super().__init__(work)
        path = os.path.join(self.work, 'sway.config')
        with open(path, 'w') as out:
            out.write(self.CONFIG + config)
        os.chmod(path, 0o644)
        env = {'WLR_BACKENDS': 'headless', 'WLR_RENDERER': 'pixman', 'WLR_LIBINPUT_NO_DEVICES': '1',
               'WLR_HEADLESS_OUTPUTS': '0'}
        self.start(['sway', '-c', path], env, 'wayland-1')
        self.ipc = wait_for(lambda: next((os.path.join(self.runtime, f) for f in os.listdir(self.runtime)
                                          if f.startswith('sway-ipc.')), None), 20, 'sway IPC socket')
        for width, height in outputs:
            self.add_output(width, height)

    def environment(self, extra=None):
        env = super().environment(extra)
        if getattr(self, 'ipc', None):
            env['SWAYSOCK'] = self.ipc
        return env

    def msg(self, *args, kind=None):
        result = self.run(['swaymsg', '-r', *(['-t', kind] if kind else []), *args])
        return json.loads(result.stdout)

    def outputs(self):
        return {o['name']: o for o in self.msg(kind='get_outputs') if o.get('active')}

    def add_output(self, width, height, scale=1):
        before = set(self.outputs())
        self.msg('create_output')
        name = wait_for(lambda: next(iter(set(self.outputs()) - before), None), 10, 'a new output')
        self.set_mode(name, width, height, scale)
        return name

    def set_mode(self, name, width, height, scale=None):
        self.msg('output', name, 'mode', f'{width}x{height}')
        if scale is not None:
            self.msg('output', name, 'scale', str(scale))

        def applied():
            o = self.outputs().get(name)
            return o and (o['current_mode']['width'], o['current_mode']['height']) == (width, height)
        wait_for(applied, 10, f'{name} at {width}x{height}')

    def disable_output(self, name):
        self.msg('output', name, 'disable')

    def grim(self, output):
        """The output's pixels, exactly: (width, height, RGB bytes)."""
        return parse_ppm(self.run(['grim', '-t', 'ppm', '-o', output, '-']).stdout)

    def views(self):
        """Windows in the tree: [(app_id or name, pid, rect, fullscreen_mode)]."""
        found = []

        def walk(node):
            if node.get('pid'):
                found.append((node.get('app_id') or node.get('name'), node['pid'], node['rect'],
                              node.get('fullscreen_mode')))
            for child in node.get('nodes', []) + node.get('floating_nodes', []):
                walk(child)
        walk(self.msg(kind='get_tree'))
        return found


class Weston(Compositor):
    """weston's headless backend with its desktop shell: a compositor with xdg-shell but no layer
    shell, where the program can only run as a window. Started with --debug for its screenshooter."""
    name = 'weston'

    def __init__(self, width=1024, height=768, work=None):
        super().__init__(work)
        self.start(['weston', '--backend=headless-backend.so', '--shell=desktop-shell.so',
                    f'--width={width}', f'--height={height}', '--socket=wayland-weston', '--idle-time=0',
                    '--use-pixman', '--debug', '--no-config'], {}, 'wayland-weston')

    def screenshot(self):
        """The whole screen as weston-screenshooter saves it: a PNG's path."""
        for f in os.listdir(self.work):
            if f.startswith('wayland-screenshot'):
                os.remove(os.path.join(self.work, f))
        self.run(['weston-screenshooter'], check=False, timeout=20)
        return wait_for(lambda: next((os.path.join(self.work, f) for f in os.listdir(self.work)
                                      if f.startswith('wayland-screenshot')), None), 10, 'a screenshot')


def process_tree(pid):
    """The process and all its descendants still running."""
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        try:
            with open(f'/proc/{p}/task/{p}/children') as f:
                todo += [int(c) for c in f.read().split()]
        except OSError:
            pass
    return found
