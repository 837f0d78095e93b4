#!/usr/bin/python3
"""Writes the program's icon set: a wire globe in the title's colours (white
lines, a magenta equator) on a deep blue disc, transparent around it.

  desktop/icons/zenitharo.svg                    the scalable icon
  desktop/icons/NxN/zenitharo.png                PNGs of 16 ... 256 pixels (RGBA)
  platform/sdl/window_icon.cpp                   the window's own icon (64x64 RGBA)

The PNGs are drawn from the same shapes as the SVG, with 4x4 samples a pixel and
lines at least one pixel wide, so the small sizes stay readable. Pure Python
(zlib), so it needs no imaging package.

  tools/gen_icon.py           write the files
  tools/gen_icon.py --check   exit 1 when a committed file differs from what it writes
"""
import math, os, struct, sys, zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SIZES = (16, 24, 32, 48, 64, 128, 256)
WINDOW_ICON_SIZE = 64

# The globe in a 256-unit square: outline, latitudes 45 S, 0, 45 N (horizontal
# lines, seen from the equator) and meridians 60 W, 0, 60 E (one ellipse and a line).
C, R = 128.0, 112.0
LATITUDES = (-45, 0, 45)
MERIDIANS = (0, 60)  # 60 draws the meridians 60 W and 60 E, one ellipse
FILL = (0, 0, 170)
WHITE = (255, 255, 255)
MAGENTA = (255, 85, 255)


def stroke_width(size):
    """Line width in units of the 256 square for an icon of `size` pixels."""
    return max(1.1 * 256 / size, 7.0)


def rim(w):
    """Radius of the blue disc: a rim of blue outside the white outline keeps the
    globe's edge visible on a light background."""
    return min(R + 1.5 * w, 127.5)


def lines_for(size):
    """Latitudes and meridians drawn at `size` pixels: the small icons keep only
    the equator and the meridians, so that the lines do not run together."""
    return (LATITUDES, MERIDIANS) if size >= 32 else ((0,), MERIDIANS)


def shapes(w, latitudes, meridians):
    """(distance function, colour) for each line, in drawing order; d(x, y) <= w/2 is on it."""
    out = []
    for lon in meridians:
        a = R * math.sin(math.radians(abs(lon)))
        if a == 0:
            out.append((lambda x, y: abs(x - C) if abs(y - C) <= R else 1e9, WHITE))
        else:
            def d(x, y, a=a):
                u, v = (x - C) / a, (y - C) / R
                f = u * u + v * v - 1
                g = 2 * math.hypot(u / a, v / R)
                return abs(f) / g if g > 0 else 1e9
            out.append((d, WHITE))
    for lat in latitudes:
        y0 = C - R * math.sin(math.radians(lat))
        half = R * math.cos(math.radians(lat))
        def d(x, y, y0=y0, half=half):
            dx = max(abs(x - C) - half, 0.0)
            return math.hypot(dx, y - y0)
        out.append((d, MAGENTA if lat == 0 else WHITE))
    out.append((lambda x, y: abs(math.hypot(x - C, y - C) - R), WHITE))
    return out


def render(size):
    """RGBA rows of the icon at `size` pixels (straight, not premultiplied, alpha)."""
    w = stroke_width(size)
    lines = shapes(w, *lines_for(size))
    edge = rim(w)
    scale = 256.0 / size
    n = 4
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r = g = b = a = 0.0
            for sy in range(n):
                for sx in range(n):
                    x = (px + (sx + 0.5) / n) * scale
                    y = (py + (sy + 0.5) / n) * scale
                    rr = math.hypot(x - C, y - C)
                    if rr > edge:
                        continue
                    colour = FILL
                    for dist, c in lines:
                        if dist(x, y) <= w / 2:
                            colour = c
                    r += colour[0]; g += colour[1]; b += colour[2]; a += 1
            if a:
                row += bytes((round(r / a), round(g / a), round(b / a), round(255 * a / (n * n))))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(size, rows):
    raw = b''.join(b'\x00' + row for row in rows)
    def chunk(tag, data):
        return struct.pack('>I', len(data)) + tag + data + struct.pack('>I', zlib.crc32(tag + data) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def svg():
    w = stroke_width(256)
    def hexc(c):
        return '#%02x%02x%02x' % c
    parts = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">',
             f'  <circle cx="{C:g}" cy="{C:g}" r="{rim(w):g}" fill="{hexc(FILL)}"/>',
             f'  <g fill="none" stroke="{hexc(WHITE)}" stroke-width="{w:g}">']
    for lon in MERIDIANS:
        a = R * math.sin(math.radians(abs(lon)))
        if a == 0:
            parts.append(f'    <line x1="{C:g}" y1="{C - R:g}" x2="{C:g}" y2="{C + R:g}"/>')
        else:
            parts.append(f'    <ellipse cx="{C:g}" cy="{C:g}" rx="{a:.3f}" ry="{R:g}"/>')
    for lat in LATITUDES:
        y0 = C - R * math.sin(math.radians(lat))
        half = R * math.cos(math.radians(lat))
        colour = f' stroke="{hexc(MAGENTA)}"' if lat == 0 else ''
        parts.append(f'    <line x1="{C - half:.3f}" y1="{y0:.3f}" x2="{C + half:.3f}" y2="{y0:.3f}"{colour}/>')
    parts.append(f'    <circle cx="{C:g}" cy="{C:g}" r="{R:g}"/>')
    parts += ['  </g>', '</svg>', '']
    return '\n'.join(parts).encode()


def window_icon(rows):
    data = b''.join(rows)
    lines = []
    for i in range(0, len(data), 16):
        lines.append('    ' + ' '.join('0x%02x,' % v for v in data[i:i + 16]))
    return ('// Written by tools/gen_icon.py: the window\'s icon, the same globe as the\n'
            '// desktop icons, as RGBA bytes (row by row, top first).\n'
            '#include "platform/sdl/window_icon.h"\n\n'
            '#include <SDL.h>\n\n'
            'namespace platform {\n\n'
            'namespace {\n\n'
            f'const unsigned char kIconRgba[{len(data)}] = {{\n' + '\n'.join(lines) + '\n};\n\n'
            '}  // namespace\n\n'
            'void SetWindowIcon(SDL_Window* window) {\n'
            '  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(\n'
            f'      const_cast<unsigned char*>(kIconRgba), {WINDOW_ICON_SIZE}, {WINDOW_ICON_SIZE}, 32,\n'
            f'      {WINDOW_ICON_SIZE} * 4, SDL_PIXELFORMAT_RGBA32);\n'
            '  if (icon == nullptr) return;  // no icon is no reason not to show the window\n'
            '  SDL_SetWindowIcon(window, icon);\n'
            '  SDL_FreeSurface(icon);\n'
            '}\n\n'
            '}  // namespace platform\n').encode()


def outputs():
    files = {'desktop/icons/zenitharo.svg': svg()}
    for size in SIZES:
        rows = render(size)
        files[f'desktop/icons/{size}x{size}/zenitharo.png'] = png(size, rows)
        if size == WINDOW_ICON_SIZE:
            files['platform/sdl/window_icon.cpp'] = window_icon(rows)
    return files


def main():
    check = '--check' in sys.argv[1:]
    stale = []
    for rel, data in outputs().items():
        path = os.path.join(ROOT, rel)
        if check:
            try:
                with open(path, 'rb') as f:
                    same = f.read() == data
            except OSError:
                same = False
            if not same:
                stale.append(rel)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'wb') as f:
                f.write(data)
    if stale:
        print('gen_icon.py: not what the generator writes: ' + ', '.join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
