// The Date built-in.
#include "browser/script/jsDate.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "browser/host/os/TmTime.h"
#include "browser/script/jsConvert.h"
#include "browser/script/jsGlobal.h"
#include "browser/script/jsNumber.h"
#include "browser/script/jsString.h"

namespace {

constexpr int64_t kMsPerDay = 86400000;
// Years beyond this either way make a date invalid (the time values of the language end well before).
constexpr int64_t kYearLimit = 400000;
// Time values beyond this either way are no dates.
constexpr double kTimeLimit = 8.64e15;
// Zone offsets a text may give, in seconds either way.
constexpr int64_t kOffsetLimit = 7 * 86400;

// Used for writing and for reading: js_parseDate compares these three letters without regard to
// case, so the entries have to stay three letters long and in calendar order.
const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

bool Failed(js_Context* cx) { return cx->exception != JS_UNDEFINED; }

// Rounds toward minus infinity, where C++ division truncates toward zero. FloorDiv(-1, 12) is -1,
// leaving a remainder of 11, which is what lets negative months and times before 1970 borrow
// correctly.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int MonthLength(int64_t y, int64_t m) {
  switch (m) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12: return 31;
    case 2: return IsLeap(y) ? 29 : 28;
    // Besides the 30-day months this also answers for month numbers above 12, which js_dateTime
    // can ask for when a date has not been normalised.
    default: return 30;
  }
}

// Days from 1970-01-01 to the first of the month (m 1-12) in the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, int64_t m) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the very end of the counted year.
  y -= m <= 2 ? 1 : 0;
  const int64_t era = FloorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  const int64_t mp = (m + 9) % 12;
  // Days before month mp, with March as 0: mp 1 gives 155 / 5 = 31 and mp 2 gives 308 / 5 = 61,
  // matching March and then March plus April.
  const int64_t doy = (153 * mp + 2) / 5;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years have 146097 days, and 719468 is the distance from 0000-03-01 to 1970-01-01. For
  // January 1970, era is 4, yoe 369, doy 306 and doe 135080, so 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, with the day of the month included. For z = 0, doe is 135080, yoe
// 369, doy 306 and mp 10, which gives day 1, month 1 and, with the January correction, year 1970.
void CivilFromDays(int64_t z, int64_t* y, int64_t* m, int64_t* d) {
  z += 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  // The small divisions take the leap days out of doe before dividing by 365, so that the last day
  // of a four-year or 400-year cycle does not spill into the next year.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = yoe + era * 400 + (*m <= 2 ? 1 : 0);
}

// Clears the flag alone; the fields keep their values. SetFields raises the flag again, so a
// caller using both must invalidate last.
void Invalidate(js_Date* d) { d->valid = 0; }

// Carries every field into its range (negative fields borrow).
void Normalise(js_Date* d) {
  if (!d->valid) return;
  int64_t y = d->year;
  int64_t mo = static_cast<int64_t>(d->month) - 1;
  // Months carry into years first, because DaysFromCivil expects a month from 1 to 12. Month 14
  // becomes February of the next year, and month 0 becomes December of the previous one.
  y += FloorDiv(mo, 12);
  mo -= FloorDiv(mo, 12) * 12;
  if (y > kYearLimit || y < -kYearLimit) return Invalidate(d);
  // The day is just added to the count and may lie far outside the month: day 0 is the last day of
  // the month before.
  const int64_t days = DaysFromCivil(y, mo + 1) + (static_cast<int64_t>(d->day) - 1);
  // Time fields are summed in 64 bits, so out-of-range values carry by themselves: 25 hours
  // becomes 1 o'clock on the next day. The offset takes no part, as the fields stay in their own
  // zone.
  const int64_t t =
      (((days * 24 + d->hours) * 60 + d->minutes) * 60 + d->seconds) * 1000 + static_cast<int64_t>(d->milliseconds);
  const int64_t whole = FloorDiv(t, kMsPerDay);
  int64_t rest = t - whole * kMsPerDay;
  int64_t cy = 0, cm = 0, cd = 0;
  CivilFromDays(whole, &cy, &cm, &cd);
  // Checked a second time because a large day or hour count can push the year past the limit even
  // when the year field was within it.
  if (cy > kYearLimit || cy < -kYearLimit) return Invalidate(d);
  d->year = static_cast<int32_t>(cy);
  d->month = static_cast<int32_t>(cm);
  d->day = static_cast<int32_t>(cd);
  d->milliseconds = static_cast<int32_t>(rest % 1000);
  rest /= 1000;
  d->seconds = static_cast<int32_t>(rest % 60);
  rest /= 60;
  d->minutes = static_cast<int32_t>(rest % 60);
  d->hours = static_cast<int32_t>(rest / 60);
}

