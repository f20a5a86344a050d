#!/usr/bin/env python3
"""Draws Vemto's application icon (vemto.png): a blue rounded square with a white "V" and an
orange arrow going round it, for "repost every day". Pure Python, no imaging library.
    make-icon.py [OUT.png [PIXELS]]      PIXELS: the picture's width and height, 256 by default
The shapes are drawn on a 256-unit square and scaled (packaging/icons holds the sizes of the
desktop's icon theme)."""
import math
import struct
import sys
import zlib

SIZE = 256
SAMPLES = 4  # per axis, for smooth edges


def inside_rounded_square(x, y):
    margin, radius = 12, 44
    lo, hi = margin, SIZE - margin
    if not (lo <= x <= hi and lo <= y <= hi):
        return False
    cx = min(max(x, lo + radius), hi - radius)
    cy = min(max(y, lo + radius), hi - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def distance_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def in_v(x, y):
    width = 15
    return (distance_to_segment(x, y, 78, 82, 128, 182) <= width or
            distance_to_segment(x, y, 178, 82, 128, 182) <= width)


def in_arrow(x, y):
    cx, cy, r, w = 128, 132, 92, 9
    d = math.hypot(x - cx, y - cy)
    angle = math.degrees(math.atan2(y - cy, x - cx)) % 360
    on_arc = abs(d - r) <= w and (200 <= angle <= 340)
    # arrow head at the arc's end (340 degrees), pointing along the turn
    hx, hy = cx + r * math.cos(math.radians(344)), cy + r * math.sin(math.radians(344))
    tip = (hx + 10, hy + 26)
    a = (hx - 24, hy - 2)
    b = (hx + 22, hy - 14)
    return on_arc or point_in_triangle((x, y), tip, a, b)


def point_in_triangle(p, a, b, c):
    def sign(p1, p2, p3):
        return (p1[0] - p3[0]) * (p2[1] - p3[1]) - (p2[0] - p3[0]) * (p1[1] - p3[1])
    d1, d2, d3 = sign(p, a, b), sign(p, b, c), sign(p, c, a)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def colour_at(x, y):
    if not inside_rounded_square(x, y):
        return None
    if in_v(x, y):
        return (255, 255, 255)
    if in_arrow(x, y):
        return (255, 160, 40)
    t = y / SIZE
    return (int(30 + 20 * t), int(110 - 40 * t), int(210 - 50 * t))


def render(pixels):
    scale = SIZE / pixels
    rows = []
    for py in range(pixels):
        row = bytearray([0])
        for px in range(pixels):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at((px + (sx + 0.5) / SAMPLES) * scale, (py + (sy + 0.5) / SAMPLES) * scale)
                    if c:
                        r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            if a:
                row += bytes([r // a, g // a, b // a, 255 * a // (SAMPLES * SAMPLES)])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return b"".join(rows)


def png(data, pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", pixels, pixels, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(data, 9)) +
            chunk(b"IEND", b""))


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "vemto.png"
    pixels = int(sys.argv[2]) if len(sys.argv) > 2 else SIZE
    with open(out, "wb") as f:
        f.write(png(render(pixels), pixels))
