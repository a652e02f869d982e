# SPDX-License-Identifier: GPL-3.0-or-later
"""Packs PNG images into one Windows .ico file (each image stored as PNG,
which Windows Vista and later read): png-to-ico.py OUT.ico IN.png..."""
import struct
import sys


def main(out, pngs):
    images = []
    for path in pngs:
        data = open(path, "rb").read()
        if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
            sys.exit(f"{path}: not a PNG image")
        width, height = struct.unpack(">II", data[16:24])
        if width > 256 or height > 256:
            sys.exit(f"{path}: {width}x{height} is larger than an icon may be (256)")
        images.append((width, height, data))
    images.sort()
    offset = 6 + 16 * len(images)
    header = struct.pack("<HHH", 0, 1, len(images))
    entries = b""
    for width, height, data in images:
        # 0 stands for 256 in an icon directory entry.
        entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(out, "wb") as f:
        f.write(header + entries + b"".join(d for _, _, d in images))


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: png-to-ico.py OUT.ico IN.png...")
    main(sys.argv[1], sys.argv[2:])
