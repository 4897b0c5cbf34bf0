#!/usr/bin/env python3
"""A pointer for a compositor with no input devices: a zwlr_virtual_pointer_v1 spoken straight over
the Wayland socket, so it needs neither a C build nor a protocol file.

  virtual_pointer.py STEP...

Each step is one of
  wait:SECONDS       pause (the seat gains a pointer when this one appears, and a client binds its
                     wl_pointer only after it sees that, so start with a short wait)
  move:DX,DY[,N]     N relative motions (default 1) of DX, DY pixels, 20 ms apart
  button             a press and release of the left button
  scroll             one step of the vertical wheel
Connects to $WAYLAND_DISPLAY in $XDG_RUNTIME_DIR. Exit status 0 when the compositor took every step.
"""
import os
import socket
import struct
import sys
import time

BTN_LEFT = 0x110


class Connection:
    def __init__(self):
        name = os.environ.get('WAYLAND_DISPLAY', 'wayland-0')
        path = name if name.startswith('/') else os.path.join(os.environ['XDG_RUNTIME_DIR'], name)
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.next_id = 2  # 1 is wl_display
        self.buffer = b''

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def send(self, obj, opcode, payload=b''):
        self.sock.sendall(struct.pack('=II', obj, (8 + len(payload)) << 16 | opcode) + payload)

    def events(self):
        """Reads until a whole batch is in; yields (object, opcode, payload)."""
        while True:
            while len(self.buffer) >= 8:
                obj, word = struct.unpack_from('=II', self.buffer)
                size = word >> 16
                if len(self.buffer) < size:
                    break
                payload, self.buffer = self.buffer[8:size], self.buffer[size:]
                yield obj, word & 0xFFFF, payload
            chunk = self.sock.recv(65536)
            if not chunk:
                raise ConnectionError('the compositor closed the connection')
            self.buffer += chunk

    def roundtrip(self, on_event=None):
        callback = self.new_id()
        self.send(1, 0, struct.pack('=I', callback))  # wl_display.sync
        for obj, opcode, payload in self.events():
            if obj == 1 and opcode == 0:  # wl_display.error
                object_id, code = struct.unpack_from('=II', payload)
                raise RuntimeError(f'protocol error {code} on object {object_id}: {string(payload[8:])}')
            if obj == callback:
                return
            if on_event:
                on_event(obj, opcode, payload)


def string(payload):
    length, = struct.unpack_from('=I', payload)
    return payload[4:4 + length - 1].decode()


def wl_string(text):
    data = text.encode() + b'\0'
    return struct.pack('=I', len(data)) + data + b'\0' * (-len(data) % 4)


def fixed(value):
    return struct.pack('=i', int(round(value * 256)))


def main(steps):
    wl = Connection()
    registry = wl.new_id()
    wl.send(1, 1, struct.pack('=I', registry))  # wl_display.get_registry
    globals_ = {}

    def on_global(obj, opcode, payload):
        if obj == registry and opcode == 0:
            name, = struct.unpack_from('=I', payload)
            interface = string(payload[4:])
            version, = struct.unpack_from('=I', payload, 4 + len(wl_string(interface)))
            globals_[interface] = (name, version)

    wl.roundtrip(on_global)
    if 'zwlr_virtual_pointer_manager_v1' not in globals_:
        sys.exit('the compositor offers no zwlr_virtual_pointer_manager_v1')
    name, _ = globals_['zwlr_virtual_pointer_manager_v1']
    manager = wl.new_id()
    wl.send(registry, 0, struct.pack('=I', name) + wl_string('zwlr_virtual_pointer_manager_v1') +
            struct.pack('=II', 1, manager))  # wl_registry.bind, version 1
    pointer = wl.new_id()
    wl.send(manager, 0, struct.pack('=II', 0, pointer))  # create_virtual_pointer, the default seat
    wl.roundtrip()
    started = time.monotonic()

    def now():
        return struct.pack('=I', int((time.monotonic() - started) * 1000) & 0xFFFFFFFF)

    for step in steps:
        kind, _, rest = step.partition(':')
        if kind == 'wait':
            time.sleep(float(rest))
        elif kind == 'move':
            parts = rest.split(',')
            dx, dy, count = float(parts[0]), float(parts[1]), int(parts[2]) if len(parts) > 2 else 1
            for i in range(count):
                if i:
                    time.sleep(0.02)
                wl.send(pointer, 0, now() + fixed(dx) + fixed(dy))  # motion
                wl.send(pointer, 4)  # frame
                wl.roundtrip()
        elif kind == 'button':
            for state in (1, 0):
                wl.send(pointer, 2, now() + struct.pack('=II', BTN_LEFT, state))  # button
                wl.send(pointer, 4)
            wl.roundtrip()
        elif kind == 'scroll':
            wl.send(pointer, 3, now() + struct.pack('=I', 0) + fixed(10))  # axis, vertical
            wl.send(pointer, 4)
            wl.roundtrip()
        else:
            sys.exit(f'unknown step {step!r}')
    wl.send(pointer, 8)  # destroy
    wl.roundtrip()


if __name__ == '__main__':
    main(sys.argv[1:])
