#!/usr/bin/python3
"""Writes astro/vsop87_tables.cpp: the truncated VSOP87D series of the Earth and of Mercury ...
Neptune, in the high and the low precision, from Debian's python3-pymeeus tables.

Each series of the package is first sorted by decreasing amplitude |A| (the package lists them in
another order), then the leading terms that the precision needs are kept. Amplitudes are written as
the package's decimal text times 1e-8, so the C++ literals hold the published values exactly.

Usage: tools/gen_vsop87.py [OUTPUT]   (default: astro/vsop87_tables.cpp beside this script)
"""
import importlib
import math
import os
import sys

BODIES = ["Earth", "Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune"]

# Numbers of terms summed, high / low precision, for L0..L5, B0..B5, R0..R5 (0 = not used).
# The Earth's L4 and L5 are built by hand below; its low precision sums no B and R at all.
COUNTS_HIGH = {
    "Earth":   ([64, 34, 20, 7, 4, 0], [5, 2, 0, 0, 0, 0], [40, 10, 6, 0, 0, 0]),
    "Mercury": ([38, 16, 10, 8, 6, 0], [14, 11, 9, 7, 2, 0], [13, 8, 7, 5, 0, 0]),
    "Venus":   ([24, 12, 8, 0, 0, 0], [9, 4, 4, 4, 1, 0], [9, 3, 3, 1, 1, 0]),
    "Mars":    ([69, 46, 33, 12, 8, 0], [16, 9, 7, 4, 3, 0], [20, 10, 6, 6, 4, 0]),
    "Jupiter": ([64, 61, 57, 39, 19, 5], [26, 22, 14, 9, 6, 0], [20, 20, 15, 10, 10, 7]),
    "Saturn":  ([90, 79, 63, 48, 27, 12], [34, 32, 29, 21, 12, 0], [22, 20, 10, 10, 10, 10]),
    "Uranus":  ([50, 30, 20, 10, 4, 0], [28, 20, 11, 4, 0, 0], [30, 20, 10, 4, 2, 0]),
    "Neptune": ([38, 18, 7, 4, 0, 0], [17, 13, 6, 4, 0, 0], [32, 15, 5, 0, 0, 0]),
}
COUNTS_LOW = {
    "Earth":   ([4, 2, 1, 1, 1, 0], [0, 0, 0, 0, 0, 0], [0, 0, 0, 0, 0, 0]),
    "Mercury": ([6, 3, 2, 1, 1, 0], [2, 2, 2, 1, 1, 0], [2, 2, 1, 1, 0, 0]),
    "Venus":   ([5, 2, 1, 0, 0, 0], [1, 1, 1, 1, 1, 0], [1, 1, 1, 1, 1, 0]),
    "Mars":    ([3, 1, 1, 1, 1, 0], [3, 1, 1, 1, 1, 0], [3, 1, 1, 1, 1, 0]),
    "Jupiter": ([3, 2, 1, 1, 1, 1], [3, 1, 1, 1, 1, 0], [3, 1, 1, 1, 1, 1]),
    "Saturn":  ([4, 2, 1, 1, 1, 1], [4, 2, 1, 1, 1, 0], [3, 2, 1, 1, 1, 1]),
    "Uranus":  ([4, 2, 1, 1, 1, 0], [4, 2, 1, 1, 0, 0], [3, 2, 1, 1, 1, 0]),
    "Neptune": ([4, 2, 1, 1, 0, 0], [4, 2, 1, 1, 0, 0], [3, 2, 1, 0, 0, 0]),
}

# The Earth's L4 holds the three leading terms and then this one; its L5 is a single term.
# Amplitudes in units of 1e-8, as the package writes them.
EARTH_L4_EXTRA = ("0.878", "3.141592653589793", "0.0")
EARTH_L5 = [("1.0", "3.14", "0.0")]


def sorted_series(series):
    """Terms of one series as (A text in 1e-8, B text, C text), by decreasing |A| (stable)."""
    terms = sorted(series, key=lambda t: -abs(t[0]))
    return [(repr(float(a)), repr(float(b)), repr(float(c))) for a, b, c in terms]


