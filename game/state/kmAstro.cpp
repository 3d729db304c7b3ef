// Longitudes of the Sun, the Moon and the planets (see kmAstro.h).
#include "game/state/kmAstro.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr double kPiF = 3.1415927410125732;     // pi as a single-precision float
constexpr double kTwoPiF = 6.2831854820251465;  // 2 pi as a single-precision float
constexpr double kSinEps = 0.39788118;          // obliquity of 1950.0
constexpr double kCosEps = 0.91743695;
constexpr double kArcsecPerRadian = 206264.80050725536;
constexpr int32_t kKeplerSteps = 200;

// c0 + c1 T + c2 T^2, T in tropical centuries from 1950.0
struct astroPoly {
  double c0, c1, c2;
  double at(double t) const { return c0 + c1 * t + c2 * t * t; }
};

struct astroElements {
  double a;  // semi-major axis (AU)
  astroPoly e, m, w, node, inc;
};

enum { ASTRO_MERCURY, ASTRO_VENUS, ASTRO_EARTH, ASTRO_MARS, ASTRO_BODIES };

constexpr astroElements astroOrbit[ASTRO_BODIES] = {
    {0.3870986011,
     {0.20562441, 2.042e-05, -3e-08},
     {-0.729180963, 2608.731797, 8.242e-08},
     {0.505094601, 0.00498049095, 1.33324e-06},
     {0.833197496, -0.0021919881, -1.57564e-06},
     {0.122238982, -0.00010510761, 1.454e-08}},
    {0.7233316286,
     {0.00679676, -4.773e-05, 9e-08},
     {-0.848503209, 1021.306597, 2.259232e-05},
     {0.953579254, 0.00499862298, -2.077911e-05},
     {1.330454065, -0.00485584535, -1.78896e-06},
     {0.059237299, -1.798659e-05, -5.6723e-07}},
    {1.00000023,
     {0.01673012, -4.192e-05, -1.3e-07},
     {-0.036149841, 628.288592, -2.86525e-06},
     {-1.262568078, 0.0097864, 2.55497e-06},
     {3.044140013, -0.0042122519, 2.0847e-07},
     {0, 0.00022713521, -2.618e-07}},
    {1.523688174,
     {0.09335426, 9.056e-05, -7e-08},
     {-3.326348457, 334.0465218, 3.08342e-06},
     {4.991059739, 0.01288077229, 7.98973e-06},
     {0.858200646, -0.00514920611, -1.107314e-05},
     {0.032288058, -0.00014539562, -3.9755e-07}},
};

enum { KM_MOON_SIN, KM_MOON_COS };

// One term of the Moon's series: coef x sin or cos of (the sum of mult[k] x argument k), times Tm
// when byTm is set. Arguments: l, F, D, Ms, Om, X, Lv.
struct kmMoonTerm {
  double coef;
  uint8_t func;
  uint8_t byTm;
  int8_t mult[7];
};

#include "game/state/kmMoonSeries.inc"

struct astroVec {
  double x, y, z;
};

int32_t astroDaysInMonth(int64_t year, int32_t month) {
  static const int32_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  return days[month - 1];
}

int64_t astroFloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b) != 0 && ((a < 0) != (b < 0))) q--;
  return q;
}

// Carries out-of-range fields into the next one (negative values borrow). The year is widened: a stored
// year near the ends of its range carries past them instead of folding back into 32 bits.
void astroNormalise(int64_t* year, int32_t* month, int32_t* day, int32_t* hour, int32_t* minute) {
  int64_t mi = *minute;
  int64_t h = *hour + astroFloorDiv(mi, 60);
  mi -= astroFloorDiv(mi, 60) * 60;
  int64_t d = *day + astroFloorDiv(h, 24);
  h -= astroFloorDiv(h, 24) * 24;
  int64_t mo = (int64_t)*month - 1;
  int64_t y = *year + astroFloorDiv(mo, 12);
  mo = mo - astroFloorDiv(mo, 12) * 12 + 1;
  // whole 400-year cycles (146097 days) first, so that any input ends in a few steps
  int64_t cycles = astroFloorDiv(d - 1, 146097);
  y += cycles * 400;
  d -= cycles * 146097;
  while (d > astroDaysInMonth(y, (int32_t)mo)) {
    d -= astroDaysInMonth(y, (int32_t)mo);
    if (++mo > 12) {
      mo = 1;
      y++;
    }
  }
  *year = y;
  *month = (int32_t)mo;
  *day = (int32_t)d;
  *hour = (int32_t)h;
  *minute = (int32_t)mi;
}