// Keeps the moment and changes the zone its fields are written in. The difference goes into the
// seconds, whole days move to the day field, and Normalise spreads the rest: midnight at offset 0
// moved to offset 3600 becomes 01:00.
void ToZone(js_Date* d, int32_t z) {
  const int64_t s = static_cast<int64_t>(d->seconds) + z - d->offset;
  const int64_t carry = FloorDiv(s, 86400);
  const int64_t day = static_cast<int64_t>(d->day) + carry;
  d->seconds = static_cast<int32_t>(s - carry * 86400);
  d->offset = z;
  // The day field has 32 bits, so a sum that does not fit makes the date invalid instead of
  // wrapping.
  if (day > INT32_MAX || day < INT32_MIN) return Invalidate(d);
  d->day = static_cast<int32_t>(day);
  Normalise(d);
}
void ToLocal(js_Date* d) { ToZone(d, JS_LOCAL_OFFSET); }
void ToUtc(js_Date* d) { ToZone(d, 0); }

// Stores fields as given, in any range, and marks the date valid. The values are narrowed to 32
// bits unchecked, and Normalise is left to the caller.
void SetFields(js_Date* d, int64_t y, int64_t m, int64_t day, int64_t h, int64_t min, int64_t s, int64_t ms,
               int32_t offset) {
  d->valid = 1;
  d->year = static_cast<int32_t>(y);
  d->month = static_cast<int32_t>(m);
  d->day = static_cast<int32_t>(day);
  d->hours = static_cast<int32_t>(h);
  d->minutes = static_cast<int32_t>(min);
  d->seconds = static_cast<int32_t>(s);
  d->milliseconds = static_cast<int32_t>(ms);
  d->offset = offset;
}

// The date at a time value (UTC fields); NaN, the infinities and values beyond the limit give an
// invalid date.
void FromTime(js_Date* d, double t) {
  // The finite test is needed on its own, because NaN compared with the limit is false and would
  // slip through.
  if (!std::isfinite(t) || std::fabs(t) > kTimeLimit) return Invalidate(d);
  const auto u = static_cast<int64_t>(std::trunc(t));
  const int64_t days = FloorDiv(u, kMsPerDay);
  int64_t y = 0, m = 0, day = 0;
  CivilFromDays(days, &y, &m, &day);
  // The whole remainder of the day goes into the milliseconds and Normalise splits it up. For t =
  // -1, days is -1 and the remainder 86399999, giving 1969-12-31 23:59:59.999.
  SetFields(d, y, m, day, 0, 0, 0, u - days * kMsPerDay, 0);
  Normalise(d);
}

void FromClock(js_Date* d) {
  tm_Timeval tv{0, 0};
  if (tm_gettimeofday(&tv, nullptr) != 0) tv = tm_Timeval{0, 0};
  // The days since 1970 go into the day field of January 1970, plus 1 because days of the month
  // start at 1. If the clock cannot be read, the zeros set above give the start of 1970.
  SetFields(d, 1970, 1, tv.tv_sec / 86400 + 1, 0, 0, tv.tv_sec % 86400, tv.tv_usec / 1000, 0);
  Normalise(d);
}

// The new date is invalid until a caller fills it. It is not rooted here, so a caller that
// allocates or runs script afterwards must push it on a guard first.
js_Date* NewDate(js_Context* cx) {
  auto* d = static_cast<js_Date*>(js_allocCell(cx, JS_CLASS_DATE));
  if (!d) return nullptr;
  js_initObject(&d->header, JS_ATOM_Date, js_standardPrototype(JS_ATOM_Date));
  d->valid = 0;
  d->year = d->month = d->day = d->hours = d->minutes = d->seconds = -1;
  d->milliseconds = 0;
  d->offset = 0;
  return d;
}

js_Value NumberResult(js_Context* cx, double t) { return js_newNumber(cx, t); }

js_Value TimeResult(js_Context* cx, const js_Date* d) { return NumberResult(cx, js_dateTime(d)); }

// Gives NULL with a TypeError pending when the receiver is no Date, so each method starts with
// this call and returns at once on NULL.
js_Date* ThisDate(js_Context* cx, const js_CallRecord* call) {
  js_Date* d = js_dateOf(call->thisv);
  if (!d) js_throwTypeError(cx, JS_UNDEFINED);
  return d;
}

