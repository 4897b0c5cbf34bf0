#!/usr/bin/env python3
"""The hack run by the real xscreensaver daemon, from a ~/.xscreensaver written as it writes one.

  daemon_test.py DRELLOW

The daemon refuses to run hacks as root, so it runs as a user this test makes (and removes), on an
Xvfb of its own. Its settings dialog saves a text value in double quotes, and its file writer
wraps a long command line inside that value; the daemon reads the break back as blanks and tabs.
Checked: with the Font "Noto Sans Mono CJK JP" and the Characters "ZENTHA 0123456789
ABCDEFGHIJKLMNOP", wrapped so, the rain on the daemon's window is pixel for pixel the rain of the
same values typed plainly (the face is found, no tab drawn); when the daemon cycles it and at the
end, its log calls each end normal (by SIGTERM).
"""
import os
import pwd
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts',
                                'lib'))
import xvfb  # noqa: E402

DRELLOW = os.path.abspath(sys.argv[1])
USER = 'drellow-xs-test'
FAILURES = []
SCREEN = (1280, 720)
FACE = 'Noto Sans Mono CJK JP'
TEXT = 'ZENTHA 0123456789 ABCDEFGHIJKLMNOP'
RAIN = ['-seed', '5', '-frames', '40', '-text-a7', '1', '-custom-often', '9', '-custom-subtle', '9']


def check(ok, what):
    print(('ok   ' if ok else 'FAIL ') + what, flush=True)
    if not ok:
        FAILURES.append(what)


def shell_quoted(value):
    """A value as xscreensaver's settings dialog puts it into the command: in double quotes with
    ! " $ backslashed when it holds a blank or another character the shell would take."""
    if value and not re.search(r'[\x00- \x7f-\xff\'#%&()*!"$]', value):
        return value
    return '"' + re.sub(r'([!"$])', r'\\\1', value) + '"'