// Modified Julian Date of a (valid) calendar date. Worked in 64 bits: for a year far outside any
// calendar (a damaged save's birthday) 365.25 x year is beyond the 32-bit range, and its conversion
// would be undefined; within that range the result is the same.
int64_t astroDayNumber(int64_t year, int32_t month, int32_t day) {
  int64_t y = year;
  int32_t m = month;
  if (month <= 2) {
    y = year - 1;
    m = month + 12;
  }
  if ((double)year + (month - 1) / 12.0 + day / 365.25 >= 1582.78) {
    return (int64_t)(365.25 * (double)y) + y / 400 - y / 100 + (int32_t)(30.59 * (m - 2)) - 678912 + day;
  }
  int64_t n = (int64_t)(365.25 * (double)y) + (int32_t)(30.59 * (m - 2)) - 678914 + day;
  if (y < 0) n -= 1;
  return n;
}

// The instant in Universal Time as a Modified Julian Date (the clock is UT + 9 h).
double astroInstant(int64_t year, int32_t month, int32_t day, int32_t hour, int32_t minute) {
  return (double)astroDayNumber(year, month, day) + hour / 24.0 + minute / 1440.0 - 0.375;
}

// Heliocentric equatorial coordinates (equinox 1950.0) of a planet at time t.
astroVec astroHeliocentric(const astroElements& el, double t) {
  double e = el.e.at(t);
  double m = el.m.at(t);
  double w = el.w.at(t);
  double node = el.node.at(t);
  double inc = el.inc.at(t);

  double q = m / kTwoPiF;
  m = kTwoPiF * (q - std::trunc(q));
  double x = 0.0;
  double delta;
  // Kepler's equation converges in a few steps for the eccentricities of the planets; millions of
  // years away the polynomials give eccentricities of 1 or more, for which the steps need not
  // converge: a bound keeps such a date from looping for ever.
  int32_t steps = 0;
  do {
    double ecc = x + m;
    double xNew = e * std::sin(ecc);
    delta = xNew - x;
    x = xNew;
  } while (std::fabs(delta) > 1e-05 && ++steps < kKeplerSteps);
  double ecc = x + m;

  double sw = std::sin(w), cw = std::cos(w);
  double sn = std::sin(node), cn = std::cos(node);
  double si = std::sin(inc), ci = std::cos(inc);
  double px = cw * cn - sw * ci * sn;
  double qx = -sw * cn - cw * ci * sn;
  double py = (sw * ci * cn + cw * sn) * kCosEps - sw * si * kSinEps;
  double qy = (cw * ci * cn - sw * sn) * kCosEps - cw * si * kSinEps;
  double pz = sw * (si * kCosEps + ci * cn * kSinEps) + cw * sn * kSinEps;
  double qz = cw * (si * kCosEps + ci * cn * kSinEps) - sw * sn * kSinEps;

  double h1 = el.a * (std::cos(ecc) - e);
  double h2 = el.a * std::sqrt(1.0 - e * e) * std::sin(ecc);
  return {h1 * px + h2 * qx, h1 * py + h2 * qy, h1 * pz + h2 * qz};
}

// Ecliptic longitude in whole degrees from right ascension and declination (obliquity of 1950.0).
int32_t astroLongitude(double ra, double dec) {
  double lambda =
      std::atan2(std::sin(dec) * kSinEps + std::cos(dec) * std::sin(ra) * kCosEps, std::cos(dec) * std::cos(ra));
  // far from any calendar the series leave their range (a square root of a negative value): such a
  // position has no longitude, and 0 keeps the conversion below defined
  if (!std::isfinite(lambda)) return 0;
  if (lambda < 0) lambda += kTwoPiF;
  int32_t deg = (int32_t)(lambda * 180.0 / kPiF);
  // a longitude a hair below zero rounds to exactly 2 pi_f: it is 0 degrees, not 360
  if (deg >= 360) deg -= 360;
  return deg;
}

// Geocentric longitude of a body at equatorial position v (1950.0), precessed to the date.
int32_t astroPrecessedLongitude(const astroVec& v, double yearStart, double instant, int64_t year) {
  double ra = std::atan2(v.y, v.x);
  if (ra < 0) ra += kTwoPiF;
  double dec = std::atan2(v.z, v.x / std::cos(ra));

  double t = (double)year + (instant - yearStart) / 365.2422;
  double tau = (t - 1950.0) / 100.0;
  double zetaSec = 2304.948 * tau + 0.302 * tau * tau + 0.018 * tau * tau * tau;
  double zSec = zetaSec + 0.791 * tau * tau;
  double thetaSec = 2004.2555 * tau - 0.426 * tau * tau - 0.042 * tau * tau * tau;
  double zeta = zetaSec / kArcsecPerRadian;
  double z = zSec / kArcsecPerRadian;
  double theta = thetaSec / kArcsecPerRadian;

  double g1 = std::cos(dec) * std::sin(ra + zeta);
  double g2 = std::cos(theta) * std::cos(dec) * std::cos(ra + zeta) - std::sin(theta) * std::sin(dec);
  double g3 = std::sin(theta) * std::cos(dec) * std::cos(ra + zeta) + std::cos(theta) * std::sin(dec);
  double ra1 = std::atan2(g1, g2);
  if (ra1 < 0) ra1 += kTwoPiF;
  double dec1 = std::atan2(g3, g1 / std::sin(ra1));
  ra1 += z;
  return astroLongitude(ra1, dec1);
}

