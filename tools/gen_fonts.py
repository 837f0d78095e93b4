#!/usr/bin/python3
"""Generates the font tables of the virtual PC.

    tools/gen_fonts.py [--check] [OUTDIR]

Reads
  /usr/share/consolefonts/FullGreek-VGA8, Uni2-VGA8, FullGreek-VGA16, Uni2-VGA16
                                                    (console-setup-linux)
  /usr/share/hershey-fonts/rowmant.jhf                            (hershey-fonts-data)
and writes
  platform/font8x8.cpp       8x8 glyphs of all 256 code page 437 characters
  platform/font8x16.cpp      8x16 glyphs of the same
  platform/font_stroked.cpp  the Roman Triplex strokes of ASCII 32..126
  platform/cp437_table.cpp   the Unicode character of each code page 437 byte

Each code page 437 byte is mapped to its Unicode character and the console
font's glyph for that character is taken (SOURCES, ALTERNATES). The few
characters no console font has are drawn below (HAND_DRAWN). With --check the files are regenerated in
memory and compared with the committed ones (exit 1 when they differ). With
OUTDIR the files are written there (by their file names) instead of into the tree.
"""

import gzip
import os
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONSOLE = "/usr/share/consolefonts"
HERSHEY = "/usr/share/hershey-fonts/rowmant.jhf"
SCRIPT = "tools/gen_fonts.py"

# The graphic symbols the PC shows for the control codes 0..31 and 127.
LOW_CP437 = [
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
]


def cp437_to_unicode(code):
    if code < 32:
        return LOW_CP437[code]
    if code == 127:
        return 0x2302
    return ord(bytes([code]).decode("cp437"))


# Where a font has no glyph of its own for a character, the glyph of a close
# stand-in is taken (the console fonts draw the pointers as U+25B6 / U+25C0).
ALTERNATES = {0x25BA: 0x25B6, 0x25C4: 0x25C0}

# The fonts searched in turn for each size. The Uni2 fonts draw the double-line
# box characters and several symbols with the glyph of a look-alike (one glyph
# serves both "┌" and "╔"); a glyph that serves two code page 437 characters is
# therefore not taken, and the next font is asked. FullGreek has the double
# lines and the PC's symbols.
SOURCES = {8: ["FullGreek-VGA8", "Uni2-VGA8"], 16: ["FullGreek-VGA16", "Uni2-VGA16"]}

# The 8-line console fonts give the Greek letters of code page 437 the glyphs of
# other characters (alpha looks like sharp s, delta like Sigma); these are drawn
# by hand for the 8x8 font, code -> 8 rows.
GREEK_8 = {
    224: ["........", "........", ".###.##.", "##.###..", "##..#...", "##.###..", ".###.##.", "........"],
    226: ["#######.", ".##..##.", ".##.....", ".##.....", ".##.....", ".##.....", "####....", "........"],
    227: ["........", "#######.", ".##.##..", ".##.##..", ".##.##..", ".##.##..", ".##..##.", "........"],
    228: ["#######.", "##...##.", ".##.....", "..##....", ".##.....", "##...##.", "#######.", "........"],
    229: ["........", "........", ".######.", "##.##...", "##.##...", "##.##...", ".###....", "........"],
    231: ["........", ".######.", "##.##...", "...##...", "...##...", "...##...", "....###.", "........"],
    232: ["..####..", "...##...", ".######.", "##.##.##", "##.##.##", ".######.", "...##...", "..####.."],
    233: ["..###...", ".##.##..", "##...##.", "#######.", "##...##.", ".##.##..", "..###...", "........"],
    234: ["..###...", ".##.##..", "##...##.", "##...##.", ".##.##..", ".##.##..", "###.###.", "........"],
    235: ["..####..", ".##.....", "..##....", ".#####..", "##...##.", "##...##.", ".#####..", "........"],
    237: ["...##...", ".######.", "##.##.##", "##.##.##", "##.##.##", ".######.", "...##...", "........"],
    238: ["........", "..####..", ".##.....", ".#####..", ".##.....", "..####..", "........", "........"],
}

# Glyphs drawn by hand for characters none of the fonts has, as 8 rows of "#"
# (dot) and "." (no dot); the 8x16 form doubles each row.
HAND_DRAWN = {
    0x0000: ["........"] * 8,  # NUL: blank
    0x00A0: ["........"] * 8,  # no-break space: blank
    0x20A7: ["###.....",       # peseta sign
             "#..#....",
             "#..#.#..",
             "###.###.",
             "#....#..",
             "#....#.#",
             "#.....#.",
             "........"],
    0x2310: ["........",       # reversed not sign
             "........",
             "........",
             ".######.",
             ".#......",
             ".#......",
             "........",
             "........"],
    0x221E: ["........",       # infinity
             "........",
             ".##.##..",
             "#..#..#.",
             "#..#..#.",
             ".##.##..",
             "........",
             "........"],
    0x2229: ["........",       # intersection
             "..###...",
             ".#...#..",
             ".#...#..",
             ".#...#..",
             ".#...#..",
             ".#...#..",
             "........"],
    0x2261: ["........",       # identical to
             ".######.",
             "........",
             ".######.",
             "........",
             ".######.",
             "........",
             "........"],
}