// ---- Text ----

void Append(std::vector<uint16_t>* out, const char* text) {
  for (; *text; ++text) out->push_back(static_cast<uint8_t>(*text));
}

void AppendYear(std::vector<uint16_t>* out, int32_t year) {
  char b[16];
  // The minus sign is written apart from the digits so that padding does not count it: -5 gives
  // "-0005". The year is widened before negation because the smallest 32-bit value has no positive
  // counterpart.
  std::snprintf(b, sizeof b, year < 0 ? "-%04lld" : "%04lld", static_cast<long long>(year < 0 ? -int64_t(year) : year));
  Append(out, b);
}

int Weekday(const js_Date* d) {
  const int64_t days = DaysFromCivil(d->year, d->month) + d->day - 1;
  // 1970-01-01 was a Thursday, index 4, hence the 4. The floor keeps earlier days in 0 to 6: for
  // days = -1 the result is 3, Wednesday.
  return static_cast<int>(days + 4 - FloorDiv(days + 4, 7) * 7);
}

void DateText(std::vector<uint16_t>* out, const js_Date* d) {
  char b[24];
  std::snprintf(b, sizeof b, "%s %s %02d ", kDayNames[Weekday(d)], kMonthNames[(d->month - 1) % 12], d->day);
  Append(out, b);
  AppendYear(out, d->year);
}

void TimeText(std::vector<uint16_t>* out, const js_Date* d) {
  char b[48];
  std::snprintf(b, sizeof b, "%02d:%02d:%02d GMT", d->hours, d->minutes, d->seconds);
  Append(out, b);
  if (d->offset != 0) {
    const int32_t a = d->offset < 0 ? -d->offset : d->offset;
    // Hours and minutes come from the absolute value, with the sign written separately: 19800
    // gives "+0530".
    std::snprintf(b, sizeof b, "%c%02d%02d", d->offset < 0 ? '-' : '+', a / 3600, a / 60 % 60);
    Append(out, b);
  }
  if (d->offset == JS_LOCAL_OFFSET) Append(out, " (JST)");
}

void LocaleDateText(std::vector<uint16_t>* out, const js_Date* d) {
  AppendYear(out, d->year);
  char b[16];
  std::snprintf(b, sizeof b, "/%02d/%02d", d->month, d->day);
  Append(out, b);
}

void LocaleTimeText(std::vector<uint16_t>* out, const js_Date* d) {
  char b[24];
  std::snprintf(b, sizeof b, "%02d:%02d:%02d", d->hours, d->minutes, d->seconds);
  Append(out, b);
}

enum TextForm { TEXT_FULL, TEXT_DATE, TEXT_TIME, TEXT_LOCALE, TEXT_LOCALE_DATE, TEXT_LOCALE_TIME };

// Writes the fields as they stand, so the caller must already have moved the date to the wanted
// zone, which also normalises it. The month and weekday lookups rely on that.
js_Value Text(js_Context* cx, const js_Date* d, TextForm form) {
  std::vector<uint16_t> out;
  if (!d->valid) {
    Append(&out, "Invalid Date");
  } else {
    switch (form) {
      case TEXT_FULL:
        DateText(&out, d);
        out.push_back(' ');
        TimeText(&out, d);
        break;
      case TEXT_DATE: DateText(&out, d); break;
      case TEXT_TIME: TimeText(&out, d); break;
      case TEXT_LOCALE:
        LocaleDateText(&out, d);
        out.push_back(' ');
        LocaleTimeText(&out, d);
        break;
      case TEXT_LOCALE_DATE: LocaleDateText(&out, d); break;
      case TEXT_LOCALE_TIME: LocaleTimeText(&out, d); break;
    }
  }
  js_Value v = js_newStringFromChars(cx, out.data(), static_cast<int>(out.size()));
  if (!js_isString(v)) {
    // An exception already pending is kept; the out-of-memory marker is set just when the failure
    // left none.
    if (!Failed(cx)) cx->exception = js_predefinedAtom(JS_ATOM_OutOfMemory);
    return JS_UNDEFINED;
  }
  return v;
}

// ---- Natives ----

