#!/usr/bin/python3
"""Writes desktop/zenitharo.png, the program's 64x64 icon: a wire globe in the
title's colours on black. Pure Python (zlib), so it needs no imaging package."""
import math, struct, sys, zlib

N = 64
img = [[(0, 0, 0)] * N for _ in range(N)]

def put(x, y, c):
    if 0 <= x < N and 0 <= y < N:
        img[y][x] = c

white, magenta = (255, 255, 255), (255, 0, 255)
cx, cy, rx, ry = 31.5, 31.5, 28, 20.4
for k in range(2000):
    t = 2 * math.pi * k / 2000
    put(round(cx + rx * math.cos(t)), round(cy + ry * math.sin(t)), white)
    for lat in (-45, 0, 45):
        put(round(cx + rx * math.cos(math.radians(lat)) * math.cos(t)),
            round(cy - ry * math.sin(math.radians(lat))), magenta if lat == 0 else white)
    for lon in (-60, 0, 60):
        put(round(cx + rx * math.sin(math.radians(lon)) * math.cos(t)),
            round(cy + ry * math.sin(t)), white)

raw = b''.join(b'\x00' + bytes(v for px in row for v in px) for row in img)
def chunk(tag, data):
    return struct.pack('>I', len(data)) + tag + data + struct.pack('>I', zlib.crc32(tag + data) & 0xffffffff)
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', N, N, 8, 2, 0, 0, 0)) \
    + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
out = sys.argv[1] if len(sys.argv) > 1 else 'desktop/zenitharo.png'
open(out, 'wb').write(png)