def read_psf(name):
    """Returns (height, glyph list, unicode -> glyph index) of a PSF1/PSF2 font."""
    data = gzip.open(os.path.join(CONSOLE, name + ".psf.gz")).read()
    mapping = {}
    if data[:2] == b"\x36\x04":
        mode, height = data[2], data[3]
        count = 512 if mode & 1 else 256
        glyphs = [data[4 + i * height: 4 + (i + 1) * height] for i in range(count)]
        pos = 4 + count * height
        if mode & 2:
            index = 0
            while index < count and pos + 1 < len(data):
                (value,) = struct.unpack_from("<H", data, pos)
                pos += 2
                if value == 0xFFFF:
                    index += 1
                elif value == 0xFFFE:
                    # a sequence follows: skip to the end of this glyph's entry
                    while pos + 1 < len(data):
                        (value,) = struct.unpack_from("<H", data, pos)
                        if value == 0xFFFF:
                            break
                        pos += 2
                else:
                    mapping.setdefault(value, index)
        return height, glyphs, mapping
    if data[:4] == b"\x72\xb5\x4a\x86":
        _, _, headersize, flags, count, size, height, width = struct.unpack_from("<8I", data, 0)
        if width != 8:
            raise SystemExit(name + ": glyphs are not 8 dots wide")
        glyphs = [data[headersize + i * size: headersize + (i + 1) * size] for i in range(count)]
        pos = headersize + count * size
        if flags & 1:
            index = 0
            while index < count and pos < len(data):
                byte = data[pos]
                if byte == 0xFF:
                    index += 1
                    pos += 1
                    continue
                if byte == 0xFE:
                    while pos < len(data) and data[pos] != 0xFF:
                        pos += 1
                    continue
                length = 1 if byte < 0x80 else 2 if byte < 0xE0 else 3 if byte < 0xF0 else 4
                mapping.setdefault(ord(data[pos:pos + length].decode("utf-8")), index)
                pos += length
        return height, glyphs, mapping
    raise SystemExit(name + ": not a PSF font")


def hand_glyph(codepoint, height):
    rows = HAND_DRAWN[codepoint]
    bits = [int(r.replace("#", "1").replace(".", "0"), 2) for r in rows]
    if height == 16:
        bits = [b for b in bits for _ in (0, 1)]
    return bytes(bits)


def rows_to_bytes(rows):
    return bytes(int(r.replace("#", "1").replace(".", "0"), 2) for r in rows)


def load_glyphs(height):
    cp437 = {cp437_to_unicode(c): c for c in range(256)}
    fonts = []
    for name in SOURCES[height]:
        font_height, glyphs, mapping = read_psf(name)
        if font_height != height:
            raise SystemExit(f"{name}: {font_height} rows, expected {height}")
        serves = {}  # glyph index -> the CP437 codes it stands for
        for cp, index in mapping.items():
            if cp in cp437:
                serves.setdefault(index, set()).add(cp437[cp])
        fonts.append((glyphs, mapping, serves))
    table, drawn = [], []
    for code in range(256):
        cp = cp437_to_unicode(code)
        glyph = None
        if height == 8 and code in GREEK_8:
            glyph = rows_to_bytes(GREEK_8[code])
            drawn.append(code)
        elif cp not in (0x0000, 0x00A0):
            for glyphs, mapping, serves in fonts:
                for wanted in (cp, ALTERNATES.get(cp)):
                    index = mapping.get(wanted)
                    if index is not None and len(serves.get(index, ())) <= 1:
                        glyph = bytes(glyphs[index])
                        break
                if glyph is not None:
                    break
        if glyph is None:
            if cp not in HAND_DRAWN:
                raise SystemExit(f"no {height}-row glyph for CP437 {code} (U+{cp:04X}); draw it in HAND_DRAWN")
            glyph = hand_glyph(cp, height)
            if cp not in (0x0000, 0x00A0):
                drawn.append(code)
        table.append(glyph)
    return table, drawn


def bitmap_source(var, height, table, drawn, source):
    out = [f"// Generated by {SCRIPT} from {source}; do not edit.",
           f"// Code page 437, 8x{height} dots; bit 7 of a row is the leftmost dot.",
           "// Drawn by hand (not taken from a console font): "
           + (", ".join(str(c) for c in drawn) if drawn else "none") + ".",
           '#include "platform/fonts.h"', "", "namespace platform {", "",
           f"const std::uint8_t {var}[256][{height}] = {{"]
    for code, rows in enumerate(table):
        ch = chr(cp437_to_unicode(code)) if code >= 32 else ""
        label = f"  // {code}" + (f" {ch}" if ch and ch.isprintable() and ch != "\\" else "")
        out.append("    {" + ", ".join(f"0x{b:02X}" for b in rows) + "}," + label)
    out += ["};", "", "}  // namespace platform", ""]
    return "\n".join(out)


