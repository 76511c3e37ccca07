#!/usr/bin/env python3
"""Draws the program's icon and writes every size the window, tray and
installers use into icons/: square PNGs, a multi-size ICO and an ICNS.

The mark is a dark-blue disc with a ring track, an amber arc on the ring
(the eating window) and a hand pointing at the arc's end. Shapes are signed
distance fields, so every size is drawn directly with analytic anti-aliasing
instead of being scaled down from a large bitmap.

Standard library only; the output is deterministic, so re-running it leaves
the committed files unchanged.

    python3 tools/make_icons.py [output-dir]
"""

import math
import pathlib
import struct
import sys
import zlib

DISC = (20, 33, 61)
TRACK = (52, 72, 110)
AMBER = (245, 166, 35)
HAND = (236, 240, 247)

DISC_RADIUS = 0.46
RING_RADIUS = 0.31
RING_HALF_WIDTH = 0.048
ARC_START = 0.0  # radians clockwise from twelve o'clock
ARC_END = math.radians(135)
HAND_LENGTH = 0.19
HAND_HALF_WIDTH = 0.034
HUB_RADIUS = 0.06

PNG_SIZES = (16, 24, 32, 48, 64, 128, 256)
ICO_SIZES = (16, 24, 32, 48, 64, 256)
# ICNS element types that hold PNG data, with their pixel size.
ICNS_TYPES = ((b"ic11", 32), (b"ic12", 64), (b"ic07", 128), (b"ic13", 256),
              (b"ic08", 256), (b"ic14", 512), (b"ic09", 512))


def coverage(distance_px):
    """Fraction of a pixel covered by a shape whose edge is distance_px away."""
    return min(1.0, max(0.0, 0.5 - distance_px))


def clockwise_angle(x, y):
    """Angle of (x, y) around the centre, clockwise from twelve o'clock."""
    angle = math.atan2(x, -y)
    return angle if angle >= 0 else angle + 2 * math.pi


def point_on_ring(angle, radius):
    return math.sin(angle) * radius, -math.cos(angle) * radius


def arc_distance(x, y, r):
    """Distance to the amber arc, a band with round caps."""
    if ARC_START <= clockwise_angle(x, y) <= ARC_END:
        return abs(r - RING_RADIUS) - RING_HALF_WIDTH
    ends = (point_on_ring(ARC_START, RING_RADIUS), point_on_ring(ARC_END, RING_RADIUS))
    return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - RING_HALF_WIDTH


def segment_distance(x, y, bx, by, half_width):
    """Distance to a segment from the centre to (bx, by) with round caps."""
    t = max(0.0, min(1.0, (x * bx + y * by) / (bx * bx + by * by)))
    return math.hypot(x - t * bx, y - t * by) - half_width


def mix(colour, layer, amount):
    return tuple(c + (l - c) * amount for c, l in zip(colour, layer))


def render(size):
    """RGBA rows, top to bottom, of the mark at size x size pixels."""
    hand_x, hand_y = point_on_ring(ARC_END, HAND_LENGTH)
    rows = []
    for j in range(size):
        row = bytearray()
        y = (j + 0.5) / size - 0.5
        for i in range(size):
            x = (i + 0.5) / size - 0.5
            r = math.hypot(x, y)
            colour = DISC
            colour = mix(colour, TRACK, coverage((abs(r - RING_RADIUS) - RING_HALF_WIDTH) * size))
            colour = mix(colour, AMBER, coverage(arc_distance(x, y, r) * size))
            colour = mix(colour, HAND, coverage(segment_distance(x, y, hand_x, hand_y, HAND_HALF_WIDTH) * size))
            colour = mix(colour, AMBER, coverage((r - HUB_RADIUS) * size))
            alpha = coverage((r - DISC_RADIUS) * size)
            row += bytes(round(c) for c in colour) + bytes((round(alpha * 255),))
        rows.append(bytes(row))
    return rows


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def encode_png(size, rows):
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    raw = b"".join(b"\x00" + row for row in rows)  # filter type 0 on every row
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header)
            + png_chunk(b"IDAT", zlib.compress(raw, 9)) + png_chunk(b"IEND", b""))


def encode_dib(size, rows):
    """A 32-bit icon bitmap: header, bottom-up BGRA pixels, then the 1-bit
    AND mask (set where the pixel is fully transparent) for old readers."""
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes(row[i + k] for i in range(0, len(row), 4) for k in (2, 1, 0, 3))
                      for row in reversed(rows))
    mask_stride = (size + 31) // 32 * 4
    mask = b""
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for i in range(size):
            if row[4 * i + 3] == 0:
                bits[i // 8] |= 0x80 >> (i % 8)
        mask += bytes(bits)
    return header + pixels + mask


def encode_ico(images):
    """An ICO with bitmaps below 256 pixels, which every reader takes, and
    PNG for the 256-pixel image, as Windows expects for that size."""
    count = len(ICO_SIZES)
    out = struct.pack("<HHH", 0, 1, count)
    offset = 6 + 16 * count
    data_block = b""
    for size in ICO_SIZES:
        data = images[size]
        dim = 0 if size >= 256 else size  # 0 stands for 256
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset + len(data_block))
        data_block += data
    return out + data_block


def encode_icns(pngs):
    elements = b"".join(kind + struct.pack(">I", 8 + len(pngs[size])) + pngs[size]
                        for kind, size in ICNS_TYPES)
    return b"icns" + struct.pack(">I", 8 + len(elements)) + elements


def main():
    out_dir = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else \
        pathlib.Path(__file__).resolve().parent.parent / "icons"
    out_dir.mkdir(parents=True, exist_ok=True)
    sizes = sorted(set(PNG_SIZES) | set(ICO_SIZES) | {size for _, size in ICNS_TYPES})
    bitmaps = {size: render(size) for size in sizes}
    pngs = {size: encode_png(size, rows) for size, rows in bitmaps.items()}
    ico_images = {size: pngs[size] if size >= 256 else encode_dib(size, bitmaps[size])
                  for size in ICO_SIZES}
    files = {f"{size}x{size}.png": pngs[size] for size in PNG_SIZES}
    files["128x128@2x.png"] = pngs[256]
    files["icon.ico"] = encode_ico(ico_images)
    files["icon.icns"] = encode_icns(pngs)
    for name, data in files.items():
        (out_dir / name).write_bytes(data)


if __name__ == "__main__":
    main()
