// The Date built-in on a fixed clock: local time is JST, texts, parse rules, setters and
// normalisation.
#include <string>

#include "ScriptRun.h"
#include "platform/PlatformClock.h"

namespace quj_test {
namespace {

using Case = ScriptCase;

// GoogleTest builds a new fixture for each test and calls SetUp before its body, so every table
// starts from the same set clock. Rows that give no date, such as new Date(), take their result
// from it.
class DateTest : public ScriptProgramTest {
 protected:
  void SetUp() override {
    // the console clock reads universal time: 2005-01-01 18:04:05 is 03:04:05 on the 2nd in Japan
    ScriptProgramTest::SetUp();
    // The last field is microseconds: 250000 gives the 250 ms at the end of 1104602645250, the
    // value expected for new Date().getTime(). Changing this time means recomputing that row and
    // the Date() text.
    PlatformClockUseVirtualTime(ScePspDateTime{2005, 1, 1, 18, 4, 5, 250000});
  }
};

// Constructor years are taken literally here: 99 stays the year 99, so getYear gives 99 - 1900 =
// -1801. setYear and the parser differ, as they map 95 and 99 into the 1900s.
TEST_F(DateTest, ClockAndTexts) {
  // Each row pairs a script with the text of its result. getTimezoneOffset is universal minus
  // local time in minutes, hence -540 for nine hours ahead. A Date passed to the constructor loses
  // its milliseconds, so 5005 becomes 5000. A fractional month gives NaN, and so does one
  // millisecond past 8.64e15. getTime throws on a plain object, but on Date.prototype it returns
  // NaN.
  const Case cases[] = {
      {"Date()", "Sun Jan 02 2005 03:04:05 GMT+0900 (JST)"},
      {"typeof Date(1, 2)", "string"},
      {"new Date().getTime()", "1104602645250"},
      {"var d = new Date(2005, 0, 2, 3, 4, 5); d.toString()", "Sun Jan 02 2005 03:04:05 GMT+0900 (JST)"},
      {"new Date(2005, 0, 2, 3, 4, 5).toUTCString()", "Sat Jan 01 2005 18:04:05 GMT"},
      {"new Date(2005, 0, 2, 3, 4, 5).toGMTString()", "Sat Jan 01 2005 18:04:05 GMT"},
      {"new Date(2005, 0, 2, 3, 4, 5).toLocaleString()", "2005/01/02 03:04:05"},
      {"new Date(2005, 0, 2, 3, 4, 5).toLocaleDateString() + '|' + new Date(2005, 0, 2, 3, 4, 5).toLocaleTimeString()",
       "2005/01/02|03:04:05"},
      {"new Date(2005, 0, 2, 3, 4, 5).toDateString() + '|' + new Date(2005, 0, 2, 3, 4, 5).toTimeString()",
       "Sun Jan 02 2005|03:04:05 GMT+0900 (JST)"},
      {"new Date(2005, 0, 2, 3, 4, 5).getUTCHours()", "18"},
      {"new Date(0).getHours() + ',' + new Date(0).getUTCHours() + ',' + new Date(0).getTimezoneOffset()", "9,0,-540"},
      {"new Date(0).toString()", "Thu Jan 01 1970 09:00:00 GMT+0900 (JST)"},
      {"new Date(-1).toUTCString()", "Wed Dec 31 1969 23:59:59 GMT"},
      {"new Date(2005, 0.5).toString() + ',' + new Date(2005, 0.5).getTime()", "Invalid Date,NaN"},
      {"var d = new Date(0 / 0); d.getFullYear() + ',' + d.getTimezoneOffset() + ',' + d.toLocaleTimeString()",
       "NaN,NaN,NaN"},
      {"new Date(-1, 0, 1).toLocaleDateString() + ',' + new Date(0, 1, 29).getMonth()", "-0001/01/01,1"},
      {"new Date(99, 0, 1).getFullYear() + ',' + new Date(99, 0, 1).getYear()", "99,-1801"},
      {"new Date(2005, 0, 2).getDay() + ',' + new Date(2000, 1, 29).getDay() + ',' + new Date(-1, 11, 31).getDay()",
       "0,2,5"},
      {"new Date(2005, 5, 15, 12).valueOf() === new Date(2005, 5, 15, 12).getTime()", "true"},
      {"Date.UTC(2005, 0, 1, 18, 4, 5) + ',' + Date.UTC() + ',' + Date.UTC(1970, 0.5)", "1104602645000,0,NaN"},
      {"new Date(new Date(5005)).getTime() + ',' + new Date('x').getFullYear()", "5000,0"},
      {"var d = new Date(0); (d + 1).length > 10", "true"},
      {"var o = {g: Date.prototype.getTime}; o.g()", "throw: "},
      {"var d = new Date(0); d.t = Object.prototype.toString; Date.prototype.getTime() + ',' + d.t()",
       "NaN,[object Date]"},
      {"new Date(8.64e15).getTime() + ',' + new Date(8.64e15 + 1).getTime()", "8640000000000000,NaN"},
  };
  // The count is taken from the array itself, so an added row runs without another edit.
  RunTable(cases, std::size(cases));
}

// A text without a zone is read as local time. The same digits marked GMT therefore mean an
// instant nine hours later, 9 * 3600000 = 32400000 ms; GMT+0100 lies one hour before GMT, and
// gmt-0130 lies 5400000 ms after it.
TEST_F(DateTest, ParseRules) {
  // With am or pm, 12 am is hour 0 and 12 pm is hour 12, while 13 pm and 14 am give NaN. Empty
  // text is not NaN: it equals 0/0/0. In '1/2/3 4:5:6:7' the 3 ends up as the hour, not the year,
  // so 4 and 5 become minutes and seconds and the year stays 0. Days past the month's end roll
  // over: February 30, 2005 is March 2.
  const Case cases[] = {
      {"new Date('2005/12/31 23:59:59').toString()", "Sat Dec 31 2005 23:59:59 GMT+0900 (JST)"},
      {"new Date('2005/12/31 23:59:59 GMT').toUTCString()", "Sat Dec 31 2005 23:59:59 GMT"},
      {"Date.parse('2005/12/31 23:59:59 GMT') - Date.parse('2005/12/31 23:59:59')", "32400000"},
      {"Date.parse('2005/12/31 23:59:59 GMT') - Date.parse('2005/12/31 23:59:59 GMT+0100')", "3600000"},
      {"Date.parse('2005/12/31 23:59:59 gmt-0130') - Date.parse('2005/12/31 23:59:59 GMT')", "5400000"},
      {"new Date('2005/1/2 10 pm').getHours() + ',' + new Date('2005/1/2 12 am').getHours() + ','"
       " + new Date('2005/1/2 12 PM').getHours()",
       "22,0,12"},
      {"Date.parse('2005/1/2 13 pm') + ',' + Date.parse('2005/1/2 14 am')", "NaN,NaN"},
      {"new Date('Jan 2, 2005 03:04:05').toString()", "Sun Jan 02 2005 03:04:05 GMT+0900 (JST)"},
      {"new Date('2 dec 2005').toLocaleString()", "2005/12/02 00:00:00"},
      {"new Date('Sun, 02 Jan 2005 03:04:05 JST').toLocaleString()", "2005/01/02 03:04:05"},
      {"new Date('12/25/99').toLocaleString()", "1999/12/25 00:00:00"},
      {"new Date('1/2/3 4:5:6:7').toLocaleString()", "0000/01/02 03:04:05"},
      {"Date.parse('') === Date.parse('0/0/0')", "true"},
      {"new Date(Date.parse('2005/2/30')).toLocaleDateString()", "2005/03/02"},
  };
  RunTable(cases, std::size(cases));
}

// Out-of-range parts carry into the larger ones: month 12 is January of the next year, day 0 is
// the last day of the month before, and hour -1 is 23:00 the previous day. A date that is already
// NaN stays NaN through setHours, whereas setTime(NaN) on it stores 0.
TEST_F(DateTest, SettersAndNormalisation) {
  // The UTC setters work on the universal date, which can be a day behind the local one. Local
  // midnight on 2005-01-01 is 15:00 on December 31 in UTC, so setUTCDate(5) gives December 5 there
  // and December 6 locally. Fractions are cut off: 86400003.5 ms adds one day and 3 ms.
  // setDate(2147483647) goes far beyond the 8.64e15 limit, so the setters after it still end in
  // NaN.
  const Case cases[] = {
      {"var d = new Date(2005, 5, 15); d.setMonth(12); d.toLocaleDateString()", "2006/01/15"},
      {"var d = new Date(2005, 2, 15); d.setDate(0); d.toLocaleDateString()", "2005/02/28"},
      {"var d = new Date(2004, 2, 1); d.setDate(0); d.toLocaleDateString()", "2004/02/29"},
      {"var d = new Date(2005, 0, 1, 5); d.setHours(-1); d.toLocaleString()", "2004/12/31 23:00:00"},
      {"var d = new Date(2005, 0, 1, 5); d.setHours(1, 2, 3, 4) + ',' + d.getMilliseconds()", "1104508923004,4"},
      {"var d = new Date(2005, 0, 1); d.setMilliseconds(-0); d.getMilliseconds()", "0"},
      {"var d = new Date(2005, 0, 1); d.setMilliseconds(86400000.5 + 3); d.toLocaleString() + '.' +"
       " d.getMilliseconds()",
       "2005/01/02 00:00:00.3"},
      {"var d = new Date(2005, 0, 1); d.setMilliseconds(1 / 0) + ',' + d.toString()", "NaN,Invalid Date"},
      {"var d = new Date(2005, 0, 1); d.setMinutes(90); d.toLocaleTimeString()", "01:30:00"},
      {"var d = new Date(2005, 0, 1); d.setSeconds(61, 5); d.toLocaleTimeString() + '.' + d.getMilliseconds()",
       "00:01:01.5"},
      {"var d = new Date(2005, 0, 1); d.setFullYear(2000, 1, 29); d.toLocaleDateString()", "2000/02/29"},
      {"var d = new Date(2000, 1, 29); d.setFullYear(2001); d.toLocaleDateString()", "2001/03/01"},
      {"var d = new Date(2005, 0, 1); d.setYear(95); d.getFullYear() + ',' + (d.setYear(-5), d.getFullYear())",
       "1995,-5"},
      {"var d = new Date(2005, 0, 1); d.setUTCHours(0); d.toUTCString()", "Fri Dec 31 2004 00:00:00 GMT"},
      {"var d = new Date(2005, 0, 1); d.setUTCDate(5); d.getUTCDate() + ',' + d.getDate()", "5,6"},
      {"var d = new Date(2005, 0, 1); d.setUTCMonth(1, 3); d.getUTCMonth() + ',' + d.getUTCDate()", "1,3"},
      {"var d = new Date(2005, 0, 1); d.setTime(86400000) + ',' + d.toUTCString()",
       "86400000,Fri Jan 02 1970 00:00:00 GMT"},
      {"var d = new Date(2005, 0, 1); d.setTime(-86400001); d.toUTCString()", "Tue Dec 30 1969 23:59:59 GMT"},
      {"var d = new Date(2005, 0, 1); d.setTime() === d.getTime()", "true"},
      {"var d = new Date(0 / 0); d.setTime(0 / 0) + ',' + d.getTime()", "0,0"},
      {"var d = new Date(0); d.setTime(-1 / 0) + ',' + d.getTime()", "-Infinity,NaN"},
      {"var d = new Date(0 / 0); d.setHours(1); d.getTime()", "NaN"},
      {"var d = new Date(0); d.setDate(2147483647); d.setHours(2147483647); d.setMilliseconds(2147483647);"
       " d.getTime()",
       "NaN"},
      {"var d = new Date(0, 0, 1); d.setFullYear(0, 1, 29); d.toLocaleDateString()", "0000/02/29"},
  };
  RunTable(cases, std::size(cases));
}

}  // namespace
}  // namespace quj_test