double astroSeries(const kmMoonTerm* terms, int count, const double* args, double tm) {
  double sum = 0.0;
  for (int i = 0; i < count; i++) {
    const kmMoonTerm& term = terms[i];
    double arg = 0.0;
    for (int k = 0; k < 7; k++) {
      if (term.mult[k] != 0) arg += term.mult[k] * args[k];
    }
    double v = term.coef * (term.func == KM_MOON_SIN ? std::sin(arg) : std::cos(arg));
    if (term.byTm) v *= tm;
    sum += v;
  }
  return sum;
}

double astroAsin(double x) { return std::atan2(x, std::sqrt(1.0 - x * x)); }

int32_t astroMoonLongitude(double instant) {
  double tm = (instant - 15019.5) / 36525.0;
  // fundamental arguments in radians, never reduced to one turn
  double args[7] = {
      (296.104608 + 477198.849108 * tm + 0.009192 * tm * tm) * kPiF / 180.0,  // l, mean anomaly
      (11.250889 + 483202.0252 * tm - 0.003211 * tm * tm) * kPiF / 180.0,     // F, argument of latitude
      (350.737486 + 445267.114217 * tm - 0.001436 * tm * tm) * kPiF / 180.0,  // D, elongation
      (358.475833 + 35999.04975 * tm - 0.00015 * tm * tm) * kPiF / 180.0,     // Ms, the Sun's anomaly
      (259.183275 - 1934.142008 * tm + 0.002078 * tm * tm) * kPiF / 180.0,    // Om, the node
      (98.998753 + 35999.372886 * tm) * kPiF / 180.0,                         // X
      (342.767053 + 58519.211911 * tm + 0.00031 * tm * tm) * kPiF / 180.0,    // Lv
  };
  double meanLongitude = (270.434164 + 481267.883142 * tm - 0.001133 * tm * tm) * kPiF / 180.0;

  double v = astroSeries(kmMoonSeriesV, (int)(sizeof kmMoonSeriesV / sizeof kmMoonSeriesV[0]), args, tm);
  double u =
      kmMoonSeriesUConst + astroSeries(kmMoonSeriesU, (int)(sizeof kmMoonSeriesU / sizeof kmMoonSeriesU[0]), args, tm);
  double w = astroSeries(kmMoonSeriesW, (int)(sizeof kmMoonSeriesW / sizeof kmMoonSeriesW[0]), args, tm);

  double ra = meanLongitude + astroAsin(w / std::sqrt(u - v * v));
  if (ra < 0) ra += kTwoPiF;
  double dec = astroAsin(v / std::sqrt(u));
  return astroLongitude(ra, dec);
}

static_assert(sizeof kmMoonSeriesV / sizeof kmMoonSeriesV[0] == 61, "the V series has 61 terms");
static_assert(sizeof kmMoonSeriesU / sizeof kmMoonSeriesU[0] == 39, "the U series has 39 terms and a constant");
static_assert(sizeof kmMoonSeriesW / sizeof kmMoonSeriesW[0] == 73, "the W series has 73 terms");

}  // namespace

void kmAstroPositions(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, kmAstroChart* chart) {
  int64_t y = year;
  astroNormalise(&y, &month, &day, &hour, &minute);
  double instant = astroInstant(y, month, day, hour, minute);
  double yearStart = astroInstant(y, 1, 1, 0, 0);

  double d = instant - 33281.92334;
  double t = d * (2.737909288e-05 + 1.26013285e-17 * d);

  astroVec earth = astroHeliocentric(astroOrbit[ASTRO_EARTH], t);
  astroVec sun = {-earth.x, -earth.y, -earth.z};
  chart->sun = astroPrecessedLongitude(sun, yearStart, instant, y);
  chart->moon = astroMoonLongitude(instant);

  int32_t* planetOut[3] = {&chart->mercury, &chart->venus, &chart->mars};
  const int planets[3] = {ASTRO_MERCURY, ASTRO_VENUS, ASTRO_MARS};
  for (int i = 0; i < 3; i++) {
    astroVec h = astroHeliocentric(astroOrbit[planets[i]], t);
    astroVec geo = {h.x + sun.x, h.y + sun.y, h.z + sun.z};
    *planetOut[i] = astroPrecessedLongitude(geo, yearStart, instant, y);
  }
}
