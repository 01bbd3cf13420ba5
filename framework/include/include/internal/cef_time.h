// Calendar time as the framework hands it out (certificate validity, cookie
// and download times): UTC, broken into fields.

#ifndef CEF_INCLUDE_INTERNAL_CEF_TIME_H_
#define CEF_INCLUDE_INTERNAL_CEF_TIME_H_

#include <ctime>

typedef struct _cef_time_t {
  int year;          // four digits
  int month;         // 1 (January) to 12
  int day_of_week;   // 0 (Sunday) to 6; ignored when converting
  int day_of_month;  // 1 to 31
  int hour;          // 0 to 23
  int minute;        // 0 to 59
  int second;        // 0 to 59 (60 for a leap second)
  int millisecond;   // 0 to 999
} cef_time_t;

// Seconds since the Unix epoch. Returns false and gives 0 when |cef_time| is
// not a valid date and time, which is how an unset (all zero) time reads.
bool cef_time_to_timet(const cef_time_t* cef_time, time_t* time);

// Fills every field, day of the week included, from |time| (UTC).
bool cef_time_from_timet(time_t time, cef_time_t* cef_time);

// The current time, with milliseconds.
bool cef_time_now(cef_time_t* cef_time);

// Seconds since the Unix epoch with a fractional part, as script dates use.
bool cef_time_to_doublet(const cef_time_t* cef_time, double* time);
bool cef_time_from_doublet(double time, cef_time_t* cef_time);

// |*delta| = |cef_time2| - |cef_time1| in milliseconds. False when either is
// not a valid time.
bool cef_time_delta(const cef_time_t* cef_time1,
                    const cef_time_t* cef_time2,
                    long long* delta);

class CefTime : public cef_time_t {
 public:
  CefTime() : cef_time_t{0, 0, 0, 0, 0, 0, 0, 0} {}
  CefTime(const cef_time_t& other) : cef_time_t(other) {}
  explicit CefTime(time_t time) : CefTime() { SetTimeT(time); }

  void SetTimeT(time_t time) { cef_time_from_timet(time, this); }
  void SetDoubleT(double time) { cef_time_from_doublet(time, this); }
  double GetDoubleT() const {
    double time = 0;
    cef_time_to_doublet(this, &time);
    return time;
  }
  void Now() { cef_time_now(this); }

  // Milliseconds from |from| to |to|.
  static long long Delta(const CefTime& from, const CefTime& to) {
    long long delta = 0;
    cef_time_delta(&from, &to, &delta);
    return delta;
  }

  time_t GetTimeT() const {
    time_t time = 0;
    cef_time_to_timet(this, &time);
    return time;
  }
};

// The current time.
inline CefTime CefTimeNow() {
  CefTime time;
  time.Now();
  return time;
}

#endif  // CEF_INCLUDE_INTERNAL_CEF_TIME_H_
