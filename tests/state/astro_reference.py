#!/usr/bin/env python3
"""Reference longitudes for the day's sky, written apart from the game's C++ code.

Run once by hand to produce astro_cases.inc (a table of instants from 1900 to 2099 with the five
whole-degree longitudes the game must give). Instants where any body lies within 0.1 degree of a whole
degree are skipped, so tiny differences in floating-point order cannot flip an expected value.

    python3 tests/state/astro_reference.py > tests/state/astro_cases.inc

When the ephem package is importable, the script also reports (on stderr) how far the reference lies
from a modern ephemeris, as a sanity bound.
"""
import math
import os
import random
import sys

PI_F = 3.1415927410125732        # pi as a single-precision float
TWO_PI_F = 6.2831854820251465    # 2 pi as a single-precision float
SIN_EPS = 0.39788118             # obliquity of 1950.0
COS_EPS = 0.91743695

# a, then (c0, c1, c2) of e, M, omega, Omega, i
ELEMENTS = {
    'mercury': (0.3870986011,
                (0.20562441, 2.042e-05, -3e-08),
                (-0.729180963, 2608.731797, 8.242e-08),
                (0.505094601, 0.00498049095, 1.33324e-06),
                (0.833197496, -0.0021919881, -1.57564e-06),
                (0.122238982, -0.00010510761, 1.454e-08)),
    'venus': (0.7233316286,
              (0.00679676, -4.773e-05, 9e-08),
              (-0.848503209, 1021.306597, 2.259232e-05),
              (0.953579254, 0.00499862298, -2.077911e-05),
              (1.330454065, -0.00485584535, -1.78896e-06),
              (0.059237299, -1.798659e-05, -5.6723e-07)),
    'earth': (1.00000023,
              (0.01673012, -4.192e-05, -1.3e-07),
              (-0.036149841, 628.288592, -2.86525e-06),
              (-1.262568078, 0.0097864, 2.55497e-06),
              (3.044140013, -0.0042122519, 2.0847e-07),
              (0.0, 0.00022713521, -2.618e-07)),
    'mars': (1.523688174,
             (0.09335426, 9.056e-05, -7e-08),
             (-3.326348457, 334.0465218, 3.08342e-06),
             (4.991059739, 0.01288077229, 7.98973e-06),
             (0.858200646, -0.00514920611, -1.107314e-05),
             (0.032288058, -0.00014539562, -3.9755e-07)),
}


def leap(y):
    return (y % 4 == 0 and y % 100 != 0) or y % 400 == 0


def month_days(y, m):
    return [31, 29 if leap(y) else 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][m - 1]


def normalise(y, mo, d, h, mi):
    h += mi // 60
    mi %= 60
    d += h // 24
    h %= 24
    y += (mo - 1) // 12
    mo = (mo - 1) % 12 + 1
    while d > month_days(y, mo):
        d -= month_days(y, mo)
        mo += 1
        if mo == 13:
            mo, y = 1, y + 1
    while d < 1:
        mo -= 1
        if mo == 0:
            mo, y = 12, y - 1
        d += month_days(y, mo)
    return y, mo, d, h, mi


def c_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def mjd(y, mo, d):
    yy, mm = (y - 1, mo + 12) if mo <= 2 else (y, mo)
    if y + (mo - 1) / 12.0 + d / 365.25 >= 1582.78:
        return int(365.25 * yy) + c_div(yy, 400) - c_div(yy, 100) + int(30.59 * (mm - 2)) - 678912 + d
    n = int(365.25 * yy) + int(30.59 * (mm - 2)) - 678914 + d
    return n - 1 if yy < 0 else n


def ut_mjd(y, mo, d, h, mi):
    return mjd(y, mo, d) + h / 24.0 + mi / 1440.0 - 0.375


def poly(c, t):
    return c[0] + c[1] * t + c[2] * t * t