// Reads the component arguments (year, month, ...) into a date: offset and default year and month
// as given. Components must be immediate integers, else the date is invalid.
void FromComponents(js_Context* cx, js_Date* d, const js_CallRecord* call, int32_t offset, int64_t year,
                    int64_t month) {
  int64_t f[7] = {year, month, 1, 0, 0, 0, 0};
  bool ok = true;
  for (int i = 0; i < 7 && i < call->argc; ++i) {
    js_Value n = js_toNumber(cx, call->argv[i]);
    if (Failed(cx)) return;
    // Anything but an immediate integer, NaN included, spoils the date, but the loop goes on so
    // that the remaining arguments are still converted and their script code still runs.
    if (!js_isInt(n)) {
      ok = false;
      continue;
    }
    f[i] = js_intValue(n);
  }
  // Script months start at 0 and the field's at 1, hence the + 1. SetFields marks the date valid,
  // so the invalid case has to be applied after it.
  SetFields(d, f[0], f[1] + 1, f[2], f[3], f[4], f[5], f[6], offset);
  if (!ok) return Invalidate(d);
  Normalise(d);
}

js_Value DateConstructor(js_Context* cx, const js_CallRecord* call) {
  js_RootGuard guard(cx);
  js_Date* d = NewDate(cx);
  if (!d) return JS_UNDEFINED;
  const js_Value dv = js_objectValue(&d->header);
  guard.push(dv);
  // Called without "new", Date ignores its arguments and returns the current local time as text.
  if (!call->construct) {
    FromClock(d);
    ToLocal(d);
    return Text(cx, d, TEXT_FULL);
  }
  if (call->argc == 0) {
    FromClock(d);
  } else if (call->argc == 1) {
    // With no hint a Date argument yields its text and goes through the parser, while other
    // objects usually yield a number that is taken as a time value.
    js_Value v = js_toPrimitive(cx, call->args[0], JS_HINT_NONE);
    if (Failed(cx)) return JS_UNDEFINED;
    if (js_isString(v)) {
      const js_String* s = js_stringOf(v);
      js_parseDate(d, js_stringChars(s), s->length);
    } else {
      js_Value n = js_toNumber(cx, v);
      if (Failed(cx)) return JS_UNDEFINED;
      FromTime(d, js_valueToDouble(n));
    }
  } else {
    // This branch has at least two arguments, so the year and month defaults of 0 are overwritten
    // whenever the conversions give integers.
    FromComponents(cx, d, call, JS_LOCAL_OFFSET, 0, 0);
    if (Failed(cx)) return JS_UNDEFINED;
  }
  return dv;
}

js_Value DateParse(js_Context* cx, const js_CallRecord* call) {
  // Takes charge of the string that js_toStringCell leaves pushed; s has to stay rooted while its
  // characters are parsed.
  js_RootGuard guard(cx);
  js_String* s = js_toStringCell(cx, call->args[0]);
  if (!s) return JS_UNDEFINED;
  js_Date d{};
  js_parseDate(&d, js_stringChars(s), s->length);
  return NumberResult(cx, js_dateTime(&d));
}

js_Value DateUtc(js_Context* cx, const js_CallRecord* call) {
  js_Date d{};
  // Same reader as the constructor's, but the fields count as UTC and a missing year or month
  // means January 1970.
  FromComponents(cx, &d, call, 0, 1970, 0);
  if (Failed(cx)) return JS_UNDEFINED;
  return TimeResult(cx, &d);
}

js_Value DateValueOf(js_Context* cx, const js_CallRecord* call) {
  js_Date* d = ThisDate(cx, call);
  return d ? TimeResult(cx, d) : JS_UNDEFINED;
}

enum Field { F_YEAR, F_MONTH, F_DAY, F_WEEKDAY, F_HOURS, F_MINUTES, F_SECONDS, F_MS, F_YEAR1900 };

// One body for the getters, with the field and zone fixed at compile time. Reading rewrites the
// stored fields into the requested zone, which leaves the moment unchanged, so a getter does
// modify the cell.
template <Field kField, bool kUtc>
js_Value DateGet(js_Context* cx, const js_CallRecord* call) {
  js_Date* d = ThisDate(cx, call);
  if (!d) return JS_UNDEFINED;
  if (!d->valid) return JS_NAN;
  kUtc ? ToUtc(d) : ToLocal(d);
  // Tested again because moving to another zone can carry the date over the year limit.
  if (!d->valid) return JS_NAN;
  int64_t v = 0;
  switch (kField) {
    case F_YEAR: v = d->year; break;
    case F_MONTH: v = d->month - 1; break;
    case F_DAY: v = d->day; break;
    case F_WEEKDAY: v = Weekday(d); break;
    case F_HOURS: v = d->hours; break;
    case F_MINUTES: v = d->minutes; break;
    case F_SECONDS: v = d->seconds; break;
    case F_MS: v = d->milliseconds; break;
    case F_YEAR1900: v = static_cast<int64_t>(d->year) - 1900; break;
  }
  return js_newNumberFromInt(cx, static_cast<int32_t>(v));
}

