// HTTP dates: reading the date texts of Expires, Last-Modified and cookie "expires" attributes, writing
// the dates of request headers and saved cookies, and ordering times.
//
// A time is a signed 32-bit count of seconds since 1970-01-01 00:00:00 universal time. Two values are
// reserved: -1 for "no time given" and 0 for "expired, must not be reused". Dates after the end of the
// 32-bit range (2038-01-19 03:14:07) read as that last second; dates before 1970 read as 0.
#pragma once

constexpr int HTTP_TIME_NONE = -1;
constexpr int HTTP_TIME_EXPIRED = 0;

// The time of an RFC 1123 ("Sun, 06 Nov 1994 08:49:37 GMT"), RFC 850 ("Sunday, 06-Nov-94 08:49:37 GMT")
// or asctime ("Sun Nov  6 08:49:37 1994") date, which may be quoted; two-digit years fall in the
// current century. -1 for NULL or a text that is not such a date (a field out of range included), 0
// for a text that begins with '0'.
int http_parseDate(const char* text);

// "Sun, 06 Nov 1994 08:49:37 GMT" for the time; the empty text for 0 and -1. The text lives in a
// buffer of the calling thread that its next call overwrites.
const char* http_formatDate(int time);

// -1, 0 or 1, ordering 0 before -1 before every real time.
int http_compareTime(int a, int b);