def tab_to(col, to):
    """Tabs and spaces from column `col` to `to`, as xscreensaver's file writer pads."""
    out = ''
    while col < to // 8 * 8:
        out += '\t'
        col = (col // 8 + 1) * 8
    out += ' ' * max(0, to - col)
    return out, max(col, to)


def columns(text, col):
    for c in text:
        col = 0 if c == '\n' else (col // 8 + 1) * 8 if c == '\t' else col + 1
    return col


def programs_entry(hack):
    """The programs: entry as xscreensaver 6.06 writes a one-hack list: the line broken before a
    word that would pass column 74, the rest indented by tabs to column 34."""
    out, col = 'programs:', len('programs:')
    pad, col = tab_to(col, 77)
    out += pad + ' \\\n'
    col = 0
    start = end = 0
    while start < len(hack):
        while end < len(hack) and hack[end] in ' \t':
            end += 1
        while end < len(hack) and hack[end] not in ' \t':
            end += 1
        if columns(hack[start:end], col) >= 74:
            pad, col = tab_to(col, 75)
            out += pad + '   \\\n'
            pad, col = tab_to(0, 34)
            out += pad
            while hack[start] in ' \t':
                start += 1
        col = columns(hack[start:end], col)
        out += hack[start:end]
        start = end
    pad, col = tab_to(col, 75)
    return out + pad + ' \\n\\\n\n'


def write_settings(home, hack, cycle):
    text = ('# XScreenSaver Preferences File\n\n'
            'timeout:\t0:10:00\ncycle:\t\t%s\nlock:\t\tFalse\nverbose:\tTrue\nsplash:\t\tFalse\n'
            'fade:\t\tFalse\nunfade:\t\tFalse\nmode:\t\tone\nselected:\t0\n\n' % cycle)
    path = os.path.join(home, '.xscreensaver')
    with open(path, 'w') as out:
        out.write(text + programs_entry('  ' + hack))
    shutil.chown(path, USER)
    return path


def start_xvfb():
    # -ac: the test's user draws on it without the root's cookie; -noreset: what a program drew
    # stays when it was the last to leave.
    return xvfb.start_xvfb(*SCREEN, '-ac', '-noreset')

def as_user(home, display, *command, **popen):
    environment = ['env', '-i', f'HOME={home}', 'PATH=/usr/bin:/bin', f'DISPLAY={display}']
    return subprocess.Popen(['setpriv', f'--reuid={USER}', f'--regid={USER}', '--init-groups',
                             *environment, *command], **popen)


def command(home, display, *args):
    as_user(home, display, 'xscreensaver-command', *args, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL).wait(timeout=30)


def wait_for(path, pattern, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        with open(path, errors='replace') as log:
            found = re.findall(pattern, log.read())
        if found:
            return found
        time.sleep(0.2)
    return []


def root_pixels(display, name, work):
    shot = os.path.join(work, name)
    subprocess.run(['import', '-display', display, '-window', 'root', shot], check=True,
                   capture_output=True, timeout=60)
    return subprocess.run(['convert', shot, '-depth', '8', 'rgb:-'], capture_output=True,
                          check=True).stdout


def daemon(home, display, log_path):
    log = open(log_path, 'w')
    process = as_user(home, display, 'xscreensaver', '-no-splash', '-verbose', stdout=log,
                      stderr=subprocess.STDOUT)
    # Ready once it answers.
    for _ in range(50):
        if as_user(home, display, 'xscreensaver-command', '-time', stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL).wait(timeout=30) == 0:
            break
        time.sleep(0.2)
    return process, log


def stop(process, log):
    process.terminate()
    process.wait(timeout=30)
    log.close()


def main():
    if os.geteuid() != 0:
        sys.exit('daemon_test.py makes a user for the daemon: run it as root')
    work = tempfile.mkdtemp(prefix='drellow-daemon-')
    home = os.path.join(work, 'home')
    os.mkdir(home)
    made_user = False
    try:
        pwd.getpwnam(USER)
    except KeyError:
        subprocess.run(['useradd', '--system', '--no-create-home', '--home-dir', home, '--shell',
                        '/usr/sbin/nologin', USER], check=True)
        made_user = True
    shutil.chown(home, USER)
    os.chmod(work, 0o755)
    # The user runs the program from a copy it can reach whatever the checkout's permissions.
    hack = os.path.join(work, 'drellow')
    shutil.copy(DRELLOW, hack)
    os.chmod(hack, 0o755)
    server, display = start_xvfb()
    try:
        values = ['-font-name', shell_quoted(FACE), '-custom-text', shell_quoted(TEXT)]
        # Where the file breaks the line depends on the path's length: the flags for tests go
        # where both quoted values span a break.
        for split in range(0, len(RAIN) + 1, 2):
            line = ' '.join([hack, '-root', *RAIN[:split], *values[:2], *RAIN[split:],
                             *values[2:]])
            settings = write_settings(home, line, '0:10:00')
            with open(settings) as written:
                quoted = re.findall(r'"([^"]*)"', written.read().split('programs:')[1])
            if len(quoted) == 2 and all('\\\n' in value for value in quoted):
                break
        check(len(quoted) == 2 and all('\\\n' in value for value in quoted),
              f'~/.xscreensaver breaks the line inside both quoted values ({quoted})')
        # What the program makes of them: the face's name with one space at the break, the
        # characters without the break's blanks.
        unbroken = r'[ \t]*\\\n[ \t]*'
        face, text = re.sub(unbroken, ' ', quoted[0]), re.sub(unbroken, '', quoted[1])

        # The daemon runs it to its last frame; its window keeps that frame.
        log_path = os.path.join(work, 'daemon-1.log')
        process, log = daemon(home, display, log_path)
        command(home, display, '-activate')
        ended = wait_for(log_path, r'\([^)]*drellow\) exited[^\n]*', 30)
        through_daemon = root_pixels(display, 'daemon.png', work)
        command(home, display, '-deactivate')
        stop(process, log)
        check(bool(ended), f'the daemon ran it to its end: {ended}')

        # The same values typed plainly, straight on the root window of the same screen.
        check(face == FACE and '\t' not in text and ' ' not in text[7:],
              f'read back: the face {face!r}, the characters {text!r}')
        plain = subprocess.run([hack, '-root', *RAIN, '-font-name', face, '-custom-text', text],
                               env=dict(os.environ, DISPLAY=display), capture_output=True,
                               text=True, timeout=60)
        typed = root_pixels(display, 'plain.png', work)
        lit = sum(1 for i in range(1, len(typed), 3) if typed[i] > 0x40)
        # The daemon writes over its window, in red, that the program ended by itself (it does
        # with -frames): the rows that note crosses are left out. The rain is never red.
        stride = SCREEN[0] * 3
        compared = differ = 0
        for top in range(0, len(typed), stride):
            row = through_daemon[top:top + stride]
            if any(row[i] > 200 and row[i + 1] < 80 and row[i + 2] < 80
                   for i in range(0, len(row), 3)):
                continue
            compared += 1
            differ += row != typed[top:top + stride]
        check(plain.returncode == 0 and lit > 1000 and compared > SCREEN[1] // 2 and differ == 0,
              f'through the daemon, the rain is that of the values typed plainly ({lit} lit '
              f'pixels typed; {differ} of {compared} rows differ)')

        # Cycled by the daemon, then deactivated: each end is a normal one.
        write_settings(home, ' '.join([hack, '-root', *values]), '0:00:02')
        log_path = os.path.join(work, 'daemon-2.log')
        process, log = daemon(home, display, log_path)
        command(home, display, '-activate')
        time.sleep(5)
        command(home, display, '-deactivate')
        time.sleep(1)
        stop(process, log)
        with open(log_path, errors='replace') as read:
            ends = re.findall(r'\([^)]*drellow\) exited [^\n]*', read.read())
        check(len(ends) >= 2 and all('normally with SIGTERM' in e for e in ends),
              f'the daemon logs every end as normal: {ends}')
    finally:
        server.terminate()
        server.wait()
        if made_user:
            subprocess.run(['userdel', USER], check=False)
        # Kept when something failed: the daemon's logs and the screenshots show what.
        if FAILURES:
            print(f'the logs and screenshots are in {work}')
        else:
            shutil.rmtree(work, ignore_errors=True)
    if FAILURES:
        print(f'{len(FAILURES)} failed')
        sys.exit(1)
    print('all daemon tests passed')


main()