def heliocentric(body, T):
    a, ce, cm, cw, cn, ci = ELEMENTS[body]
    e, M, w, node, inc = poly(ce, T), poly(cm, T), poly(cw, T), poly(cn, T), poly(ci, T)
    q = M / TWO_PI_F
    M = TWO_PI_F * (q - math.trunc(q))
    x = 0.0
    while True:
        E = x + M
        nx = e * math.sin(E)
        delta = nx - x
        x = nx
        if abs(delta) <= 1e-05:
            break
    E = x + M
    cw_, sw_ = math.cos(w), math.sin(w)
    cn_, sn_ = math.cos(node), math.sin(node)
    ci_, si_ = math.cos(inc), math.sin(inc)
    px = cw_ * cn_ - sw_ * ci_ * sn_
    qx = -sw_ * cn_ - cw_ * ci_ * sn_
    py = (sw_ * ci_ * cn_ + cw_ * sn_) * COS_EPS - sw_ * si_ * SIN_EPS
    qy = (cw_ * ci_ * cn_ - sw_ * sn_) * COS_EPS - cw_ * si_ * SIN_EPS
    pz = sw_ * (si_ * COS_EPS + ci_ * cn_ * SIN_EPS) + cw_ * sn_ * SIN_EPS
    qz = cw_ * (si_ * COS_EPS + ci_ * cn_ * SIN_EPS) - sw_ * sn_ * SIN_EPS
    h1 = a * (math.cos(E) - e)
    h2 = a * math.sqrt(1.0 - e * e) * math.sin(E)
    return (h1 * px + h2 * qx, h1 * py + h2 * qy, h1 * pz + h2 * qz)


def ecliptic_degrees(ra, dec):
    lam = math.atan2(math.sin(dec) * SIN_EPS + math.cos(dec) * math.sin(ra) * COS_EPS,
                     math.cos(dec) * math.cos(ra))
    if lam < 0:
        lam += TWO_PI_F
    return lam * 180.0 / PI_F


def precessed_longitude(vec, year, D):
    x, y, z = vec
    ra = math.atan2(y, x)
    if ra < 0:
        ra += TWO_PI_F
    dec = math.atan2(z, x / math.cos(ra))
    t = year + (D - ut_mjd(year, 1, 1, 0, 0)) / 365.2422
    tau = (t - 1950.0) / 100.0
    zeta_s = 2304.948 * tau + 0.302 * tau * tau + 0.018 * tau * tau * tau
    z_s = zeta_s + 0.791 * tau * tau
    theta_s = 2004.2555 * tau - 0.426 * tau * tau - 0.042 * tau * tau * tau
    zeta, zz, theta = zeta_s / 206264.80050725536, z_s / 206264.80050725536, theta_s / 206264.80050725536
    g1 = math.cos(dec) * math.sin(ra + zeta)
    g2 = math.cos(theta) * math.cos(dec) * math.cos(ra + zeta) - math.sin(theta) * math.sin(dec)
    g3 = math.sin(theta) * math.cos(dec) * math.cos(ra + zeta) + math.cos(theta) * math.sin(dec)
    ra1 = math.atan2(g1, g2)
    if ra1 < 0:
        ra1 += TWO_PI_F
    dec1 = math.atan2(g3, g1 / math.sin(ra1))
    ra1 += zz
    return ecliptic_degrees(ra1, dec1)


def load_series(path):
    terms = {'V': [], 'U': [], 'W': []}
    with open(path, encoding='utf-8') as f:
        for line in f:
            if line.startswith('#') or line.startswith('series'):
                continue
            cols = line.split()
            if not cols:
                continue
            terms[cols[0]].append((float(cols[1]), cols[2], cols[3] == '1', [int(v) for v in cols[4:11]]))
    return terms


def asin_via_atan2(v):
    return math.atan2(v, math.sqrt(1.0 - v * v))


