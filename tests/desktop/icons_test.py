#!/usr/bin/python3
"""The icon set: a PNG of each size, square, with an alpha channel, transparent in
the corners and opaque in the middle, and a scalable SVG.

  icons_test.py DIR         DIR/NxN[/apps]/zenitharo.png and DIR/[scalable/apps/]zenitharo.svg
"""
import os, struct, sys, zlib
import xml.etree.ElementTree as ET

SIZES = (16, 24, 32, 48, 64, 128, 256)


def find(root, *candidates):
    for rel in candidates:
        path = os.path.join(root, rel)
        if os.path.isfile(path):
            return path
    return None


def read_png(path):
    """(width, height, colour type, rows of RGBA bytes) of an 8-bit RGBA PNG."""
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError('not a PNG')
    pos, idat, ihdr = 8, b'', None
    while pos < len(data):
        n, tag = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if struct.unpack('>I', data[pos + 8 + n:pos + 12 + n])[0] != zlib.crc32(tag + body) & 0xffffffff:
            raise ValueError('bad CRC in ' + tag.decode())
        if tag == b'IHDR':
            ihdr = struct.unpack('>IIBBBBB', body)
        elif tag == b'IDAT':
            idat += body
        pos += 12 + n
    w, h, depth, ctype, _, _, interlace = ihdr
    if depth != 8 or ctype != 6 or interlace != 0:
        return w, h, ctype, None
    raw = zlib.decompress(idat)
    stride = 4 * w
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return w, h, ctype, rows


def main():
    root = sys.argv[1]
    problems = []
    for size in SIZES:
        name = f'{size}x{size}'
        path = find(root, f'{name}/apps/zenitharo.png', f'{name}/zenitharo.png')
        if path is None:
            problems.append(f'{name}: no zenitharo.png')
            continue
        try:
            w, h, ctype, rows = read_png(path)
        except (ValueError, zlib.error, struct.error, TypeError) as e:
            problems.append(f'{path}: {e}')
            continue
        if (w, h) != (size, size):
            problems.append(f'{path}: {w}x{h} pixels')
        elif rows is None:
            problems.append(f'{path}: colour type {ctype}, not 8-bit RGBA')
        else:
            alpha = lambda x, y: rows[y][4 * x + 3]
            if any(alpha(x, y) != 0 for x in (0, size - 1) for y in (0, size - 1)):
                problems.append(f'{path}: corners not transparent')
            if alpha(size // 2, size // 2) != 255:
                problems.append(f'{path}: middle not opaque')
    svg = find(root, 'scalable/apps/zenitharo.svg', 'zenitharo.svg')
    if svg is None:
        problems.append('no zenitharo.svg')
    else:
        try:
            top = ET.parse(svg).getroot()
            if top.tag != '{http://www.w3.org/2000/svg}svg' or not top.get('viewBox'):
                problems.append(f'{svg}: not an SVG with a viewBox')
        except ET.ParseError as e:
            problems.append(f'{svg}: {e}')
    for p in problems:
        print('icons: ' + p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
