#!/usr/bin/env python3
"""Makes the built page installable and playable offline: draws the icons (three of the game's
bubbles on its night blue), copies the manifest, and writes the service worker with the list of
the page's files and a version that is the hash of their contents, so that every new build
replaces what an installed page keeps.

Usage: offline.py WEB_SOURCE_DIR WEB_OUT_DIR
"""
import hashlib
import json
import math
import os
import struct
import sys
import zlib

# The page's files the worker keeps: what index.html loads, and the manifest it names. The icons
# are the browser's, fetched when the page is installed and kept by it: not kept twice.
PAGE_FILES = ['index.html', 'index.js', 'index.wasm', 'index.data', 'manifest.webmanifest']
ICONS = ['icon-192.png', 'icon-512.png']

NIGHT = (27, 31, 59)
# (centre x, centre y, radius) as fractions of the side, and the glass colours of three bubbles.
BUBBLES = [
    ((0.34, 0.62, 0.215), (232, 40, 48), (110, 0, 24)),
    ((0.66, 0.62, 0.215), (36, 128, 245), (8, 30, 120)),
    ((0.50, 0.34, 0.215), (255, 210, 30), (196, 98, 0)),
]


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def bubble_colour(dx, dy, hue, deep):
    """The glass at (dx, dy) from the centre, in radii: lit from the top left, a rim of its
    shadow colour, and a highlight."""
    d = math.hypot(dx, dy)
    light = max(0.0, min(1.0, 0.55 - 0.45 * (dx + dy) / 1.4))
    c = mix(deep, hue, 0.35 + 0.65 * light)
    c = mix(c, deep, max(0.0, (d - 0.82) / 0.18) * 0.8)
    hx, hy = dx + 0.38, dy + 0.42
    spot = max(0.0, 1 - math.hypot(hx / 0.34, hy / 0.22))
    return mix(c, (255, 255, 255), min(1.0, spot * 1.6) * 0.85)


def draw(size):
    samples = 3  # per side of a pixel: smooth edges
    corner = 0.22 * size
    rows = []
    for y in range(size):
        row = bytearray([0])  # no filter
        for x in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    px, py = x + (sx + 0.5) / samples, y + (sy + 0.5) / samples
                    # The rounded square of the background.
                    qx = max(corner - px, px - (size - corner), 0.0)
                    qy = max(corner - py, py - (size - corner), 0.0)
                    if math.hypot(qx, qy) > corner:
                        continue
                    colour = NIGHT
                    for (cx, cy, r), hue, deep in BUBBLES:
                        dx, dy = (px / size - cx) / r, (py / size - cy) / r
                        if dx * dx + dy * dy <= 1:
                            colour = bubble_colour(dx, dy, hue, deep)
                    acc[0] += colour[0]
                    acc[1] += colour[1]
                    acc[2] += colour[2]
                    acc[3] += 255
            n = samples * samples
            alpha = acc[3] / n
            if alpha > 0:
                row += bytes(int(round(acc[i] / (acc[3] / 255))) for i in range(3)) + bytes([int(round(alpha))])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return png(size, size, b''.join(rows))


def png(w, h, raw):
    # Each row by its difference from the one above (filter 2): the gradients of the glass
    # then compress to a fraction.
    stride = 1 + 4 * w
    rows = [raw[i * stride + 1:(i + 1) * stride] for i in range(h)]
    filtered = bytearray()
    previous = bytes(4 * w)
    for row in rows:
        filtered.append(2)
        filtered += bytes((a - b) & 0xff for a, b in zip(row, previous))
        previous = row
    raw = bytes(filtered)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    header = struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')


def write_if_changed(path, data):
    try:
        with open(path, 'rb') as f:
            if f.read() == data:
                return
    except OSError:
        pass
    with open(path + '.tmp', 'wb') as f:
        f.write(data)
    os.replace(path + '.tmp', path)


def main():
    if len(sys.argv) != 3:
        sys.exit('usage: offline.py WEB_SOURCE_DIR WEB_OUT_DIR')
    source, out = sys.argv[1], sys.argv[2]
    for size in (192, 512):
        path = os.path.join(out, 'icon-%d.png' % size)
        if not os.path.exists(path):  # the drawing never changes with the build
            write_if_changed(path, draw(size))
    with open(os.path.join(source, 'manifest.webmanifest'), 'rb') as f:
        write_if_changed(os.path.join(out, 'manifest.webmanifest'), f.read())
    digest = hashlib.sha256()
    for name in PAGE_FILES + ICONS:
        path = os.path.join(out, name)
        if not os.path.isfile(path):
            sys.exit('offline.py: %s is missing: build the page first' % path)
        with open(path, 'rb') as f:
            digest.update(name.encode() + b'\0' + f.read())
    with open(os.path.join(source, 'sw.js')) as f:
        worker = f.read()
    worker = worker.replace('@VERSION@', digest.hexdigest()[:16])
    worker = worker.replace('@FILES@', json.dumps(PAGE_FILES))
    write_if_changed(os.path.join(out, 'sw.js'), worker.encode())


if __name__ == '__main__':
    main()
