#!/usr/bin/env python3
"""Draws the bundled GUI, title and cursor textures as RGBA PNG files (standard library only).

usage: make-textures.py OUT_FOLDER  -- writes gui/*.png, title/*.png and other/*.png below OUT_FOLDER.
"""
import math
import os
import struct
import sys
import zlib


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a), each 0..255."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # filter type: none
        for x in range(width):
            rows.extend(bytes(pixel(x, y)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(png)


def mix(a, b, t):
    return tuple(int(round(p + (q - p) * t)) for p, q in zip(a, b))


def button(x, y, w=128, h=48, radius=12):
    # A rounded green button with a light top edge; transparent outside the corners.
    cx = min(max(x, radius), w - 1 - radius)
    cy = min(max(y, radius), h - 1 - radius)
    if math.hypot(x - cx, y - cy) > radius:
        return (0, 0, 0, 0)
    border = math.hypot(x - cx, y - cy) > radius - 2 or x < 2 or y < 2 or x > w - 3 or y > h - 3
    if border:
        return (20, 60, 20, 255)
    return mix((120, 200, 110), (30, 110, 40), y / (h - 1)) + (255,)


def panel(x, y, size=128):
    # A half-transparent dark panel with an opaque frame.
    if x < 4 or y < 4 or x >= size - 4 or y >= size - 4:
        return (200, 170, 90, 255)
    return (20, 30, 50, 190)


def title_background(x, y, w=256, h=192):
    # A felt-green vertical gradient with a soft vignette.
    base = mix((40, 120, 60), (10, 50, 25), y / (h - 1))
    d = math.hypot((x - w / 2) / (w / 2), (y - h / 2) / (h / 2))
    shade = max(0.0, 1.0 - 0.35 * d * d)
    return tuple(int(c * shade) for c in base) + (255,)


def logo(x, y, size=64):
    # A red card suit-like diamond on transparency.
    d = abs(x - size / 2 + 0.5) + abs(y - size / 2 + 0.5)
    if d > size / 2 - 2:
        return (0, 0, 0, 0)
    return (210, 30, 40, 255)


def cursor(x, y, size=32):
    # An arrow pointer whose tip is the top-left pixel: white with a black outline.
    def inside(px, py):
        head = py <= 17 and 0 <= px <= py * 0.7 and px + 0.42 * py <= 19
        tail = 11 <= py <= 24 and abs((px - 4) - (py - 11) * 0.45) <= 2.2
        return head or tail

    if not inside(x, y):
        return (0, 0, 0, 0)
    edge = not all(inside(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
    return (0, 0, 0, 255) if edge else (255, 255, 255, 255)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    write_png(os.path.join(out, "gui", "button.png"), 128, 48, button)
    write_png(os.path.join(out, "gui", "panel.png"), 128, 128, panel)
    write_png(os.path.join(out, "title", "title_background.png"), 256, 192, title_background)
    write_png(os.path.join(out, "title", "logo.png"), 64, 64, logo)
    write_png(os.path.join(out, "other", "cursor.png"), 32, 32, cursor)


if __name__ == "__main__":
    main()
