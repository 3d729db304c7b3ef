// The day's sky: geocentric ecliptic longitudes of the Sun, the Moon, Mercury, Venus and Mars for a
// date and clock time of Japan Standard Time, in whole degrees 0-359 (truncated).
//
// A low-precision ephemeris: mean elements of 1950.0 with Kepler's equation, precession to the date,
// and the Moon from three trigonometric series. The fortune readings cut these degrees into signs of
// 30 and Moon steps of 10, so the arithmetic is kept exactly as designed (double precision, with the
// single-precision values of pi and 2 pi where the design uses them).
#pragma once

#include <cstdint>

struct kmAstroChart {
  int32_t sun;
  int32_t moon;
  int32_t mercury;
  int32_t venus;
  int32_t mars;
};

// Out-of-range minutes, hours, days and months carry into the next field (negative ones borrow),
// so 24:00 is the next day's 00:00 and 29 February of a common year is 1 March.
void kmAstroPositions(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, kmAstroChart* chart);