js_Value DateTimezoneOffset(js_Context* cx, const js_CallRecord* call) {
  js_Date* d = ThisDate(cx, call);
  if (!d) return JS_UNDEFINED;
  // The minutes to add to local time to reach UTC, hence the minus sign. The offset is a constant,
  // so the answer does not depend on the date.
  return d->valid ? js_makeInt(-JS_LOCAL_OFFSET / 60) : JS_NAN;
}

js_Value DateSetTime(js_Context* cx, const js_CallRecord* call) {
  js_Date* d = ThisDate(cx, call);
  if (!d) return JS_UNDEFINED;
  if (call->argc < 1 || call->args[0] == JS_UNDEFINED) return TimeResult(cx, d);
  js_Value n = js_toInteger(cx, call->args[0]);
  if (Failed(cx)) return JS_UNDEFINED;
  const double t = js_valueToDouble(n);
  if (std::isinf(t)) {
    Invalidate(d);
    // An infinite argument is returned as it is, while a finite one beyond the time limit ends in
    // NaN below.
    return n;
  }
  FromTime(d, t);
  return d->valid ? n : JS_NAN;
}

// Stores a milliseconds argument: -0 and integers as they are; other doubles carry whole days into
// the day field; NaN and the infinities make the date invalid.
void StoreMilliseconds(js_Context* cx, js_Date* d, js_Value v) {
  js_Value n = js_toNumber(cx, v);
  if (Failed(cx)) return;
  if (n == JS_NEGZERO) {
    d->milliseconds = 0;
  } else if (js_isInt(n)) {
    d->milliseconds = js_intValue(n);
  } else if (js_isBoxedNumber(n) && std::fabs(js_numberToDouble(n)) <= kTimeLimit) {
    const double t = std::trunc(js_numberToDouble(n));
    // The floor makes the remaining milliseconds non-negative: for -90000000 it gives -2 days and
    // leaves 82800000 ms. Without this split a large value would not fit the 32-bit field.
    const double days = std::floor(t / static_cast<double>(kMsPerDay));
    const double day = d->day + days;
    if (std::fabs(day) > 2147483647.0) return Invalidate(d);
    d->day = static_cast<int32_t>(day);
    d->milliseconds = static_cast<int32_t>(t - days * static_cast<double>(kMsPerDay));
  } else {
    Invalidate(d);
  }
}

// The time setters: first is the first field the method sets (hours 0, minutes 1, seconds 2,
// milliseconds 3); the arguments fill it and the fields after it.
template <int kFirst, bool kUtc>
js_Value DateSetClock(js_Context* cx, const js_CallRecord* call) {
  js_Date* d = ThisDate(cx, call);
  if (!d) return JS_UNDEFINED;
  // The zone is changed before storing, because the new hour or minute must replace a field of the
  // same zone the method speaks of.
  kUtc ? ToUtc(d) : ToLocal(d);
  int32_t* fields[3] = {&d->hours, &d->minutes, &d->seconds};
  for (int i = 0; i < call->argc && kFirst + i <= 3; ++i) {
    const js_Value a = call->argv[i];
    // An undefined argument leaves its field as it was, but still uses up its position.
    if (a == JS_UNDEFINED) continue;
    if (kFirst + i == 3) {
      StoreMilliseconds(cx, d, a);
    } else {
      const int32_t v = js_toInt32(cx, a);
      *fields[kFirst + i] = v;
    }
    if (Failed(cx)) return JS_UNDEFINED;
  }
  // Values outside their range carry from here: setting the minutes to 90 gives minute 30 of the
  // next hour. An invalid date remains invalid and the result is NaN.
  Normalise(d);
  return TimeResult(cx, d);
}

