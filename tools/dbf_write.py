"""Writes dBASE III data files (.DBF) byte for byte, deterministically.

Layout written (all integers little-endian):

  OFFSET  SIZE  CONTENT
  0       1     version 0x03 (no memo fields)
  1       3     date of last change: years since 1900, month, day (fixed, given by the caller)
  4       4     number of records
  8       2     header length = 32 + 32 * fields + 2
  10      2     record length = 1 + sum of field lengths
  12      17    zero
  29      1     language driver 0x01: code page 437
  30      2     zero
  32      32*n  one descriptor per field:
                  0 11 name, upper case, zero padded; 11 1 type "C";
                  12 4 offset in the record (first field at 1); 16 1 length;
                  17 1 decimals (0); 18 14 zero
  ...     2     0x0D 0x00
  ...     rl*n  records: deletion flag " ", then the field texts, no separators
  ...     1     0x1A

Only character fields are needed by the shipped tables. Texts are given as
code page 437 bytes already padded or cut by the caller; this module pads on
the right with blanks and refuses a text longer than its field.
"""

import struct


CODE_PAGE_437 = 0x01


def header_year(year):
    """The header's year byte: years since 1900. A year below 100 is taken as
    the older form, year mod 100 of a year from 2000 on (26 -> 2026)."""
    full = 2000 + year if year < 100 else year
    if not 1900 <= full <= 2155:
        raise ValueError("year %d does not fit the header" % year)
    return full - 1900


def dbf_bytes(fields, records, date):
    """fields: list of (name, length); records: list of lists of bytes;
    date: (year, month, day). Returns the whole file as bytes."""
    header_length = 32 + 32 * len(fields) + 2
    record_length = 1 + sum(length for _, length in fields)
    out = bytearray()
    out += struct.pack("<B3BIHH17xB2x", 0x03, header_year(date[0]), date[1], date[2],
                       len(records), header_length, record_length, CODE_PAGE_437)
    offset = 1
    for name, length in fields:
        raw = name.upper().encode("ascii")
        if not 1 <= len(raw) <= 10 or not 1 <= length <= 254:
            raise ValueError("bad field %r" % name)
        out += raw.ljust(11, b"\0") + b"C" + struct.pack("<IBB14x", offset, length, 0)
        offset += length
    out += b"\x0d\x00"
    for record in records:
        if len(record) != len(fields):
            raise ValueError("record with %d texts for %d fields" % (len(record), len(fields)))
        out += b" "
        for (name, length), text in zip(fields, record):
            if len(text) > length:
                raise ValueError("text %r longer than field %s" % (text, name))
            out += text.ljust(length, b" ")
    out += b"\x1a"
    return bytes(out)


def write_dbf(path, fields, records, date):
    data = dbf_bytes(fields, records, date)
    with open(path, "wb") as f:
        f.write(data)
    return len(data)
