"""The tools' numbers in CSV and JSON are the shortest texts that read back as the same double
(std::to_chars with no precision). These helpers tell such a text from a longer or shorter one,
in either notation (fixed or exponent)."""
import re

NUMBER = re.compile(r"(-?)([0-9]*)\.?([0-9]*)(?:e([+-][0-9]+))?")


def significand(text):
    """The sign, significant digits and decimal exponent of a number's text, None if none."""
    m = NUMBER.fullmatch(text)
    if not m or not (m.group(2) or m.group(3)):
        return None
    digits = m.group(2) + m.group(3)
    exponent = int(m.group(4) or 0) + len(m.group(2))
    stripped = digits.lstrip("0")
    exponent -= len(digits) - len(stripped)
    return m.group(1), stripped.rstrip("0") or "0", exponent if stripped else 0


def is_shortest(text):
    """The text reads back as a double whose shortest digits (Python's repr) are its own."""
    try:
        value = float(text)
    except ValueError:
        return False
    mine = significand(text)
    return mine is not None and mine == significand(repr(value))


def digit_count(text):
    """How many significant digits the text has."""
    s = significand(text)
    return len(s[1]) if s else 0
