#!/usr/bin/env python3
"""Sets an MSI package's summary information that wixl makes up on every run: the package code
(the revision number) and the created and last-saved times. The values are patched in place in
the package's compound file; everything else stays as it is.

Usage: msi_summary.py PACKAGE.msi {PACKAGE-CODE} SECONDS-SINCE-1970
"""
import struct
import sys

FREE, END_OF_CHAIN = 0xFFFFFFFF, 0xFFFFFFFE
PID_REVNUMBER, PID_CREATE_DTM, PID_LASTSAVE_DTM = 9, 12, 13
VT_LPSTR, VT_FILETIME = 30, 64


class CompoundFile:
    """Just enough of the compound file format to find where a stream's bytes lie."""

    def __init__(self, data):
        self.data = data
        if data[:8] != bytes.fromhex("d0cf11e0a1b11ae1"):
            raise ValueError("not a compound file")
        self.sector = 1 << struct.unpack_from("<H", data, 30)[0]
        self.mini_sector = 1 << struct.unpack_from("<H", data, 32)[0]
        fat_count, self.first_directory = struct.unpack_from("<II", data, 44)
        self.cutoff, first_mini_fat, mini_fat_count, first_difat, difat_count = (
            struct.unpack_from("<IIIII", data, 56))
        fat_sectors = [s for s in struct.unpack_from("<109I", data, 76) if s != FREE]
        sector = first_difat
        for _ in range(difat_count):
            entries = struct.unpack_from(f"<{self.sector // 4}I", data, self.offset(sector))
            fat_sectors += [s for s in entries[:-1] if s != FREE]
            sector = entries[-1]
        self.fat = []
        for s in fat_sectors[:fat_count]:
            self.fat += struct.unpack_from(f"<{self.sector // 4}I", data, self.offset(s))
        self.mini_fat = []
        for s in self.chain(first_mini_fat)[:mini_fat_count]:
            self.mini_fat += struct.unpack_from(f"<{self.sector // 4}I", data, self.offset(s))
        self.root_chain = self.chain(self.entry(0)[1])

    def offset(self, sector):
        return (sector + 1) * self.sector

    def chain(self, sector):
        sectors = []
        while sector not in (END_OF_CHAIN, FREE):
            sectors.append(sector)
            sector = self.fat[sector]
        return sectors

    def entry(self, index):
        """(name, start sector, size) of a directory entry."""
        directory = self.chain(self.first_directory)
        per_sector = self.sector // 128
        at = self.offset(directory[index // per_sector]) + (index % per_sector) * 128
        name_length = struct.unpack_from("<H", self.data, at + 64)[0]
        name = self.data[at:at + max(name_length - 2, 0)].decode("utf-16-le")
        start, size = struct.unpack_from("<IQ", self.data, at + 116)
        return name, start, size & 0xFFFFFFFF

    def stream_offsets(self, name):
        """The file offset of every byte of the named stream, in order."""
        directory_entries = len(self.chain(self.first_directory)) * self.sector // 128
        for index in range(directory_entries):
            entry_name, start, size = self.entry(index)
            if entry_name != name:
                continue
            offsets = []
            if size < self.cutoff:
                sector = start
                while sector not in (END_OF_CHAIN, FREE):
                    base = sector * self.mini_sector
                    for i in range(self.mini_sector):
                        position = base + i
                        offsets.append(self.offset(self.root_chain[position // self.sector]) +
                                       position % self.sector)
                    sector = self.mini_fat[sector]
            else:
                for sector in self.chain(start):
                    offsets += range(self.offset(sector), self.offset(sector) + self.sector)
            return offsets[:size]
        raise ValueError(f"no stream {name!r}")


def main():
    path, package_code, seconds = sys.argv[1], sys.argv[2], int(sys.argv[3])
    data = bytearray(open(path, "rb").read())
    offsets = CompoundFile(data).stream_offsets("\x05SummaryInformation")
    stream = bytes(data[o] for o in offsets)

    def put(position, raw):
        for i, byte in enumerate(raw):
            data[offsets[position + i]] = byte

    section = struct.unpack_from("<I", stream, 44)[0]
    count = struct.unpack_from("<I", stream, section + 4)[0]
    filetime = (seconds + 11644473600) * 10_000_000
    found = set()
    for i in range(count):
        pid, at = struct.unpack_from("<II", stream, section + 8 + 8 * i)
        value = section + at
        kind = struct.unpack_from("<I", stream, value)[0]
        if pid in (PID_CREATE_DTM, PID_LASTSAVE_DTM) and kind == VT_FILETIME:
            put(value + 4, struct.pack("<Q", filetime))
            found.add(pid)
        elif pid == PID_REVNUMBER and kind == VT_LPSTR:
            length = struct.unpack_from("<I", stream, value + 4)[0]
            text = package_code.encode("ascii") + b"\0"
            if len(text) != length:
                raise ValueError(f"revision number of {length} bytes, not {len(text)}")
            put(value + 8, text)
            found.add(pid)
    if found != {PID_REVNUMBER, PID_CREATE_DTM, PID_LASTSAVE_DTM}:
        raise ValueError(f"{path}: summary information lacks package code or times")
    with open(path, "wb") as out:
        out.write(data)


if __name__ == "__main__":
    main()
