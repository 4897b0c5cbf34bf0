#!/usr/bin/env python3
"""Holds the released .scr to a size budget. Over budget, names what takes the room: the input
files (objects and library members) that give the most bytes to the .scr, from the link map
written beside it, and the same summed by library.

Usage: scr_size_test.py DRELLOW.scr DRELLOW.map BUDGET_BYTES
"""
import collections
import os
import re
import sys

# An input section in the map: " .text$name 0xADDRESS 0xSIZE file", the name on a line of its
# own when it is long.
NAME = re.compile(r"^ (\.\S+)\s*$")
SECTION = re.compile(r"^ (\.\S+)?\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S.*)$")


def contributions(map_path):
    """Bytes each input file puts into the image, by file."""
    sizes = collections.Counter()
    in_image = False
    name = None
    output = ""
    with open(map_path, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            if line.startswith("Linker script and memory map"):
                in_image = True  # what comes before lists the discarded sections
                continue
            if not in_image:
                continue
            if line[:1] not in ("", " ", "\n"):
                output = line.split()[0]  # an output section starts
            if output == "/DISCARD/" or output.startswith(".debug"):
                continue
            match = NAME.match(line)
            if match:
                name = match.group(1)
                continue
            match = SECTION.match(line)
            if not match:
                continue
            section = match.group(1) or name
            size = int(match.group(2), 16)
            if size == 0 or section is None:
                continue
            sizes[os.path.basename(match.group(3).strip())] += size
    return sizes


def by_library(sizes):
    libraries = collections.Counter()
    for source, size in sizes.items():
        libraries[re.sub(r"\(.*\)$", "", source)] += size
    return libraries


def main():
    scr, map_path, budget = sys.argv[1], sys.argv[2], int(sys.argv[3])
    size = os.path.getsize(scr)
    if size <= budget:
        print(f"{scr}: {size:,} bytes, budget {budget:,}")
        return 0
    print(f"FAIL: {scr} is {size:,} bytes, over its budget of {budget:,} by {size - budget:,}")
    sizes = contributions(map_path)
    print(f"Largest contributors (bytes in the image, from {map_path}):")
    for source, bytes_ in sizes.most_common(15):
        print(f"  {bytes_:>9,}  {source}")
    print("By library or object:")
    for source, bytes_ in by_library(sizes).most_common(8):
        print(f"  {bytes_:>9,}  {source}")
    return 1


if __name__ == "__main__":
    sys.exit(main())
