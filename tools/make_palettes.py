#!/usr/bin/env python3
"""Writes the colour-scheme palettes to assets/palettes/.

Every palette is a strip of 32 swatches, one texel column per palette index,
4 rows tall. Voxel models name colours by index, so the same index must mean
the same thing (grass, trunk, water ...) in every scheme. Needs only the
standard library.
"""
import os
import struct
import sys
import zlib

# Index meaning, shared by every scheme.
NAMES = [
    "grass light", "grass", "grass dark", "leaf light", "leaf", "leaf dark", "trunk", "trunk dark",
    "water light", "water deep", "stone light", "stone dark", "flower red", "flower yellow", "flower white", "dirt",
    "sand", "cube orange", "cube white", "cube black", "cube pink", "cube blue", "cube green", "cube yellow",
    "cube red", "coin gold", "coin shade", "chest wood", "metal", "eye white", "eye black", "lotus pink",
]

SCHEMES = {
    "palette_default": [
        "8fd65a", "6cbf43", "4f9a34", "7ccf4c", "4fae3a", "2f8a2e", "8a5a34", "633d22",
        "5cc6e8", "2f8fc7", "c9c9c0", "8e8e88", "e8453c", "f7d13d", "f4f1e6", "9a6b43",
        "ead9a0", "f59a32", "f2f2ee", "2b2b30", "f08fb4", "4a7fe0", "5bc45b", "f5d442",
        "d93a3a", "ffcc33", "d99a1e", "a8703e", "9aa3ad", "ffffff", "1c1c22", "f2a0c8",
    ],
    "palette_autumn": [
        "d8c25a", "c2a43e", "a08232", "f0a040", "e07a2c", "b8502a", "7a4a2c", "553220",
        "6cb8d0", "3a7fa8", "c8beb0", "8c8478", "c8382c", "f0b830", "f2e8d8", "8a5a36",
        "e0c890", "f08a2a", "f2eee6", "2a2624", "e88aa0", "4a72c8", "7aa448", "f0c838",
        "c83030", "ffc030", "d08a18", "9a6234", "9a9890", "ffffff", "1e1a18", "e8a0b0",
    ],
    "palette_dusk": [
        "5e8f7a", "4a7a6a", "375e56", "5a8a8a", "3f6e74", "2c5060", "6a4a5a", "4a3244",
        "7a8ee0", "4a5cb0", "a8a0c0", "6e688c", "f0607a", "f8c870", "e8e0f0", "6a5070",
        "c8b0a8", "f08850", "e8e4f0", "24202e", "e890c8", "5a70e0", "58b090", "f0d070",
        "d8485a", "ffd060", "c89040", "8a6070", "8a8aa8", "ffffff", "161420", "d890d0",
    ],
}

WIDTH, HEIGHT = 32, 4


def png(rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets", "palettes")
    os.makedirs(root, exist_ok=True)
    for name, colours in SCHEMES.items():
        assert len(colours) == WIDTH == len(NAMES), name
        row = []
        for c in colours:
            row += [int(c[0:2], 16), int(c[2:4], 16), int(c[4:6], 16)]
        with open(os.path.join(root, name + ".png"), "wb") as f:
            f.write(png([row] * HEIGHT))
    print("wrote", len(SCHEMES), "palettes to", root)


if __name__ == "__main__":
    main()
