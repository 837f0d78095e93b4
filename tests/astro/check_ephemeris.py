#!/usr/bin/python3
"""Independent check of the all-bodies computation.

Recomputes, in plain Python from Debian's python3-pymeeus coefficient tables, the whole chain for
one instant (calendar -> Julian Day, nutation, sidereal time, truncated VSOP87D series of the Earth
and the planets with one light-time pass, Pluto's periodic series, the Moon, apparent places,
equatorial and horizontal coordinates, date and time texts) and compares it with the values that
the C++ engine prints through the dump program, at many random instants between the years 1 and
9998.

Usage: check_ephemeris.py DUMP_PROGRAM [COUNT [RUNNER...]]   exit status 0 when everything agrees.
RUNNER, when given, is the command that runs the dump program (an emulator and its arguments).
"""
import math
import random
import subprocess
import sys

from pymeeus import Earth, Jupiter, Mars, Mercury, Moon, Neptune, Saturn, Uranus, Venus

DPR = 57.29577951308232
TOL_DEG = 1e-9

# ---------------------------------------------------------------- time


def cal_to_jd(y, mo, d, h, mi, s):
    if mo < 3:
        y -= 1
        mo += 12
    jd = math.trunc(365.25 * y - 0.75) if y < 0 else math.trunc(365.25 * y)
    jd = jd + math.trunc(30.6001 * (mo + 1)) + d + 1720994.5
    if 365.25 * y + 30 * mo + d > 578135.5:
        a = int(y / 100)
        jd = jd + 2 - a + int(a / 4)
    return jd + h / 24 + mi / 1440 + s / 86400 + 0.000005


def jd_to_cal(jd):
    z = int(jd + 0.5)
    f = (jd - math.trunc(jd)) + 0.5
    a = z
    if z >= 2299161:
        alpha = int((z - 1867216.25) / 36524.25)
        a = z + 1 + alpha - int(alpha / 4)
    b = a + 1524
    c = int((b - 122.1) / 365.25)
    d = int(365.25 * c)
    e = int((b - d) / 30.6001)
    day = b - d - int(30.6001 * e)
    month = e - 1 - (12 if e > 13 else 0)
    year = c - 4715 - (1 if month > 2 else 0)
    if f == 1:
        f = 0
    ms = math.trunc(f * 86400000 + 0.5)
    hour = int(ms / 3600000)
    ms -= 3600000 * hour
    minute = int(ms / 60000)
    ms -= 60000 * minute
    second = int(ms / 1000)
    if hour > 23:
        hour -= 24
    return year, month, day, hour, minute, second


def texts(jd):
    y, mo, d, h, mi, s = jd_to_cal(jd)
    date = "%s%d. %s%d %d" % (" " if d < 10 else "", d, " " if mo < 10 else "", mo, y)
    return date, "%02d:%02d:%02d" % (h, mi, s)


# ---------------------------------------------------------------- angles


def norm(a):
    a = a - 360 * math.trunc(a / 360)
    return a + 360 if a < 0 else a


def asin_l(x):
    if abs(x) < 1:
        return math.atan(x / math.sqrt(1 - x * x))
    return 1.57079 if x >= 0 else -1.57079


def acos_l(x):
    if abs(x) < 1:
        return 1.57079 - math.atan(x / math.sqrt(1 - x * x))
    return 0.0 if x >= 0 else 3.141


def sind(x):
    return math.sin(x / DPR)


def cosd(x):
    return math.cos(x / DPR)


def nutation(jd):
    t = (jd - 2451545.0) / 36525
    om = 125.04452 - 1934.136261 * t + 0.0020708 * t * t + t * t * t / 450000
    l = 280.4665 + 36000.7698 * t
    lm = 218.3165 + 481267.8813 * t
    dpsi = -17.20 * sind(om) - 1.32 * sind(2 * l) - 0.23 * sind(2 * lm) + 0.21 * sind(2 * om)
    deps = 9.20 * cosd(om) + 0.57 * cosd(2 * l) + 0.10 * cosd(2 * lm) - 0.09 * cosd(2 * om)
    eps0 = 84381.448 - 46.815 * t - 0.00059 * t * t + 0.001813 * t * t * t
    return dpsi, (eps0 + deps) / 3600


def sidereal(jd, eps, dpsi):
    t = (jd - 2451545.0) / 36525
    th = 280.46061837 + 360.98564736629 * (jd - 2451545.0) + 0.000387933 * t * t - t * t * t / 38710000
    th = norm(th + (dpsi / 15) * cosd(eps) * 0.00416666667)
    return th / 15


