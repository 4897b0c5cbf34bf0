#!/usr/bin/env python3
"""Writes drellow.ico: the saver's icon, green rain glyphs on black, at 32x32 and 16x16.

Run it again only to change the icon; the .ico it writes is kept in the repository.
"""
import struct
import sys

# A 5x7 glyph per column: a head that is bright and a trail that fades.
GLYPHS = [
    ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],  # 0
    ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],  # 1
    ["11110", "00001", "00001", "01110", "10000", "10000", "11111"],  # 2
    ["11111", "00010", "00100", "00010", "00001", "10001", "01110"],  # 3
]


def image(size):
    """Rows of (r, g, b) from the top: falling columns of glyphs in shades of green."""
    pixels = [[(0, 0, 0)] * size for _ in range(size)]
    cell_w, cell_h = 6, 8
    columns = size // cell_w
    rows = size // cell_h
    for column in range(columns):
        top = (column * 5) % 3  # so the columns do not all look alike
        for row in range(rows):
            # The lowest glyph of a column is its bright head, the ones above fade out.
            fade = (row + 1) / rows
            if (row + top) % 3 == 0 and row != rows - 1:
                continue
            green = (220, 255, 220) if row == rows - 1 else (0, int(60 + 160 * fade), 0)
            glyph = GLYPHS[(column * 3 + row) % len(GLYPHS)]
            for gy, line in enumerate(glyph):
                for gx, bit in enumerate(line):
                    if bit != "1":
                        continue
                    x = column * cell_w + gx
                    y = row * cell_h + gy
                    if x < size and y < size:
                        pixels[y][x] = green
    return pixels


def bitmap_entry(size):
    """An icon image: BITMAPINFOHEADER (double height), 32-bit BGRA rows bottom-up, AND mask."""
    pixels = image(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = b"".join(bytes((b, g, r, 255)) for row in reversed(pixels) for (r, g, b) in row)
    mask_row = ((size + 31) // 32) * 4
    and_mask = bytes(mask_row * size)  # every pixel opaque
    return header + xor + and_mask


def icon(sizes):
    images = [bitmap_entry(size) for size in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


if __name__ == "__main__":
    target = sys.argv[1] if len(sys.argv) > 1 else "drellow.ico"
    with open(target, "wb") as f:
        f.write(icon([32, 16]))
