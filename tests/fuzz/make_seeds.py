#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into corpus/ (run from anywhere; the files are kept
in the tree). The binary layouts are those the targets' headers describe."""
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, '..', 'fixtures')
NAMES = ['FirstUse', 'Speed', 'Tracers', 'Erasers', 'Density', 'Scrolling', 'Shocks',
         'CustomSubtle', 'CustomOften', 'CellSize', 'CustomText', 'FontName', 'FontBold',
         'FontMirror', 'FontFlash', 'TextA1', 'TextA2', 'TextA3', 'TextA4', 'TextA5', 'TextA6',
         'TextA7', 'Idle']
# Read after the 23, each on its own.
EXTRA_NAMES = ['FontColour', 'TextA8', 'Monitors', 'Glow', 'Clock']


def write(target, name, data):
    folder = os.path.join(HERE, 'corpus', target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


# Store values as ReadStore reads them: a kind byte, then its data.
def missing(): return b'\x00'
def dword(v): return b'\x01' + struct.pack('<i', v)
def small(v): return b'\x02' + struct.pack('<b', v)
def sz(t): return b'\x03' + bytes([len(t)]) + t
def expand_sz(t): return b'\x04' + bytes([len(t)]) + t
def binary(t): return b'\x05' + bytes([len(t)]) + t
def qword(v): return b'\x06' + struct.pack('<q', v)
def other(kind, t): return b'\x07' + bytes([kind, len(t)]) + t


def store(**values):
    """The key with every value, the defaults unless given (None: missing); the values beyond the
    23 are missing unless given."""
    defaults = dict(FirstUse=small(0), Speed=small(1), Tracers=small(2), Erasers=small(2),
                    Density=small(4), Scrolling=small(2), Shocks=small(2), CustomSubtle=small(9),
                    CustomOften=small(3), CellSize=small(3), CustomText=sz(b'ZENTHA'),
                    FontName=sz(b'Courier New'), FontBold=small(1), FontMirror=small(1),
                    FontFlash=small(1), TextA1=small(1), TextA2=small(1), TextA3=small(0),
                    TextA4=small(0), TextA5=small(0), TextA6=small(0), TextA7=small(0),
                    Idle=small(1))
    defaults.update(values)
    return b'\x01' + b''.join(missing() if defaults.get(n) is None else defaults[n]
                              for n in NAMES + EXTRA_NAMES)


NO_KEY = b'\x00'
WORST = dict(Speed=small(3), Tracers=small(5), Erasers=small(5), Density=small(9),
             Scrolling=small(9), Shocks=small(9), CellSize=small(0), TextA3=small(1),
             TextA4=small(1), TextA5=small(1), TextA6=small(1), TextA7=small(1),
             CustomOften=small(9), FontMirror=small(1))
STORES = {
    'no-key': NO_KEY,
    'defaults': store(),
    'first-use': store(FirstUse=small(1), Speed=small(0), CellSize=small(5)),
    'worst-case': store(**WORST),
    'out-of-range': store(Speed=dword(7), Tracers=dword(-1), Erasers=dword(9), Density=dword(12),
                          Scrolling=dword(9), Shocks=dword(7), CustomSubtle=dword(-1),
                          CustomOften=dword(-1), CellSize=dword(9)),
    'ends-before-cellsize': store(CellSize=None),
    'custom-text-dword': store(CustomText=dword(1)),
    'odd-types': store(Speed=sz(b'2'), Tracers=qword(1), CustomText=expand_sz(b'%PATH%'),
                       FontName=binary(b'Arial'), FontBold=other(4, b'\x01\x00')),
    'texts': store(CustomText=sz(b'AB\x00CD'), FontName=sz(b'tIMES nEW rOMAN'),
                   TextA7=small(1), CustomOften=small(6)),
    'look': store(FontColour=dword(0x00BFFF), TextA8=small(1), Monitors=small(1), Glow=small(2)),
    'look-out-of-range': store(FontColour=dword(0x01000000), TextA8=small(2), Monitors=dword(-1),
                               Glow=dword(3)),
    'clock': store(Clock=small(1), CellSize=small(0), Density=small(9), Scrolling=small(9),
                   Shocks=small(9), Tracers=small(5), Erasers=small(5)),
    'clock-out-of-range': store(Clock=dword(-1)),
    'clock-first-use': store(FirstUse=small(1), Clock=small(1)),
    'look-first-use': store(FirstUse=small(1), CellSize=None, FontColour=dword(0xFFFFFF),
                            TextA8=sz(b'1'), Monitors=small(1), Glow=small(1)),
    'glow-large-cells': store(CellSize=small(7), Glow=small(2), TextA8=small(1)),
}


def engine_seeds():
    displays = {
        '1024x768': struct.pack('<HHiB', 1024, 768, 96, 0),
        '1920x1080-144dpi': struct.pack('<HHiB', 1920, 1080, 144, 0),
        '3840x2160-480dpi': struct.pack('<HHiB', 3840, 2160, 480, 0),
        'preview': struct.pack('<HHiB', 152, 112, 96, 1),
        'tiny': struct.pack('<HHiB', 7, 3, 96, 0),
        'huge-absurd-dpi': struct.pack('<HHiB', 65535, 65535, 100000000, 0),
    }
    seed = struct.pack('<I', 4242)
    for store_name in ['no-key', 'defaults', 'first-use', 'worst-case', 'out-of-range',
                       'ends-before-cellsize', 'custom-text-dword', 'odd-types', 'texts', 'look',
                       'look-out-of-range', 'look-first-use', 'glow-large-cells']:
        write('engine_settings', store_name + '-1024x768',
              displays['1024x768'] + seed + STORES[store_name])
    for display, head in displays.items():
        write('engine_settings', 'worst-case-' + display, head + seed + STORES['worst-case'])


def dialog_seeds():
    no_failure = b'\x00'
    # Changes: 0 bar value, 1 box on, 2 text, 3 font, 4 colour, 5 katakana box, 6 glow, 7 monitors.
    changes = (b'\x00\x04\x05' + b'\x00\x08\x07' + b'\x01\x09\x01' + b'\x02\x03NEO' +
               b'\x03\x05ARIAL' + b'\x00\x00\xff' + b'\x04\xff\xbf\x00' + b'\x05\x01' +
               b'\x06\x02' + b'\x07\x01')
    for name, data in STORES.items():
        write('dialog_store', name, data + no_failure)
        write('dialog_store', name + '-changed', data + no_failure + changes)
    write('dialog_store', 'density-write-fails', STORES['defaults'] + bytes([5]) + changes)
    write('dialog_store', 'firstuse-write-fails', STORES['first-use'] + bytes([1]))
    write('dialog_store', 'textA8-write-fails', STORES['look'] + bytes([25]) + changes)


def command_line_seeds():
    lines = ['prog', 'prog /s', 'prog /S', 'prog /c', 'prog /c:567', 'prog -C 12', 'prog /p 123',
             'prog /p $1F', 'prog /p -5', 'prog /p abc', 'prog /p 0', 'prog /p 123 456',
             'prog /p', 'prog /a 7', 'prog /a xyz', 'prog /a', 'prog xs', 'prog /',
             '"C:\\Program Files\\Drellow.scr" /p "  42"', 'prog\t/p\x01' '99',
             'prog /p 2147483647', 'prog /p -2147483648', 'prog /p $FFFFFFFF',
             'prog /p $100000000', 'prog a"b c"d e', 'prog "" x', 'prog "unterminated quote']
    for i, line in enumerate(lines):
        for front in (0, 1):
            write('command_line', '%02d-%d' % (i, front), bytes([front]) + line.encode())


def reg_file_seeds():
    for name in sorted(os.listdir(FIXTURES)):
        if name.endswith('.reg'):
            shutil.copyfile(os.path.join(FIXTURES, name),
                            os.path.join(HERE, 'corpus', 'reg_file', name))
    shutil.copyfile(os.path.join(HERE, '..', '..', 'bench', 'worst-case.reg'),
                    os.path.join(HERE, 'corpus', 'reg_file', 'worst-case.reg'))
    write('reg_file', 'forms.reg', b'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Test]\n'
          b'"A"=dword:0000002a\n"B"="x\\\\y\\"z"\n"C"=hex:01,ff,\\\n  07\n'
          b'"D"=hex(2):25,00\n"E"=hex(b):01,00,00,00,00,00,00,00\n@="default"\n"F"=-\n'
          b'; a comment\n[HKEY_LOCAL_MACHINE\\Software\\A]\n"M"=dword:1\n'
          b'[-HKEY_CURRENT_USER\\Software\\Old]\n')
    text = ('Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Test]\r\n'
            '"S"="ab"\r\n"E"=hex(2):25,00,50,00,25,00,00,00\r\n')
    write('reg_file', 'version5-utf16.reg', b'\xff\xfe' + text.encode('utf-16-le'))
    write('reg_file', 'bad-line.reg', b'REGEDIT4\n[HKEY_CURRENT_USER\\Software\\New]\n'
          b'"V"=dword:1\n"W"=hex:1g\n')
    # As deep as a registry goes, values under the deepest key, then a second path beside it: the
    # fuzzer lengthens the names.
    deep = b'\\'.join(b'K%015d' % i for i in range(511))
    write('reg_file', 'deep-path.reg', b'REGEDIT4\n[HKEY_CURRENT_USER\\Software\\' + deep + b']\n' +
          b''.join(b'"V%d"=dword:1\n' % i for i in range(8)) +
          b'[HKEY_CURRENT_USER\\Other\\' + deep + b']\n"T"="x"\n')


def hack_flags_seeds():
    # The arguments as the hack gets them, separated by zero bytes.
    for name, args in [
            ('daemon', ['-root']),
            ('preview', ['-window-id', '0x1e00007', '-fps']),
            ('window-ids', ['-window-id', '4294967295', '-window-id', '0x100000000', '-root']),
            ('own-window', ['-window', '-geometry', '640x480+10+10', '-display', ':0', '-sync']),
            ('every-value', [a for i, n in enumerate(NAMES + EXTRA_NAMES)
                             for a in ('-' + ''.join('-' + c.lower() if c.isupper() and j else
                                                    c.lower() for j, c in enumerate(n)), str(i))]),
            ('texts', ['-custom-text', 'AB\nSpeed=0', '-font-name', 'Caf\u00e9 \u2603', '-text-a7', '1',
                       '-font-colour', '#FFBF00']),
            ('hostile-numbers', ['-density', '99999999999', '-cell-size', '-5', '-speed', '0x',
                                 '-tracers', '0x7fffffff', '-seed', '4294967295', '-frames', '10']),
            ('tests', ['-settings', 'a.reg', '-seed', '4242', '-frames', '10', '-trace-hash']),
            ('refused', ['-bogus', '-help']),
            ('built-in-look', ['-first-use', '1', '-font-colour', '#FFBF00', '-text-a8', '1',
                               '-density', '7']),
    ]:
        write('hack_flags', name, '\0'.join(args).encode())


def address_seeds():
    # The page's address after its percent-decoding: name=value pairs joined by '&'.
    for name, query in [
            ('one-unreadable', 'Speed=abc&Density=7&Idle=0'),
            ('numbers-at-the-ends', 'Density=99999999999999999999&Speed=-7&CellSize=-2147483649'
                                    '&Tracers=1e9&Shocks=2147483647'),
            ('hexadecimal', 'FontColour=0x1FFFFFF&TextA8=0X1&Monitors=-0x1&Erasers=0x'),
            ('clock', 'Clock=1&CellSize=0&Density=9'),
            ('texts-and-case', 'customtext="\\&FONTNAME=&FirstUse=banana&idle=&TextA7=1'),
            ('first-use', 'FirstUse=1&Density=9&Idle=0'),
            ('every-value', '&'.join('%s=%d' % (n, i) for i, n in enumerate(NAMES + EXTRA_NAMES))),
    ]:
        write('address', name, query.encode())


if __name__ == '__main__':
    shutil.rmtree(os.path.join(HERE, 'corpus'), ignore_errors=True)
    os.makedirs(os.path.join(HERE, 'corpus', 'reg_file'))
    engine_seeds()
    dialog_seeds()
    command_line_seeds()
    reg_file_seeds()
    address_seeds()
    hack_flags_seeds()