def ecl_to_equ(lam, bet, eps):
    a = math.atan((sind(lam) * cosd(eps) - (math.sin(bet / DPR) / math.cos(bet / DPR)) * sind(eps)) / cosd(lam)) * DPR
    if 90 < lam <= 270:
        a += 180
    if 270 < lam < 360:
        a += 360
    d = asin_l(sind(bet) * cosd(eps) + cosd(bet) * sind(eps) * sind(lam)) * DPR
    return a / 15, d


def equ_to_hor(lon, lat, ra, dec, theta):
    h = (theta - ra) * 15 - lon
    if h > 360:
        h -= 360
    if h < 0:
        h += 360
    alt = asin_l(sind(lat) * sind(dec) + cosd(lat) * cosd(dec) * cosd(h))
    x = (sind(lat) * cosd(dec) * cosd(h) - cosd(lat) * sind(dec)) / math.cos(alt)
    if x >= 1:
        return 0.0, alt * DPR
    a1 = acos_l(x) * DPR
    y = cosd(dec) * sind(h) / math.cos(alt)
    a2 = asin_l(y) * DPR
    az = a2 if x > 0 else (180 - a2 if y > 0 else 360 - a1)
    if az < 0:
        az += 360
    return az, alt * DPR


# ---------------------------------------------------------------- planets

HIGH = {
    "Earth": ([64, 34, 20, 7, 4], [5, 2], [40, 10, 6]),
    "Mercury": ([38, 16, 10, 8, 6], [14, 11, 9, 7, 2], [13, 8, 7, 5]),
    "Venus": ([24, 12, 8], [9, 4, 4, 4, 1], [9, 3, 3, 1, 1]),
    "Mars": ([69, 46, 33, 12, 8], [16, 9, 7, 4, 3], [20, 10, 6, 6, 4]),
    "Jupiter": ([64, 61, 57, 39, 19, 5], [26, 22, 14, 9, 6], [20, 20, 15, 10, 10, 7]),
    "Saturn": ([90, 79, 63, 48, 27, 12], [34, 32, 29, 21, 12], [22, 20, 10, 10, 10, 10]),
    "Uranus": ([50, 30, 20, 10, 4], [28, 20, 11, 4], [30, 20, 10, 4, 2]),
    "Neptune": ([38, 18, 7, 4], [17, 13, 6, 4], [32, 15, 5]),
}
LOW = {
    "Earth": ([4, 2, 1, 1, 1], [], []),
    "Mercury": ([6, 3, 2, 1, 1], [2, 2, 2, 1, 1], [2, 2, 1, 1]),
    "Venus": ([5, 2, 1], [1, 1, 1, 1, 1], [1, 1, 1, 1, 1]),
    "Mars": ([3, 1, 1, 1, 1], [3, 1, 1, 1, 1], [3, 1, 1, 1, 1]),
    "Jupiter": ([3, 2, 1, 1, 1, 1], [3, 1, 1, 1, 1], [3, 1, 1, 1, 1, 1]),
    "Saturn": ([4, 2, 1, 1, 1, 1], [4, 2, 1, 1, 1], [3, 2, 1, 1, 1, 1]),
    "Uranus": ([4, 2, 1, 1, 1], [4, 2, 1, 1], [3, 2, 1, 1, 1]),
    "Neptune": ([4, 2, 1, 1], [4, 2, 1, 1], [3, 2, 1]),
}
MODULES = {"Earth": Earth, "Mercury": Mercury, "Venus": Venus, "Mars": Mars, "Jupiter": Jupiter,
           "Saturn": Saturn, "Uranus": Uranus, "Neptune": Neptune}
NAMES = ["Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune"]


def build_series():
    tables = {}
    for name, mod in MODULES.items():
        for prec, counts in (("high", HIGH), ("low", LOW)):
            coords = []
            for ci, table in enumerate((mod.VSOP87_L, mod.VSOP87_B, mod.VSOP87_R)):
                series = []
                for k, n in enumerate(counts[name][ci]):
                    terms = sorted(table[k], key=lambda t: -abs(t[0]))[:n]
                    terms = [(float(repr(a) + "e-8"), b, c) for a, b, c in terms]
                    if name == "Earth" and ci == 0 and k == 4 and n == 4:
                        terms = terms[:3] + [(8.78e-9, math.pi, 0.0)]
                    series.append(terms)
                if name == "Earth" and ci == 0:
                    series.append([(1e-8, 3.14, 0.0)])
                coords.append(series)
            tables[(name, prec)] = coords
    return tables


SERIES = build_series()


