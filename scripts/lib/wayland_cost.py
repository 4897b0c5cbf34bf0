#!/usr/bin/env python3
"""What a rain costs on a Wayland desktop, for scripts/bench-wayland.

  wayland_cost.py OUT_DIR HACK [DRELLOW_WAYLAND]

On one headless sway per size (1920x1080, then 3840x2160), alternating for ROUNDS rounds: the
program as a wallpaper (when given), cmatrix in a full-screen foot, and sway with nothing on it.
Beside them the X11 hack on Xvfb at the same size, as bench-hack runs it. Counted over WINDOW
seconds after WARMUP unmeasured ones: CPU-seconds per second of the client (every process it
started) and of the display server; wake-ups per second of the client's threads (voluntary and
involuntary context switches, from /proc); the client's resident memory at the end. Prints one
Markdown table with the medians of the rounds and writes it to OUT_DIR/table.md.
"""
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, '..', '..', 'tests', 'wayland')]
import compositor  # noqa: E402
from xvfb import start_xvfb  # noqa: E402

OUT, HACK = sys.argv[1:3]
PROGRAM = sys.argv[3] if len(sys.argv) > 3 else None
WARMUP = float(os.environ.get('DRELLOW_WARMUP', 6))
WINDOW = float(os.environ.get('DRELLOW_WINDOW', 10))
ROUNDS = int(os.environ.get('DRELLOW_ROUNDS', 3))
HZ = os.sysconf('SC_CLK_TCK')


def ticks(pids):
    total = 0
    for p in pids:
        try:
            with open(f'/proc/{p}/stat') as f:
                fields = f.read().rsplit(')', 1)[1].split()
        except OSError:
            continue
        total += int(fields[11]) + int(fields[12])
    return total


def switches(pids):
    """Context switches of every thread of the processes, by thread, so a thread that ends between
    two readings drops out of both."""
    counts = {}
    for p in pids:
        try:
            tasks = os.listdir(f'/proc/{p}/task')
        except OSError:
            continue
        for t in tasks:
            try:
                with open(f'/proc/{p}/task/{t}/status') as f:
                    n = sum(int(line.split()[1]) for line in f
                            if line.startswith(('voluntary_ctxt', 'nonvoluntary_ctxt')))
            except OSError:
                continue
            counts[(p, t)] = n
    return counts


def rss_mb(pids):
    total = 0
    for p in pids:
        try:
            with open(f'/proc/{p}/status') as f:
                total += next(int(line.split()[1]) for line in f if line.startswith('VmRSS'))
        except (OSError, StopIteration):
            pass
    return total / 1024


def measure(client_pid, server_pid):
    """(client CPU, server CPU, client wake-ups per second, client RSS MB) over the window."""
    time.sleep(WARMUP)
    clients = compositor.process_tree(client_pid) if client_pid else []
    c0, s0, w0 = ticks(clients), ticks([server_pid]), switches(clients)
    time.sleep(WINDOW)
    clients = compositor.process_tree(client_pid) if client_pid else []
    c1, s1, w1 = ticks(clients), ticks([server_pid]), switches(clients)
    wakeups = sum(n - w0[k] for k, n in w1.items() if k in w0)
    return ((c1 - c0) / HZ / WINDOW, (s1 - s0) / HZ / WINDOW, wakeups / WINDOW,
            rss_mb(clients) if clients else 0.0)


def stop(process):
    process.terminate()
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def sway_rounds(size, results):
    config = 'for_window [app_id="foot"] fullscreen enable\n'
    with compositor.Sway(outputs=(size,), work=os.path.join(OUT, 'sway'), config=config) as sway:
        server = sway.process.pid
        for round_ in range(ROUNDS):
            runs = [('sway idle', None)]
            runs.insert(0, ('cmatrix in foot', ['foot', 'cmatrix']))
            if PROGRAM:
                runs.insert(0, ('Drellow wallpaper', [PROGRAM, '--wallpaper']))
            for name, args in runs:
                client = None
                if args:
                    client = sway.popen(['nice', '-n', '10', *args], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
                figures = measure(client.pid if client else None, server)
                if client:
                    alive = client.poll() is None
                    stop(client)
                    if not alive:
                        sys.exit(f'{name} ended during the measurement')
                results.setdefault(name, []).append(figures)
                print(f'{size[0]}x{size[1]} round {round_ + 1}: {name}: client {figures[0]:.4f}, '
                      f'compositor {figures[1]:.4f} CPU-s/s, {figures[2]:.0f} wake-ups/s, '
                      f'{figures[3]:.1f} MB', flush=True)


def hack_rounds(size, results):
    server, display = start_xvfb(*size, what='the X11 hack')
    try:
        for round_ in range(ROUNDS):
            client = subprocess.Popen(['nice', '-n', '10', HACK, '-root'],
                                      env=dict(os.environ, DISPLAY=display),
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            figures = measure(client.pid, server.pid)
            stop(client)
            results.setdefault('Drellow X11 hack (Xvfb)', []).append(figures)
            print(f'{size[0]}x{size[1]} round {round_ + 1}: X11 hack: client {figures[0]:.4f}, '
                  f'Xvfb {figures[1]:.4f} CPU-s/s, {figures[2]:.0f} wake-ups/s, {figures[3]:.1f} MB',
                  flush=True)
    finally:
        stop(server)


def main():
    os.makedirs(OUT, exist_ok=True)
    lines = ['| screen | what runs | CPU-s/s, client + display server | client | display server | '
             'client wake-ups/s | client RSS |', '|---|---|---|---|---|---|---|']
    for size in ((1920, 1080), (3840, 2160)):
        results = {}
        sway_rounds(size, results)
        hack_rounds(size, results)
        for name, rounds in results.items():
            client, server, wakeups, rss = (statistics.median(r[i] for r in rounds) for i in range(4))
            total = statistics.median(r[0] + r[1] for r in rounds)
            lines.append(f'| {size[0]} × {size[1]} | {name} | {total:.4f} | {client:.4f} | '
                         f'{server:.4f} | {wakeups:.0f} | {rss:.1f} MB |')
    table = '\n'.join(lines) + '\n'
    with open(os.path.join(OUT, 'table.md'), 'w') as out:
        out.write(table)
    print(f'medians of {ROUNDS} rounds:')
    print(table)


main()
