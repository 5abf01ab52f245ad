#!/usr/bin/env python3
"""Draws the bundled animation sheet: a spinner of 8 frames of 32 x 32 in a 4 x 2 grid (128 x 64 RGBA PNG).

usage: make-sprite-sheet.py OUT.png
Frame n (row-major) shows a ring of eight dots with the bright dot at position n, turning clockwise.
"""
import importlib.util
import math
import os
import sys

CELL = 32
COLS = 4
ROWS = 2
FRAMES = COLS * ROWS


def load_png_writer():
    # The PNG writer of the texture generator beside this script.
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "make-textures.py")
    spec = importlib.util.spec_from_file_location("make_textures", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module.write_png


def pixel(x, y):
    frame = (y // CELL) * COLS + x // CELL
    cx = x % CELL + 0.5 - CELL / 2
    cy = y % CELL + 0.5 - CELL / 2
    for dot in range(FRAMES):
        angle = 2 * math.pi * dot / FRAMES - math.pi / 2
        dx = cx - 11 * math.cos(angle)
        dy = cy - 11 * math.sin(angle)
        if dx * dx + dy * dy <= 3.5 * 3.5:
            # The bright dot and a fading tail behind it.
            age = (frame - dot) % FRAMES
            level = max(60, 255 - age * 45)
            return (level, level, 255 if age == 0 else level, 255)
    return (0, 0, 0, 0)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    load_png_writer()(os.path.abspath(sys.argv[1]), COLS * CELL, ROWS * CELL, pixel)


if __name__ == "__main__":
    main()