def vsop(name, jd, high):
    tau = (jd - 2451545.0) / 365250
    t2 = tau * tau
    out = []
    for series in SERIES[(name, "high" if high else "low")]:
        x = [0.0] * 6
        for k, terms in enumerate(series):
            for a, b, c in terms:
                x[k] += a * math.cos(b + c * tau)
        out.append(x[0] + x[1] * tau + x[2] * t2 + x[3] * t2 * tau + x[4] * t2 * t2
                   + x[5] * t2 * t2 * tau)
    L = norm(out[0] * DPR)
    B = out[1] * DPR
    R = out[2]
    if name == "Earth" and not high:
        B, R = 0.0, 1.0
    return L, B, R


PLUTO = [
    (0, 0, 1, -19798886, 19848454, -5453098, -14974876, 66867334, 68955876),
    (0, 0, 2, 897499, -4955707, 3527363, 1672673, -11826086, -333765),
    (0, 0, 3, 610820, 1210521, -1050939, 327763, 1593657, -1439953),
    (0, 0, 4, -341639, -189719, 178691, -291925, -18948, 482443),
    (0, 0, 5, 129027, -34863, 18763, 100448, -66634, -85576),
    (0, 0, 6, -38215, 31061, -30594, -25838, 30841, -5765),
    (0, 1, -1, 20349, -9886, 4965, 11263, -6140, 22254),
    (0, 1, 0, -4045, -4904, 310, -132, 4434, 4443),
    (0, 1, 1, -5885, -3238, 2036, -947, -1518, 641),
    (0, 1, 2, -3812, 3011, -2, -674, -5, 792),
    (0, 1, 3, -601, 3468, -329, -563, 518, 518),
    (0, 2, -2, 1237, 463, -64, 39, -13, -221),
    (0, 2, -1, 1086, -911, -94, 210, 837, -494),
    (0, 2, 0, 595, -1229, -8, -160, -281, 616),
    (1, -1, 0, 2484, -485, -177, 259, 260, -395),
    (1, -1, 1, 839, -1414, 17, 234, -191, -396),
    (1, 0, -3, -964, 1059, 582, -285, -3218, 370),
    (1, 0, -2, -2303, -1038, -298, 692, 8019, -7869),
    (1, 0, -1, 7049, 747, 157, 201, 105, 45637),
    (1, 0, 0, 1179, -358, 304, 825, 8623, 8444),
    (1, 0, 1, 393, -63, -124, -29, -896, -801),
    (1, 0, 2, 111, -268, 15, 8, 208, -122),
    (1, 0, 3, -52, -154, 7, 15, -133, 65),
    (1, 0, 4, -78, -30, 2, 2, -16, 1),
    (1, 1, -3, -34, -26, 4, 2, -22, 7),
    (1, 1, -2, -43, 1, 3, 0, -8, 16),
    (1, 1, -1, -15, 21, 1, -1, 2, 9),
    (1, 1, 0, -1, 15, 0, -2, 12, 5),
    (1, 1, 1, 4, 7, 1, 0, 1, -3),
    (1, 1, 3, 1, 5, 1, -1, 1, 0),
    (2, 0, -6, 8, 3, -2, -3, 9, 5),
    (2, 0, -5, -3, 6, 1, 2, 2, -1),
    (2, 0, -4, 6, -13, -8, 2, 14, 10),
    (2, 0, -3, 10, 22, 10, -7, -65, 12),
    (2, 0, -2, -57, -32, 0, 21, 126, -233),
    (2, 0, -1, 157, -46, 8, 5, 270, 1068),
    (2, 0, 0, 12, -18, 13, 16, 254, 155),
    (2, 0, 1, -4, 8, -2, -3, -26, -2),
    (2, 0, 2, -5, 0, 0, 0, 7, 0),
    (2, 0, 3, 3, 4, 0, 1, -11, 4),
    (3, 0, -2, -1, -1, 0, 1, 4, -14),
    (3, 0, -1, 6, -3, 0, 0, 18, 35),
    (3, 0, 0, -1, -2, 0, 1, 13, 3),
]


def pluto(jd):
    t = (jd - 2451545.0) / 36525
    J = math.radians(34.35 + 3034.9057 * t)
    S = math.radians(50.08 + 1222.1138 * t)
    P = math.radians(238.96 + 144.96 * t)
    sl = sb = sr = 0.0
    for j, s, p, ls, lc, bs, bc, rs, rc in PLUTO:
        a = j * J + s * S + p * P
        sa, ca = math.sin(a), math.cos(a)
        sl += ls * sa + lc * ca
        sb += bs * sa + bc * ca
        sr += rs * sa + rc * ca
    L = math.radians(238.956785 + 144.96 * t + sl * 1e-6) % (2 * math.pi)
    return math.degrees(L), -3.908202 + sb * 1e-6, 40.7247248 + sr * 1e-7


