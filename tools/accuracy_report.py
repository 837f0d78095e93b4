#!/usr/bin/python3
"""Accuracy report: compares zenitharo-ephem (high and low precision) with the Swiss
Ephemeris (DE431-based files, Debian's libswe-dev and swe-basic-data) at about 300
instants from 1800 to 2200, and writes the median and maximum angular errors of the
apparent right ascension / declination per body into README.md between the markers
<!-- accuracy:begin --> and <!-- accuracy:end -->.

usage: tools/accuracy_report.py PATH/TO/zenitharo-ephem [README.md]
"""
import csv, io, math, os, statistics, subprocess, sys, tempfile

BODIES = ['Sun', 'Moon', 'Mercury', 'Venus', 'Mars', 'Jupiter', 'Saturn', 'Uranus', 'Neptune', 'Pluto']
HERE = os.path.dirname(os.path.abspath(__file__))


def ephem(exe, low):
    # A range with a step that is no whole number of days, so the time of day varies.
    args = [exe, '--date', '1800-01-02', '--time', '00:00:00', '--to', '2199-12-30T00:00:00',
            '--step', '11689h', '--zone', '0', '--lon', '0', '--lat', '0', '--format', 'csv']
    if low:
        args.append('--low')
    out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    rows = list(csv.DictReader(io.StringIO(out)))
    return [(float(r['Instant']),
             {b: (float(r[b + '.RA']) * 15.0, float(r[b + '.Dec'])) for b in BODIES}) for r in rows]


def reference(jds):
    with tempfile.TemporaryDirectory() as tmp:
        exe = os.path.join(tmp, 'swe_reference')
        subprocess.run(['cc', '-O2', '-o', exe, os.path.join(HERE, 'accuracy', 'swe_reference.c'), '-lswe', '-lm'],
                       check=True)
        out = subprocess.run([exe], input=''.join('%.8f\n' % jd for jd in jds), check=True,
                             capture_output=True, text=True).stdout
    ref = {}
    for jd, body, ra, dec in csv.reader(io.StringIO(out)):
        ref.setdefault(round(float(jd), 6), {})[body] = (float(ra), float(dec))
    return ref


def separation_arcsec(a, b):
    (r1, d1), (r2, d2) = [(math.radians(x), math.radians(y)) for x, y in (a, b)]
    h = math.sin((d2 - d1) / 2) ** 2 + math.cos(d1) * math.cos(d2) * math.sin((r2 - r1) / 2) ** 2
    return math.degrees(2 * math.asin(min(1.0, math.sqrt(h)))) * 3600


def fmt(arcsec):
    return '%.1f"' % arcsec if arcsec < 60 else "%.1f'" % (arcsec / 60)


def main():
    exe = sys.argv[1]
    readme = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, '..', 'README.md')
    high, low = ephem(exe, False), ephem(exe, True)
    ref = reference([jd for jd, _ in high])
    lines = ['Measured at %d instants from 1800 to 2200 against the Swiss Ephemeris (DE431 files), '
             'apparent geocentric right ascension and declination; angular error.' % len(high), '',
             '| body | high precision, median | high, maximum | low precision, median | low, maximum |',
             '|---|---|---|---|---|']
    for body in BODIES:
        cols = []
        for series in (high, low):
            errs = [separation_arcsec(pos[body], ref[round(jd, 6)][body]) for jd, pos in series]
            cols += [fmt(statistics.median(errs)), fmt(max(errs))]
        lines.append('| %s | %s |' % (body, ' | '.join(cols)))
    lines += ['', 'Why: the program applies no delta T (the UTC instant is the time argument of every '
              'theory, which moves the Moon by about half an arcsecond per second of delta T), it sums '
              'truncated series (far fewer terms in low precision), and it uses Pluto\'s series, which is '
              'referred to the equinox of J2000.0, with no precession to the date (about 50" a year away '
              'from 2000).']
    text = open(readme).read()
    begin, end = '<!-- accuracy:begin -->', '<!-- accuracy:end -->'
    if begin not in text or end not in text:
        sys.exit('accuracy_report: %s has no accuracy markers' % readme)
    head, rest = text.split(begin, 1)
    _, tail = rest.split(end, 1)
    open(readme, 'w').write(head + begin + '\n' + '\n'.join(lines) + '\n' + end + tail)
    print('\n'.join(lines))


if __name__ == '__main__':
    main()
