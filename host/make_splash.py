#!/usr/bin/env python3
"""Writes the host's splash picture (resource 273 of Vandrel.exe): a 512 x 256, 24-bit,
bottom-up Windows bitmap of a night sky over a planet's lit limb. Rows are 1536 bytes, an even
length, as a client that reads the bitmap's bits packed row after row needs.

usage: make_splash.py OUT.bmp
"""
import math
import struct
import sys

WIDTH, HEIGHT = 512, 256


def pixel(x, y):
    """Blue, green, red of the pixel at x, y (y = 0 at the top)."""
    # The planet: a circle whose top edge crosses the lower third of the picture.
    cx, cy, radius = WIDTH * 0.5, HEIGHT + 900.0, 1000.0
    d = math.hypot(x - cx, y - cy)
    if d < radius:
        depth = min(1.0, (radius - d) / 60.0)
        return (int(200 - 120 * depth), int(150 - 90 * depth), int(60 - 30 * depth))
    glow = max(0.0, 1.0 - (d - radius) / 40.0)
    sky = y / HEIGHT
    blue = 40 + 60 * sky + 180 * glow
    green = 10 + 20 * sky + 150 * glow
    red = 5 + 10 * sky + 90 * glow
    # Stars from a fixed hash of the position, the same every build.
    h = (x * 73856093) ^ (y * 19349663)
    if glow == 0.0 and h % 997 == 0:
        blue = green = red = 230
    return (min(255, int(blue)), min(255, int(green)), min(255, int(red)))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    row_bytes = WIDTH * 3
    image = bytearray()
    for y in range(HEIGHT - 1, -1, -1):  # bottom-up
        for x in range(WIDTH):
            image += bytes(pixel(x, y))
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(image), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(image), 2835, 2835, 0, 0)
    assert row_bytes % 4 == 0
    with open(sys.argv[1], "wb") as out:
        out.write(header + info + image)


if __name__ == "__main__":
    main()
