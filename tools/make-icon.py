#!/usr/bin/env python3
"""Draws the program's icon, a funnel that sifts lines of a log, and writes it
as desktop/Sifteron.ico (32 x 32 and 16 x 16, 32-bit with alpha). Run it only
to change the icon; the .ico file is kept in the repository."""
import struct
import sys
from pathlib import Path

SAMPLES = 4  # per pixel and axis, for smooth edges


def inside_polygon(x, y, points):
    inside = False
    j = len(points) - 1
    for i, (xi, yi) in enumerate(points):
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def shapes(size):
    """Painting order: (colour as (r, g, b), test of a point in 0..1 units)."""

    def rect(x0, y0, x1, y1):
        return lambda x, y: x0 <= x < x1 and y0 <= y < y1

    def px(*values):  # pixel edges of the 16 x 16 picture
        return [v / 16 for v in values]

    dark, blue, light, rim_light, green = (0x46, 0x50, 0x5C), (0x12, 0x32, 0x82), (0x4A, 0x8E, 0xE4), \
        (0x8C, 0xBE, 0xF5), (0x12, 0x8C, 0x3C)
    if size == 16:
        # Drawn on the pixel grid: at this size smooth edges only blur.
        funnel = list(zip(px(1, 15, 9, 9, 7, 7), px(6, 6, 11, 14, 14, 11)))
        inner = list(zip(px(3, 13, 8.5, 8.5, 7.5, 7.5), px(7, 7, 11, 13, 13, 11)))
        return [
            (dark, rect(*px(2, 1, 10, 2))),
            (dark, rect(*px(5, 3, 14, 4))),
            (blue, lambda x, y: inside_polygon(x, y, funnel)),
            (light, lambda x, y: inside_polygon(x, y, inner)),
            (blue, rect(*px(0, 5, 16, 7))),
            (rim_light, rect(*px(1, 5, 15, 6))),
            (green, rect(*px(5, 15, 11, 16))),
        ]
    funnel = [(0.08, 0.36), (0.92, 0.36), (0.57, 0.70), (0.57, 0.86), (0.43, 0.86), (0.43, 0.70)]
    inner = [(0.15, 0.40), (0.85, 0.40), (0.53, 0.69), (0.53, 0.83), (0.47, 0.83), (0.47, 0.69)]
    rim = [(0.04, 0.30), (0.96, 0.30), (0.96, 0.38), (0.04, 0.38)]
    return [
        (dark, rect(0.12, 0.06, 0.62, 0.12)),
        (dark, rect(0.30, 0.15, 0.88, 0.21)),
        (dark, rect(0.18, 0.24, 0.72, 0.27)),
        (blue, lambda x, y: inside_polygon(x, y, funnel)),
        (light, lambda x, y: inside_polygon(x, y, inner)),
        (blue, lambda x, y: inside_polygon(x, y, rim)),
        (rim_light, rect(0.07, 0.315, 0.93, 0.345)),
        (green, rect(0.30, 0.90, 0.70, 0.97)),
    ]


def render(size):
    pixels = []
    layers = shapes(size)
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / size
                    y = (py + (sy + 0.5) / SAMPLES) / size
                    colour = None
                    for c, test in layers:
                        if test(x, y):
                            colour = c
                    if colour:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 1
            n = SAMPLES * SAMPLES
            a = acc[3] / n
            if acc[3]:
                row.append((round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]), round(a * 255)))
            else:
                row.append((0, 0, 0, 0))
        pixels.append(row)
    return pixels


def icon_image(size):
    pixels = render(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes((b, g, r, a)) for row in reversed(pixels) for (r, g, b, a) in row)
    mask_row = (size + 31) // 32 * 4
    mask = b""
    for row in reversed(pixels):
        bits = bytearray(mask_row)
        for x, (_, _, _, a) in enumerate(row):
            if a < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + colour + mask


def main():
    target = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent.parent / "desktop" / "Sifteron.ico")
    images = [icon_image(32), icon_image(16)]
    data = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip((32, 16), images):
        data += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    target.write_bytes(data + b"".join(images))


main()