// The calendar setters: year 0, month 1, day 2.
template <int kFirst, bool kUtc>
js_Value DateSetCalendar(js_Context* cx, const js_CallRecord* call) {
  js_Date* d = ThisDate(cx, call);
  if (!d) return JS_UNDEFINED;
  kUtc ? ToUtc(d) : ToLocal(d);
  for (int i = 0; i < call->argc && kFirst + i <= 2; ++i) {
    const int32_t v = js_toInt32(cx, call->argv[i]);
    if (Failed(cx)) return JS_UNDEFINED;
    switch (kFirst + i) {
      case 0: d->year = v; break;
      // Script months start at 0 and the field's at 1. The largest integer is kept as it is,
      // because adding 1 would overflow.
      case 1: d->month = v == INT32_MAX ? v : v + 1; break;
      default: d->day = v; break;
    }
  }
  // Runs once after the last argument, so that year, month and day are judged together. Setting
  // the month to 1 on 31 January 2023 makes 31 February, which becomes 3 March.
  Normalise(d);
  return TimeResult(cx, d);
}

js_Value DateSetYear(js_Context* cx, const js_CallRecord* call) {
  js_Date* d = ThisDate(cx, call);
  if (!d) return JS_UNDEFINED;
  ToLocal(d);
  if (call->argc >= 1) {
    int32_t y = js_toInt32(cx, call->args[0]);
    if (Failed(cx)) return JS_UNDEFINED;
    // The unsigned comparison tests 0 to 99 in one step, since negative years turn into huge
    // numbers: 99 becomes 1999 and -1 stays -1.
    if (static_cast<uint32_t>(y) <= 99) y += 1900;
    d->year = y;
  }
  Normalise(d);
  return TimeResult(cx, d);
}

template <TextForm kForm, bool kUtc>
js_Value DateText(js_Context* cx, const js_CallRecord* call) {
  js_Date* d = ThisDate(cx, call);
  if (!d) return JS_UNDEFINED;
  // The locale time form answers an invalid date with NaN, while the other forms go on to Text and
  // give "Invalid Date".
  if (kForm == TEXT_LOCALE_TIME && !d->valid) return JS_NAN;
  kUtc ? ToUtc(d) : ToLocal(d);
  return Text(cx, d, kForm);
}

// Some names share one function: getTime is valueOf, and toGMTString is toUTCString. In the
// templates, false selects local time and true UTC.
const js_MethodSpec kDateMethods[] = {
    {"toString", DateText<TEXT_FULL, false>, 0},
    {"toDateString", DateText<TEXT_DATE, false>, 0},
    {"toTimeString", DateText<TEXT_TIME, false>, 0},
    {"toLocaleString", DateText<TEXT_LOCALE, false>, 0},
    {"toLocaleDateString", DateText<TEXT_LOCALE_DATE, false>, 0},
    {"toLocaleTimeString", DateText<TEXT_LOCALE_TIME, false>, 0},
    {"valueOf", DateValueOf, 0},
    {"getTime", DateValueOf, 0},
    {"getFullYear", DateGet<F_YEAR, false>, 0},
    {"getUTCFullYear", DateGet<F_YEAR, true>, 0},
    {"getMonth", DateGet<F_MONTH, false>, 0},
    {"getUTCMonth", DateGet<F_MONTH, true>, 0},
    {"getDate", DateGet<F_DAY, false>, 0},
    {"getUTCDate", DateGet<F_DAY, true>, 0},
    {"getDay", DateGet<F_WEEKDAY, false>, 0},
    {"getUTCDay", DateGet<F_WEEKDAY, true>, 0},
    {"getHours", DateGet<F_HOURS, false>, 0},
    {"getUTCHours", DateGet<F_HOURS, true>, 0},
    {"getMinutes", DateGet<F_MINUTES, false>, 0},
    {"getUTCMinutes", DateGet<F_MINUTES, true>, 0},
    {"getSeconds", DateGet<F_SECONDS, false>, 0},
    {"getUTCSeconds", DateGet<F_SECONDS, true>, 0},
    {"getMilliseconds", DateGet<F_MS, false>, 0},
    {"getUTCMilliseconds", DateGet<F_MS, true>, 0},
    {"getTimezoneOffset", DateTimezoneOffset, 0},
    {"setTime", DateSetTime, 1},
    {"setMilliseconds", DateSetClock<3, false>, 1},
    {"setUTCMilliseconds", DateSetClock<3, true>, 1},
    {"setSeconds", DateSetClock<2, false>, 2},
    {"setUTCSeconds", DateSetClock<2, true>, 2},
    {"setMinutes", DateSetClock<1, false>, 3},
    {"setUTCMinutes", DateSetClock<1, true>, 3},
    {"setHours", DateSetClock<0, false>, 4},
    {"setUTCHours", DateSetClock<0, true>, 4},
    {"setDate", DateSetCalendar<2, false>, 1},
    {"setUTCDate", DateSetCalendar<2, true>, 1},
    {"setMonth", DateSetCalendar<1, false>, 2},
    {"setUTCMonth", DateSetCalendar<1, true>, 2},
    {"setFullYear", DateSetCalendar<0, false>, 3},
    {"setUTCFullYear", DateSetCalendar<0, true>, 3},
    {"getYear", DateGet<F_YEAR1900, false>, 0},
    {"setYear", DateSetYear, 1},
    {"toGMTString", DateText<TEXT_FULL, true>, 0},
    {"toUTCString", DateText<TEXT_FULL, true>, 0},
};

