// The Date built-in: the constructor, Date.parse, Date.UTC and the methods of Date.prototype.
//
// A date holds broken-down calendar fields with the zone offset they are expressed in, and converts
// them in place whenever a method wants them in the other zone. Local time is fixed at UTC+9 hours,
// named "JST", without daylight saving; the current time comes from the browser's clock.
#pragma once

#include <cstdint>

#include "browser/script/jsHost.h"

constexpr int32_t JS_LOCAL_OFFSET = 32400;  // seconds east of UTC

// A date (class "date", kind 2). Fields not given while parsing are -1.
struct js_Date {
  js_Object header;
  uint8_t valid;
  uint8_t spare[3];
  int32_t year;   // astronomical: year 0 exists
  int32_t month;  // 1-12 when normalised
  int32_t day;
  int32_t hours;
  int32_t minutes;
  int32_t seconds;
  int32_t milliseconds;
  int32_t offset;  // seconds east of UTC the fields are in; "JST" when it is the local offset
};

extern const js_Class js_dateClass;

void js_initDatePools();
// The Date constructor on the global object and Date.prototype; 0 when out of memory.
int js_initDateClass(js_Context* cx, js_Object* global);

// The date of a value, or NULL.
js_Date* js_dateOf(js_Value v);
// The time value of a date's fields as they are (milliseconds since 1970 UTC); NaN when invalid.
double js_dateTime(const js_Date* d);
// Parses date text into the date's fields (not normalised).
void js_parseDate(js_Date* d, const uint16_t* units, int32_t count);
