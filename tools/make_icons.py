#!/usr/bin/env python3
"""Draws the HUD icons (pause, continue, menu, coin, key, steering arrows) as small
RGBA PNGs under assets/ui/. Shapes are filled polygons and circles with a dark
rim, so they read over bright stages; the button colour shows around them.
Standard library only: python3 tools/make_icons.py"""
import math
import os
import struct
import zlib

SIZE = 96
OUT = os.path.join(os.path.dirname(__file__), "..", "assets", "ui")


def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def inside_polygon(x, y, poly):
    hit = False
    j = len(poly) - 1
    for i in range(len(poly)):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def render(shape, fill, rim=(30, 30, 40, 255), rim_width=4):
    """shape(x, y) -> signed distance-ish test: True inside. Rim: inside a grown shape."""
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            x, y = px + 0.5, py + 0.5
            if shape(x, y, 0):
                row += fill
            elif shape(x, y, rim_width):
                row += rim
            else:
                row += (0, 0, 0, 0)
        rows.append(row)
    return rows


def grow_poly(poly, d):
    cx = sum(p[0] for p in poly) / len(poly)
    cy = sum(p[1] for p in poly) / len(poly)
    out = []
    for x, y in poly:
        dx, dy = x - cx, y - cy
        n = math.hypot(dx, dy) or 1
        out.append((x + dx / n * d * 1.4, y + dy / n * d * 1.4))
    return out


def polys(*polygons):
    return lambda x, y, d: any(inside_polygon(x, y, grow_poly(p, d)) for p in polygons)


def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


WHITE = (255, 255, 255, 255)
GOLD = (255, 210, 63, 255)
ORANGE = (242, 140, 40, 255)

ICONS = {
    "pause": (polys(rect(26, 20, 42, 76), rect(54, 20, 70, 76)), WHITE),
    "continue": (polys([(30, 18), (78, 48), (30, 78)]), WHITE),
    # The dialog's button: three bars, so it reads apart from the in-place pause beside it.
    "menu": (polys(rect(20, 22, 76, 34), rect(20, 42, 76, 54), rect(20, 62, 76, 74)), WHITE),
    "arrow_left": (polys([(14, 48), (50, 16), (50, 34), (82, 34), (82, 62), (50, 62), (50, 80)]), WHITE),
    "arrow_right": (polys([(82, 48), (46, 16), (46, 34), (14, 34), (14, 62), (46, 62), (46, 80)]), WHITE),
    "arrow_forward": (polys([(48, 12), (80, 48), (62, 48), (62, 84), (34, 84), (34, 48), (16, 48)]), WHITE),
}


def coin(x, y, d):
    return math.hypot(x - 48, y - 48) <= 34 + d


def key(x, y, d):
    ring = math.hypot(x - 30, y - 48) <= 18 + d and math.hypot(x - 30, y - 48) >= 8 - d
    shaft = inside_polygon(x, y, grow_poly(rect(44, 42, 86, 54), d))
    teeth = inside_polygon(x, y, grow_poly(rect(66, 54, 74, 66), d)) or inside_polygon(x, y, grow_poly(rect(78, 54, 86, 70), d))
    return ring or shaft or teeth


def glow():
    """A soft white halo, brightest in the middle; the HUD tints it per group size."""
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            dx, dy = (px + 0.5 - 48) / 48, (py + 0.5 - 48) / 48
            r = min(1.0, math.hypot(dx, dy))
            a = int(255 * (1 - r) ** 1.6)
            row += (255, 255, 255, a)
        rows.append(row)
    return rows


def main():
    os.makedirs(OUT, exist_ok=True)
    png(os.path.join(OUT, "glow.png"), glow())
    for name, (shape, fill) in ICONS.items():
        png(os.path.join(OUT, name + ".png"), render(shape, fill))
    png(os.path.join(OUT, "coin.png"), render(coin, GOLD))
    png(os.path.join(OUT, "key.png"), render(key, ORANGE))


if __name__ == "__main__":
    main()