const js_MethodSpec kDateStatics[] = {
    {"parse", DateParse, 1},
    {"UTC", DateUtc, 7},
};

}  // namespace

// The address of this object identifies dates: js_dateOf compares against it, so there must be
// just one. js_toPrimitive goes by the class id instead.
const js_Class js_dateClass = {"date",  JS_CLASS_DATE, js_objectMark, js_objectFinalize,
                               nullptr, nullptr,       nullptr,       nullptr};

void js_initDatePools() { js_registerClassPool(&js_dateClass, sizeof(js_Date), 16, 16); }

js_Date* js_dateOf(js_Value v) {
  if (!js_isObject(v) || js_classOf(js_objectOf(v)) != &js_dateClass) return nullptr;
  // The cast back is right only while header is the first member of js_Date, because date values
  // are made from the address of that header.
  return reinterpret_cast<js_Date*>(js_objectOf(v));
}

double js_dateTime(const js_Date* d) {
  if (!d->valid) return NAN;
  // days before the year, with divisions truncating toward zero as the fields' own formula has them
  const int64_t y = static_cast<int64_t>(d->year) - 1;
  // 719162 is the number of days from 0001-01-01 to 1970-01-01: for 1970, y is 1969 and 718685 +
  // 492 + 4 - 19 - 719162 = 0. For negative y one more day is taken off because year 0 is a leap
  // year.
  int64_t days = y * 365 + y / 4 + y / 400 - y / 100 - (y < 0 ? 1 : 0) - 719162;
  // Parsed dates may arrive here without being normalised, so the month can be huge; the bound of
  // 31 keeps the loop short.
  for (int64_t m = 1; m < d->month && m <= 31; ++m) days += MonthLength(d->year, m);
  days += static_cast<int64_t>(d->day) - 1;
  // The offset is subtracted to turn the fields' zone into UTC: 01:00 on 1970-01-01 at offset 3600
  // gives 0.
  const double t = static_cast<double>(days) * static_cast<double>(kMsPerDay) +
                   static_cast<double>(((static_cast<int64_t>(d->hours) * 60 + d->minutes) * 60 + d->seconds -
                                        static_cast<int64_t>(d->offset)) *
                                       1000) +
                   d->milliseconds;
  return t;
}