def read_hershey():
    glyphs = []
    text = open(HERSHEY).read().split("\n")
    buf = ""
    for line in text:
        if not buf and not line.strip():
            continue
        buf += line
        count = int(buf[5:8])
        if len(buf) - 8 < 2 * count:
            continue  # continued on the next line
        body = buf[8:8 + 2 * count]
        pairs = [(ord(body[i]) - 82, ord(body[i + 1]) - 82) for i in range(0, len(body), 2)]
        glyphs.append(pairs)
        buf = ""
    if len(glyphs) < 95:
        raise SystemExit(HERSHEY + ": fewer than 95 glyphs")
    return glyphs[:95]  # ASCII 32..126


def stroked_source(glyphs):
    cap_top = -12  # Hershey Roman: capitals from -12 to the base line at 9
    baseline = 9 - cap_top
    points, entries, lowest = [], [], 0
    for pairs in glyphs:
        left, right = pairs[0]
        if right <= left:
            # rowmant.jhf gives "J" the same left and right bound (no width);
            # its strokes are centred, so the right bound mirrors the left.
            right = -left
        first = len(points)
        pen_up = True
        for x, y in pairs[1:]:
            if (x, y) == (-50, 0):
                pen_up = True
                continue
            points.append((x, y - cap_top, pen_up))
            lowest = max(lowest, y - cap_top)
            pen_up = False
        entries.append((left, right, first, len(points) - first))
    out = [f"// Generated by {SCRIPT} from rowmant.jhf (Hershey Roman Triplex); do not edit.",
           '#include "platform/fonts.h"', "", "namespace platform {", "",
           f"const int kStrokedBaseline = {baseline};",
           f"const int kStrokedCellHeight = {lowest};",
           f"const int kStrokedPointCount = {len(points)};", "",
           "const StrokedGlyph kStrokedGlyphs[kStrokedLastChar - kStrokedFirstChar + 1] = {"]
    for code, (left, right, first, count) in enumerate(entries, start=32):
        ch = chr(code)
        label = f"  // {code} {ch}" if ch not in "\\" else f"  // {code} backslash"
        out.append(f"    {{{left}, {right}, {first}, {count}}},{label}")
    out += ["};", "", "const StrokedPoint kStrokedPoints[] = {"]
    line = "   "
    for x, y, up in points:
        item = f" {{{x}, {y}, {'true' if up else 'false'}}},"
        if len(line) + len(item) > 96:
            out.append(line)
            line = "   "
        line += item
    out += [line, "};", "", "}  // namespace platform", ""]
    return "\n".join(out)


def cp437_source():
    out = [f"// Generated by {SCRIPT} (Python's cp437 codec and the PC's symbols for 0..31, 127); do not edit.",
           '#include "platform/keyboard.h"', "", "namespace platform {", "",
           "const char32_t kCp437Unicode[256] = {"]
    for base in range(0, 256, 8):
        out.append("    " + " ".join(f"0x{cp437_to_unicode(c):04X}," for c in range(base, base + 8))
                   + f"  // {base}..{base + 7}")
    out += ["};", "", "}  // namespace platform", ""]
    return "\n".join(out)


def main():
    check = "--check" in sys.argv[1:]
    outdir = next((a for a in sys.argv[1:] if a != "--check"), None)
    files = {}
    t8, d8 = load_glyphs(8)
    files["platform/font8x8.cpp"] = bitmap_source(
        "kFont8x8", 8, t8, d8, "FullGreek-VGA8.psf.gz and Uni2-VGA8.psf.gz")
    t16, d16 = load_glyphs(16)
    files["platform/font8x16.cpp"] = bitmap_source(
        "kFont8x16", 16, t16, d16, "FullGreek-VGA16.psf.gz and Uni2-VGA16.psf.gz")
    files["platform/font_stroked.cpp"] = stroked_source(read_hershey())
    files["platform/cp437_table.cpp"] = cp437_source()
    differ = False
    for rel, text in files.items():
        path = os.path.join(ROOT, rel)
        if check:
            old = open(path).read() if os.path.exists(path) else ""
            if old != text:
                print("differs:", rel)
                differ = True
        else:
            if outdir:
                path = os.path.join(outdir, os.path.basename(rel))
            with open(path, "w") as f:
                f.write(text)
            print("wrote", path if outdir else rel)
    sys.exit(1 if differ else 0)


if __name__ == "__main__":
    main()