def helio(number, jd, high):
    return pluto(jd) if number == 8 else vsop(NAMES[number - 1], jd, high)


def geo_vector(L, B, R, L0, B0, R0):
    x = R * cosd(B) * cosd(L) - R0 * cosd(B0) * cosd(L0)
    y = R * cosd(B) * sind(L) - R0 * cosd(B0) * sind(L0)
    z = R * sind(B) - R0 * sind(B0)
    return x, y, z


def apparent_planet(L, B, R, L0, B0, R0, jd, dpsi, number, light):
    x, y, z = geo_vector(L, B, R, L0, B0, R0)
    delta = math.sqrt(x * x + y * y + z * z)
    jd2 = jd
    if light:
        jd2 = jd - 0.0057755183 * delta
        L, B, R = helio(number, jd2, True)
        x, y, z = geo_vector(L, B, R, L0, B0, R0)
        delta = math.sqrt(x * x + y * y + z * z)
    lam = math.atan(y / x) * DPR
    if x < 0:
        lam += 180
    lam = norm(lam)
    bet = math.atan(z / math.sqrt(x * x + y * y)) * DPR
    t = (jd2 - 2451545.0) / 36525
    e = 0.016708617 - 0.000042037 * t - 0.0000001236 * t * t
    pi = 102.93735 + 0.71953 * t + 0.00046 * t * t
    th = norm(L0 + 180)
    k = 20.49552
    dl = (-k * cosd(th - lam) + e * k * cosd(pi - lam)) / cosd(bet)
    db = -k * sind(bet) * (sind(th - lam) - e * sind(pi - lam))
    return lam + dl / 3600 + dpsi / 3600, bet + db / 3600, delta


def moon(jd, dpsi, high):
    t = (jd - 2451545.0) / 36525
    t2 = t * t
    t3 = t2 * t
    t4 = t3 * t
    lp = 218.3164591 + 481267.88134236 * t - 0.0013268 * t2 + t3 / 538841 - t4 / 65194000
    d = 297.8502042 + 445267.1115168 * t - 0.00163 * t2 + t3 / 545868 - t4 / 113065000
    m = 357.5291092 + 35999.0502909 * t - 0.0001536 * t2 + t3 / 24490000
    mp = 134.9634114 + 477198.8676313 * t + 0.008997 * t2 + t3 / 69699 - t4 / 14712000
    f = 93.2720993 + 483202.0175273 * t - 0.0034029 * t2 - t3 / 3526000 + t4 / 863310000
    n = 60 if high else 5
    sl = sr = sb = 0.0
    for dd, mm, mmp, ff, cl, cr in Moon.PERIODIC_TERMS_LR_TABLE[:n]:
        a = dd * d + mm * m + mmp * mp + ff * f
        sl += cl * sind(a)
        sr += cr * cosd(a)
    for dd, mm, mmp, ff, cb in Moon.PERIODIC_TERMS_B_TABLE[:n]:
        sb += cb * sind(dd * d + mm * m + mmp * mp + ff * f)
    if high:
        a1 = 119.75 + 131.849 * t
        a2 = 53.09 + 479264.29 * t
        a3 = 313.45 + 481266.484 * t
        sl = sl + 3958 * sind(a1) + 1962 * sind(lp - f) + 318 * sind(a2)
        sb = (sb - 2235 * sind(lp) + 382 * sind(a3) + 175 * sind(a1 - f) + 175 * sind(a1 + f)
               + 127 * sind(lp - mp) - 115 * sind(lp + mp))
    lam = norm(lp + sl / 1e6 + dpsi / 3600)
    dist = 385000.56 + sr / 1000
    return lam, sb / 1e6, dist, asin_l(6378.14 / dist) * DPR


# ---------------------------------------------------------------- all bodies