// One pass over the text, giving numbers a meaning by their size and by which fields are still -1;
// separators play no part. "1/2/1999" sets month 1, day 2 and then year 1999. The fields are
// stored without normalising, which the later zone change in a getter or setter makes up for.
void js_parseDate(js_Date* d, const uint16_t* units, int32_t count) {
  int64_t f[6] = {-1, -1, -1, -1, -1, -1};  // year, month, day, hours, minutes, seconds
  int64_t monthNumber = -1;                 // the number a month was taken from
  int32_t candidate = JS_LOCAL_OFFSET;
  bool utc = false;
  bool valid = true;
  int sign = 0;
  int32_t i = 0;
  auto at = [&](int32_t k, const char* word) {
    const int n = static_cast<int>(std::strlen(word));
    return k + n <= count && js_equalCharsAsciiNoCase(units + k, word, n);
  };
  while (i < count) {
    const uint16_t c = units[i];
    if (js_decimalDigit(c) >= 0) {
      int64_t n = 0;
      while (i < count && js_decimalDigit(units[i]) >= 0) {
        n = n * 10 + js_decimalDigit(units[i++]);
        // Clamped at every digit, so a long run of digits neither overflows here nor exceeds the
        // 32-bit fields later.
        if (n > INT32_MAX) n = INT32_MAX;
      }
      if (sign) {
        // Digits after "GMT+" or "GMT-" are read as hours and minutes: 0530 arrives as 530, and (5
        // * 60 + 30) * 60 gives 19800 seconds.
        const int64_t offset = sign * ((n / 100) * 60 + n % 100) * 60;
        // offsets of more than a few days mean nothing; they are cut so that no field overflows
        candidate = static_cast<int32_t>(offset > kOffsetLimit    ? kOffsetLimit
                                         : offset < -kOffsetLimit ? -kOffsetLimit
                                                                  : offset);
        sign = 0;
      } else if (n > 99) {
        f[0] = n;
      } else if (f[0] < 0 && n > 31) {
        // A number from 32 to 99 can be no day, so while no year is known it counts from 1900: 70
        // means 1970.
        f[0] = n + 1900;
      } else if (f[1] < 0 && n > 0) {
        f[1] = n;
        monthNumber = n;
      } else if (f[2] < 0 && n > 0) {
        f[2] = n;
      } else {
        // What fits no date field fills hours, minutes and seconds in turn. A 0 goes straight
        // here, as it can be neither month nor day. Once the three are set, further numbers are
        // dropped.
        for (int k = 3; k < 6; ++k) {
          if (f[k] < 0) {
            f[k] = n;
            break;
          }
        }
      }
      continue;
    }
    if (at(i, "am")) {
      if (f[3] > 12) valid = false;
      // 12 am is midnight. The marker acts on the hour read so far, so it has no effect when it
      // stands before the time.
      if (f[3] == 12) f[3] = 0;
      i += 2;
    } else if (at(i, "pm")) {
      if (f[3] > 12) valid = false;
      // 12 pm stays 12 and 3 pm becomes 15. The lower bound leaves an hour that was not given at
      // -1.
      if (f[3] >= 0 && f[3] < 12) f[3] += 12;
      i += 2;
    } else if (at(i, "gmt") && i + 3 < count && (units[i + 3] == '+' || units[i + 3] == '-')) {
      // Remembers the sign for the next number, which is then an offset and no date field. This
      // branch must come before the plain "gmt" one, which would otherwise match first and lose
      // the offset.
      sign = units[i + 3] == '+' ? 1 : -1;
      i += 4;
    } else if (at(i, "gmt")) {
      utc = true;
      i += 3;
    } else if (at(i, "jst")) {
      candidate = JS_LOCAL_OFFSET;
      i += 3;
    } else {
      int month = -1;
      for (int m = 0; m < 12; ++m) {
        if (at(i, kMonthNames[m])) month = m;
      }
      if (month >= 0) {
        // A month name shows that an earlier number was the day after all: in "2 Jan 1999" the 2
        // is first stored as month, then moved to the day, and the month becomes 1.
        if (monthNumber >= 0 && f[2] < 0) f[2] = monthNumber;
        f[1] = month + 1;
        i += 3;
      } else {
        // Separators, weekday names and the tail of a long month name are passed over one
        // character at a time, so unknown text is not an error.
        ++i;
      }
    }
  }
  // Used for fields the text did not give: "May 2001" becomes midnight on 1 May.
  const int64_t defaults[6] = {0, 1, 1, 0, 0, 0};
  for (int k = 0; k < 6; ++k) {
    if (f[k] < 0) f[k] = defaults[k];
  }
  // A plain "GMT" in the text wins over an offset or "JST". The invalid mark must follow this
  // call, since SetFields sets the date valid.
  SetFields(d, f[0], f[1], f[2], f[3], f[4], f[5], 0, utc ? 0 : candidate);
  if (!valid) Invalidate(d);
}

int js_initDateClass(js_Context* cx, js_Object* global) {
  js_RootGuard guard(cx);
  js_Date* proto = NewDate(cx);
  if (!proto) return 0;
  // The prototype is itself a date, left invalid. NewDate linked it to the standard Date
  // prototype, so it is relinked here to Object's to continue the chain upward.
  proto->header.proto = js_objectValue(js_standardPrototype(JS_ATOM_Object));
  guard.push(js_objectValue(&proto->header));
  js_NativeFunction* ctor = js_initStandardClass(cx, global, JS_ATOM_Date, &proto->header, DateConstructor, 7,
                                                 kDateMethods, static_cast<int>(std::size(kDateMethods)));
  if (!ctor) return 0;
  js_defineMethods(cx, &ctor->header, kDateStatics, static_cast<int>(std::size(kDateStatics)));
  // The return value of js_defineMethods is not used, so a failure there shows up just as a
  // pending exception.
  return !Failed(cx);
}
