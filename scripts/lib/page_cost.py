#!/usr/bin/env python3
"""What the page costs: the processor time of Chromium's processes and of the X server while the
page rains at its defaults in a 1920 x 1080 window on Xvfb, then while it is hidden behind another
tab. Prints one line per state and a Markdown table for docs/performance.md.

  page_cost.py BUILD_WEB [ROUNDS]      (scripts/web --cost runs it)

Chromium runs as a desktop browser would (not headless, whose pages are never hidden), full
screen on its own Xvfb, serving the page from the loopback address. Each state: 15 s to settle,
then 10 s counted from /proc/PID/stat (user and system time) of every process Chromium started
and of Xvfb. The page goes behind a new tab opened through Chromium's DevTools HTTP endpoint, so
its document is hidden as a tab in the background is.
"""
import functools
import http.server
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xvfb  # noqa: E402

SIZE = (1920, 1080)
SETTLE, COUNTED = 15, 10
TICKS = os.sysconf('SC_CLK_TCK')


def cpu_seconds(pid):
    try:
        with open(f'/proc/{pid}/stat') as f:
            fields = f.read().rsplit(')', 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICKS
    except (OSError, IndexError):
        return 0.0


def descendants(root):
    """The process and every process below it, from /proc's parent links."""
    parents = {}
    for entry in os.listdir('/proc'):
        if entry.isdigit():
            try:
                with open(f'/proc/{entry}/stat') as f:
                    parents[int(entry)] = int(f.read().rsplit(')', 1)[1].split()[1])
            except (OSError, IndexError):
                pass
    found, todo = set(), [root]
    while todo:
        pid = todo.pop()
        found.add(pid)
        todo.extend(p for p, parent in parents.items() if parent == pid and p not in found)
    return found


def sample(browser, xserver):
    return (sum(cpu_seconds(p) for p in descendants(browser)), cpu_seconds(xserver),
            time.monotonic())


def rate(before, after):
    elapsed = after[2] - before[2]
    return (after[0] - before[0]) / elapsed, (after[1] - before[1]) / elapsed


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def start_xvfb():
    return xvfb.start_xvfb(*SIZE, what='page_cost')

def measure(url, display, profile):
    """CPU-seconds per second of the browser and of the X server, visible and then hidden."""
    browser = subprocess.Popen(
        ['chromium', '--no-sandbox', '--no-first-run', '--no-default-browser-check',
         '--disable-background-networking', '--disable-component-update', '--disable-sync',
         '--password-store=basic', '--user-data-dir=' + profile, '--remote-debugging-port=0',
         '--window-position=0,0', '--window-size=%d,%d' % SIZE, '--kiosk', url],
        env=dict(os.environ, DISPLAY=display), stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        port_file = os.path.join(profile, 'DevToolsActivePort')
        for _ in range(300):
            if os.path.exists(port_file) and open(port_file).read().strip():
                break
            time.sleep(0.1)
        port = open(port_file).read().split()[0]
        return states(browser.pid, xserver_pid(display), port, display)
    finally:
        os.killpg(browser.pid, signal.SIGTERM)
        browser.wait(timeout=30)


def xserver_pid(display):
    with open(f'/tmp/.X{display[1:]}-lock') as f:
        return int(f.read().strip())


def screenshot(display, name):
    """The screen as measured, under build/web-test/ for a person to look at."""
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'build', 'web-test')
    os.makedirs(folder, exist_ok=True)
    subprocess.run(['import', '-display', display, '-window', 'root',
                    os.path.join(folder, name)], check=False)


def states(browser, xserver, port, display):
    out = {}
    time.sleep(SETTLE)
    before = sample(browser, xserver)
    time.sleep(COUNTED)
    out['visible'] = rate(before, sample(browser, xserver))
    screenshot(display, 'page-cost-visible.png')
    # A new tab in front: the page's document is hidden.
    request = urllib.request.Request(f'http://127.0.0.1:{port}/json/new?about:blank', method='PUT')
    urllib.request.urlopen(request, timeout=30).read()
    time.sleep(SETTLE)
    before = sample(browser, xserver)
    time.sleep(COUNTED)
    out['hidden'] = rate(before, sample(browser, xserver))
    screenshot(display, 'page-cost-hidden.png')
    return out


def main(build, rounds):
    server = http.server.ThreadingHTTPServer(
        ('127.0.0.1', 0), functools.partial(QuietHandler, directory=build))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f'http://127.0.0.1:{server.server_address[1]}/index.html'
    xvfb, display = start_xvfb()
    results = []
    try:
        for round_ in range(rounds):
            profile = tempfile.mkdtemp(prefix='drellow-cost-')
            try:
                result = measure(url, display, profile)
            finally:
                shutil.rmtree(profile, ignore_errors=True)
            results.append(result)
            for state, (chromium, x) in result.items():
                print(f'round {round_ + 1}, {state}: Chromium {chromium:.3f}, X server {x:.3f} '
                      'CPU-seconds per second', flush=True)
    finally:
        xvfb.terminate()
        xvfb.wait(timeout=30)
        server.shutdown()

    def span(values):
        low, high = min(values), max(values)
        return f'{low:.3f}' if f'{low:.3f}' == f'{high:.3f}' else f'{low:.3f} to {high:.3f}'
    print('\n| the page at its defaults, 1920 × 1080 | Chromium | X server | together |')
    print('|---|---|---|---|')
    for state, words in (('visible', 'raining, in front'), ('hidden', 'behind another tab')):
        rows = [r[state] for r in results]
        print(f'| {words} | {span([c for c, _ in rows])} | {span([x for _, x in rows])} | '
              f'{span([c + x for c, x in rows])} |')
    load = os.getloadavg()
    print(f'\n{rounds} rounds on {time.strftime("%Y-%m-%d")}, {os.cpu_count()} processors, load '
          f'average {load[0]:.1f} at the end; {SETTLE} s to settle, {COUNTED} s counted each.')


if __name__ == '__main__':
    main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 3)