def ephemeris(inst, lon, lat, zone, high):
    jd = cal_to_jd(*inst)
    out = {"fields": jd_to_cal(jd)}
    out["LocalDate"], out["LocalTime"] = texts(jd)
    jd = jd - zone / 24
    out["UtcDate"], out["UtcTime"] = texts(jd)
    dpsi, eps = nutation(jd)
    theta = sidereal(jd, eps, dpsi)
    out["Instant"], out["SiderealHours"] = jd, theta
    L0, B0, R0 = vsop("Earth", jd, high)
    bodies = {}
    ml, mb, md, mpx = moon(jd, dpsi, high)
    bodies["Moon"] = {"Lambda": ml, "Beta": mb, "Distance": md, "Parallax": mpx}
    slam = norm(L0 + 180 + dpsi / 3600 - 0.005705277777777778 * R0)
    bodies["Sun"] = {"EarthL": L0, "EarthB": B0, "EarthR": R0, "Lambda": slam, "Beta": -B0}
    for number in range(1, 9):
        L, B, R = helio(number, jd, high)
        lam, bet, delta = apparent_planet(L, B, R, L0, B0, R0, jd, dpsi, number, high)
        bodies["P%d" % number] = {"L": L, "B": B, "R": R, "Lambda": lam, "Beta": bet, "Delta": delta}
    for g in bodies.values():
        g["RA"], g["Dec"] = ecl_to_equ(g["Lambda"], g["Beta"], eps)
        g["Azimuth"], g["Altitude"] = equ_to_hor(lon, lat, g["RA"], g["Dec"], theta)
    out["bodies"] = bodies
    return out


ANGLE_360 = {"Lambda", "EarthL", "L", "Azimuth"}


def compare(name, got, want, worst):
    if name in ("RA", "SiderealHours"):
        diff = abs(got - want) * 15
        diff = min(diff, abs(diff - 360))
        tol = TOL_DEG
    elif name in ANGLE_360:
        diff = abs(got - want)
        diff = min(diff, abs(diff - 360))
        tol = TOL_DEG
    elif name in ("Beta", "Dec", "Altitude", "B", "EarthB", "Parallax"):
        diff, tol = abs(got - want), TOL_DEG
    elif name == "Distance":
        diff, tol = abs(got - want), 1e-6       # km
    else:
        diff, tol = abs(got - want), 1e-11      # AU, Julian days
    worst[name] = max(worst.get(name, 0.0), diff)
    return diff <= tol


def main():
    dump = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 400
    runner = sys.argv[3:]
    rng = random.Random(20000101)
    cases = []
    for i in range(count):
        inst = (rng.randint(1, 9998), rng.randint(1, 12), rng.randint(1, 28),
                rng.randint(0, 23), rng.randint(0, 59), rng.randint(0, 59))
        if i % 10 == 0:  # out-of-range fields are normalised on the way
            inst = (inst[0], inst[1], inst[2], inst[3], inst[4] + 1460, inst[5])
        lon = rng.uniform(-180, 180)
        lat = rng.uniform(-89, 89)
        zone = rng.choice([-12, -5, -3.5, 0, 1, 2, 5.5, 9, 14])
        high = rng.random() < 0.6
        if inst[0] == 9998 or inst[0] == 1:
            zone = 0
        cases.append((inst, lon, lat, zone, high))
    text = "".join("%d %d %d %d %d %d %.17g %.17g %.17g %d\n" % (*c[0], c[1], c[2], c[3], c[4]) for c in cases)
    res = subprocess.run(runner + [dump], input=text, capture_output=True, text=True, check=True)
    lines = res.stdout.splitlines()
    if len(lines) != len(cases):
        print("dump printed %d lines for %d instants" % (len(lines), len(cases)))
        return 1
    failures = 0
    worst = {}
    for case, line in zip(cases, lines):
        want = ephemeris(*case)
        got = {}
        for item in line.split("\t"):
            key, _, value = item.partition("=")
            got[key] = value
        problems = []
        fields = tuple(int(v) for v in got["fields"].split())
        if fields != tuple(want["fields"]):
            problems.append("fields %s != %s" % (fields, want["fields"]))
        for key in ("LocalDate", "LocalTime", "UtcDate", "UtcTime"):
            if got[key] != want[key]:
                problems.append("%s %r != %r" % (key, got[key], want[key]))
        for key in ("Instant", "SiderealHours"):
            if not compare(key, float(got[key]), want[key], worst):
                problems.append("%s %s != %.17g" % (key, got[key], want[key]))
        for body, g in want["bodies"].items():
            for field, value in g.items():
                key = body + "." + field
                if not compare(field, float(got[key]), value, worst):
                    problems.append("%s %s != %.17g" % (key, got[key], value))
        if problems:
            failures += 1
            print("instant %s lon %.6f lat %.6f zone %g high %d:" % case)
            for p in problems:
                print("   ", p)
    print("largest differences:", ", ".join("%s %.2e" % kv for kv in sorted(worst.items())))
    print("%d of %d instants differ" % (failures, len(cases)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
