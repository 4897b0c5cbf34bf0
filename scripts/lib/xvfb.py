"""Xvfb on a display of its own choosing, for the Python tests and benchmarks."""
import os
import select
import subprocess
import sys
import time


def start_xvfb(width, height, *extra, what='Xvfb'):
    """Starts Xvfb with one screen of width x height (24 bits) and the extra arguments.

    Returns (server, ':N'); ends the program when the server does not start. The server picks a
    free display and writes its number once it is ready (-displayfd), so two runs at once never
    race for the same display."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(['Xvfb', '-displayfd', str(write_end), '-screen', '0',
                               '%dx%dx24' % (width, height), '-nolisten', 'tcp', *extra],
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b''
    deadline = time.monotonic() + 60
    while not number.endswith(b'\n') and time.monotonic() < deadline:
        if select.select([read_end], [], [], 1)[0]:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
    os.close(read_end)
    if not number.strip():
        server.kill()
        server.wait()
        sys.exit(what + ': Xvfb did not start')
    return server, ':' + number.decode().strip()