def body_series(name, counts):
    """The 18 truncated series of one body for one precision (lists of term texts)."""
    mod = importlib.import_module("pymeeus." + name)
    result = []
    for coord, table in enumerate((mod.VSOP87_L, mod.VSOP87_B, mod.VSOP87_R)):
        for k in range(6):
            n = counts[coord][k]
            if name == "Earth" and coord == 0 and k == 4:
                lead = sorted_series(table[4])[: min(n, 3)]
                result.append(lead + ([EARTH_L4_EXTRA] if n == 4 else []))
                continue
            if name == "Earth" and coord == 0 and k == 5:
                result.append(list(EARTH_L5))
                continue
            if n == 0:
                result.append([])
                continue
            terms = sorted_series(table[k])
            if len(terms) < n:
                sys.exit("%s: series %d/%d has only %d terms" % (name, coord, k, len(terms)))
            result.append(terms[:n])
    return result


def emit_set(out, ident, series):
    """Writes the terms of one body and precision rank by rank: first term 0 of every series
    that has one, then term 1 of every series with two or more, and so on. Within a rank the
    series stand in a fixed order (by decreasing count, ties in series order), so the series
    alive at rank i are always the first Active[i] of that order. Summing rank by rank keeps
    each series' own terms in table order while the series advance side by side."""
    order = sorted(range(18), key=lambda k: (-len(series[k]), k))
    ranks = max(len(x) for x in series)
    flat, active = [], []
    for i in range(ranks):
        alive = [k for k in order if len(series[k]) > i]
        active.append(len(alive))
        flat.extend(series[k][i] for k in alive)
    out.append("// %s: %d terms in %d ranks" % (ident, len(flat), ranks))
    # Zero terms fill the arrays up to a multiple of 8, so that the vector evaluator always works
    # on whole vectors; they are never summed.
    padded = (len(flat) + 7) // 8 * 8
    for field, idx, scale in (("A", 0, "e-8"), ("B", 1, ""), ("C", 2, "")):
        out.append("const double k%s%s[%d] = {" % (ident, field, padded))
        for t in flat:
            out.append("    %s%s," % (t[idx], scale))
        out.append("};")
    out.append("const int16_t k%sActive[] = {%s};" % (ident, ", ".join(str(a) for a in active)))
    counts = ", ".join(str(len(x)) for x in series)
    perm = ", ".join(str(k) for k in order)
    return "{{%s}, {%s}, %d, %d, %d, k%sActive, k%sA, k%sB, k%sC}" % (
        counts, perm, len(flat), padded, ranks, ident, ident, ident, ident)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "astro", "vsop87_tables.cpp")
    out = [
        "// Generated by tools/gen_vsop87.py from python3-pymeeus; do not edit.",
        "// Truncated VSOP87D series (heliocentric, mean ecliptic and equinox of the date): for each",
        "// body and precision the terms A cos(B + C tau) of L0..L5, B0..B5, R0..R5, each series in",
        "// the order of decreasing amplitude, stored rank by rank (see vsop87_tables.h).",
        '#include "astro/vsop87_tables.h"',
        "",
        "namespace astro::detail {",
        "namespace {",
        "",
    ]
    sets = {"High": [], "Low": []}
    for name in BODIES:
        for prec, counts in (("High", COUNTS_HIGH), ("Low", COUNTS_LOW)):
            sets[prec].append(emit_set(out, "%s%s" % (name, prec), body_series(name, counts[name])))
            out.append("")
    out.append("}  // namespace")
    out.append("")
    for prec in ("High", "Low"):
        out.append("// Index 0 Earth, 1 Mercury ... 7 Neptune.")
        out.append("const VsopSeriesSet kVsop%s[8] = {" % prec)
        for s in sets[prec]:
            out.append("    %s," % s)
        out.append("};")
        out.append("")
    out.append("}  // namespace astro::detail")
    with open(target, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
