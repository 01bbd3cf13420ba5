/*
 * Converts between cef_time_t calendar fields and seconds since 1970 as time_t or double, doing
 * the calendar arithmetic itself with no time zone applied. cef_time_to_timet checks the fields
 * and counts days with DaysFromCivil, and cef_time_from_timet runs the same arithmetic backwards.
 * The double, now and delta functions are built on those two. They add or split off the
 * millisecond field, which the time_t forms leave out.
 */
#include "include/internal/cef_time.h"

#include <chrono>
#include <cstdint>

namespace {

// Days from 1970-01-01 to the given proleptic Gregorian date; exact for any
// year, no time-zone or C library involved.
int64_t DaysFromCivil(int64_t year, int month, int day) {
  // Counting years from March puts the leap day at the end of the year, so January and February
  // belong to the previous year. Trace for 1970-01-01: year 1969, era 4, year_of_era 369,
  // day_of_year 306, day_of_era 135080; 4*146097 + 135080 = 719468, so the result is 0.
  year -= month <= 2;
  // Floor division, so negative years still round down to their era.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  const int64_t day_of_year =
      (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

bool cef_time_to_timet(const cef_time_t* cef_time, time_t* time) {
  // *time is zeroed before cef_time is checked, so every false return after this point leaves 0
  // there.
  if (!time)
    return false;
  *time = 0;
  if (!cef_time)
    return false;
  const cef_time_t& t = *cef_time;
  // The month is range-checked before DaysInMonth runs, through short-circuit order, because
  // DaysInMonth indexes its table with it. Second 60 is accepted and rolls into the next minute;
  // day_of_week and millisecond are not read.
  if (t.year < 1 || t.month < 1 || t.month > 12 || t.day_of_month < 1 ||
      t.day_of_month > DaysInMonth(t.year, t.month) || t.hour < 0 ||
      t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 ||
      t.second > 60) {
    return false;
  }
  const int64_t days = DaysFromCivil(t.year, t.month, t.day_of_month);
  *time = static_cast<time_t>(days * 86400 + t.hour * 3600 + t.minute * 60 +
                              t.second);
  return true;
}

bool cef_time_from_timet(time_t time, cef_time_t* cef_time) {
  if (!cef_time)
    return false;
  int64_t seconds = static_cast<int64_t>(time);
  // Division truncates toward zero. For -1 s this gives days 0 and rest -1, which the fix-up turns
  // into day -1 and 86399 s, that is 1969-12-31 23:59:59.
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Inverse of DaysFromCivil.
  const int64_t z = days + 719468;
  // Floor division as in DaysFromCivil; 146097 days is one 400-year cycle (400*365 + 97 leap
  // days).
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t day_of_era = z - era * 146097;
  // The leap days the era has had so far are taken out before dividing by 365, which gives the
  // year within the era.
  const int64_t year_of_era = (day_of_era - day_of_era / 1460 +
                               day_of_era / 36524 - day_of_era / 146096) /
                              365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t mp = (5 * day_of_year + 2) / 153;
  const int day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // In the March-based count, a result month of January or February belongs to the next calendar
  // year.
  const int64_t year = year_of_era + era * 400 + (month <= 2);

  cef_time->year = static_cast<int>(year);
  cef_time->month = month;
  cef_time->day_of_month = day;
  // 1970-01-01 was a Thursday.
  cef_time->day_of_week = static_cast<int>(((days % 7) + 11) % 7);
  cef_time->hour = static_cast<int>(rest / 3600);
  cef_time->minute = static_cast<int>(rest % 3600 / 60);
  cef_time->second = static_cast<int>(rest % 60);
  cef_time->millisecond = 0;
  return true;
}

bool cef_time_to_doublet(const cef_time_t* cef_time, double* time) {
  if (!time)
    return false;
  time_t seconds = 0;
  if (!cef_time_to_timet(cef_time, &seconds)) {
    *time = 0;
    return false;
  }
  *time = static_cast<double>(seconds) + cef_time->millisecond / 1000.0;
  return true;
}

bool cef_time_from_doublet(double time, cef_time_t* cef_time) {
  if (!cef_time)
    return false;
  // Milliseconds are rounded, not truncated: 1.2345 s must not read 1.234 s
  // one time and 1.235 s the next after a round trip through script.
  const int64_t ms = static_cast<int64_t>(time * 1000.0 + (time < 0 ? -0.5 : 0.5));
  int64_t seconds = ms / 1000;
  int64_t rest = ms % 1000;
  if (rest < 0) {
    rest += 1000;
    --seconds;
  }
  if (!cef_time_from_timet(static_cast<time_t>(seconds), cef_time))
    return false;
  cef_time->millisecond = static_cast<int>(rest);
  return true;
}

bool cef_time_now(cef_time_t* cef_time) {
  if (!cef_time)
    return false;
  const auto since_epoch =
      std::chrono::system_clock::now().time_since_epoch();
  // System clock time is cut to whole milliseconds, then split into whole seconds for the calendar
  // fields and the remainder for millisecond.
  const int64_t ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch)
          .count();
  if (!cef_time_from_timet(static_cast<time_t>(ms / 1000), cef_time))
    return false;
  cef_time->millisecond = static_cast<int>(ms % 1000);
  return true;
}

bool cef_time_delta(const cef_time_t* cef_time1,
                    const cef_time_t* cef_time2,
                    long long* delta) {
  if (!delta)
    return false;
  *delta = 0;
  time_t t1 = 0, t2 = 0;
  if (!cef_time_to_timet(cef_time1, &t1) || !cef_time_to_timet(cef_time2, &t2))
    return false;
  *delta = (static_cast<long long>(t2) - t1) * 1000 +
           (cef_time2->millisecond - cef_time1->millisecond);
  return true;
}