def moon_longitude(series, D):
    tm = (D - 15019.5) / 36525.0
    args = [
        (296.104608 + 477198.849108 * tm + 0.009192 * tm * tm) * PI_F / 180.0,   # l
        (11.250889 + 483202.0252 * tm - 0.003211 * tm * tm) * PI_F / 180.0,      # F
        (350.737486 + 445267.114217 * tm - 0.001436 * tm * tm) * PI_F / 180.0,   # D
        (358.475833 + 35999.04975 * tm - 0.00015 * tm * tm) * PI_F / 180.0,      # Ms
        (259.183275 - 1934.142008 * tm + 0.002078 * tm * tm) * PI_F / 180.0,     # node
        (98.998753 + 35999.372886 * tm) * PI_F / 180.0,                          # X
        (342.767053 + 58519.211911 * tm + 0.00031 * tm * tm) * PI_F / 180.0,     # Lv
    ]
    mean_lon = (270.434164 + 481267.883142 * tm - 0.001133 * tm * tm) * PI_F / 180.0
    sums = {}
    for name, terms in series.items():
        s = 0.0
        for coef, fn, by_tm, mult in terms:
            if fn == 'const':
                s += coef
                continue
            arg = 0.0
            for m, a in zip(mult, args):
                if m:
                    arg += m * a
            v = coef * (math.sin(arg) if fn == 'sin' else math.cos(arg))
            if by_tm:
                v *= tm
            s += v
        sums[name] = s
    V, U, W = sums['V'], sums['U'], sums['W']
    ra = mean_lon + asin_via_atan2(W / math.sqrt(U - V * V))
    if ra < 0:
        ra += TWO_PI_F
    dec = asin_via_atan2(V / math.sqrt(U))
    return ecliptic_degrees(ra, dec)


def longitudes(series, y, mo, d, h, mi):
    """The five longitudes (Sun, Moon, Mercury, Venus, Mars) in degrees, not yet truncated."""
    y, mo, d, h, mi = normalise(y, mo, d, h, mi)
    D = ut_mjd(y, mo, d, h, mi)
    dd = D - 33281.92334
    T = dd * (2.737909288e-05 + 1.26013285e-17 * dd)
    earth = heliocentric('earth', T)
    sun = tuple(-c for c in earth)
    out = [precessed_longitude(sun, y, D), moon_longitude(series, D)]
    for body in ('mercury', 'venus', 'mars'):
        hx = heliocentric(body, T)
        out.append(precessed_longitude(tuple(p + s for p, s in zip(hx, sun)), y, D))
    return out


def ephem_bound(cases):
    try:
        import ephem
    except ImportError:
        return
    worst = [0.0] * 5
    for (y, mo, d, h, mi), lon in cases:
        # Japan Standard Time is UT + 9 h
        date = ephem.Date((y, mo, d, h, mi, 0)) - 9 * ephem.hour
        for k, body in enumerate((ephem.Sun(), ephem.Moon(), ephem.Mercury(), ephem.Venus(), ephem.Mars())):
            body.compute(date, epoch=date)
            ecl = ephem.Ecliptic(body, epoch=date)
            diff = (math.degrees(ecl.lon) - lon[k] + 180.0) % 360.0 - 180.0
            worst[k] = max(worst[k], abs(diff))
    print('largest difference from ephem (Sun, Moon, Mercury, Venus, Mars): ' +
          ', '.join('%.3f' % w for w in worst), file=sys.stderr)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    series = load_series(os.path.join(here, '..', '..', 'game', 'state', 'data', 'moon-series.tsv'))
    for name, n in (('V', 61), ('U', 40), ('W', 73)):
        assert len(series[name]) == n, (name, len(series[name]))
    rng = random.Random(20050615)
    cases = []
    checks = [((2005, 6, 15, 12, 0), (84, 174, 97, 104, 2)), ((1980, 10, 24, 12, 0), (210, 34, 229, 172, 248))]
    for when, want in checks:
        got = tuple(int(v) for v in longitudes(series, *when))
        assert got == want, (when, got, want)
    while len(cases) < 60:
        y = rng.randint(1900, 2099)
        mo = rng.randint(1, 12)
        d = rng.randint(1, month_days(y, mo))
        h = rng.randint(0, 23)
        mi = rng.randint(0, 59)
        lon = longitudes(series, y, mo, d, h, mi)
        if any(v - math.floor(v) < 0.1 or math.ceil(v) - v < 0.1 for v in lon):
            continue
        cases.append(((y, mo, d, h, mi), lon))
    cases.sort()
    ephem_bound(cases)
    print('// Generated by astro_reference.py: instants (Japan Standard Time) and the whole-degree')
    print('// longitudes of the Sun, Moon, Mercury, Venus and Mars; every body lies at least 0.1 degree')
    print('// from a whole degree.')
    for (y, mo, d, h, mi), lon in cases:
        print('{%d, %d, %d, %d, %d, {%s}},  // %s' % (y, mo, d, h, mi, ', '.join(str(int(v)) for v in lon),
                                                   ' '.join('%.3f' % v for v in lon)))


if __name__ == '__main__':
    main()
