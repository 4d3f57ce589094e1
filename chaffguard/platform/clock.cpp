/*
 * Supplies the local date-time and does calendar arithmetic on it. Now() reads the system clock
 * and converts it to local calendar fields, unless a test has fixed the answer. Date shifts turn
 * the date into a std::chrono day count, add to it and turn it back, leaving the time of day as it
 * was. Text forms are fixed-width: yyyymmdd, and "yyyy-mm-dd hh:nn:ss", which is parsed strictly.
 * g_fixed and g_fixed_value are read by every Now() call.
 */
#include "platform/clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "common/local_time.h"

namespace chaffguard {

namespace {
using namespace std::chrono;

// While true, Now() answers g_fixed_value instead of reading the clock; only SetNowForTesting
// changes it.
bool g_fixed = false;
LocalDateTime g_fixed_value;

sys_days ToDays(const LocalDateTime& t) {
  return sys_days(year{t.year} / month{static_cast<unsigned>(t.month)} /
                  day{static_cast<unsigned>(t.day)});
}

// Writes back year, month and day only, so the time-of-day fields keep their values.
void SetDate(LocalDateTime& t, sys_days d) {
  year_month_day ymd(d);
  t.year = static_cast<int>(ymd.year());
  t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
}
}  // namespace

// With nullptr, the flag is cleared and the old stored value is left in place, where it is no
// longer read.
void SetNowForTesting(const LocalDateTime* fixed) {
  g_fixed = fixed != nullptr;
  if (fixed) g_fixed_value = *fixed;
}

LocalDateTime Now() {
  if (g_fixed) return g_fixed_value;
  auto now = system_clock::now();
  std::time_t tt = system_clock::to_time_t(now);
  std::tm tm{};
  common::ToLocalCalendar(tt, &tm);
  LocalDateTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  // The milliseconds come from the same system_clock sample as the seconds, so both describe one
  // moment.
  t.ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  return t;
}

LocalDateTime AddDays(const LocalDateTime& t, long days) {
  LocalDateTime r = t;
  SetDate(r, ToDays(t) + std::chrono::days{days});
  return r;
}

LocalDateTime AddHours(const LocalDateTime& t, long hours) {
  long total = t.hour + hours;
  // This is floor division by 24, also for negative totals. Hour 2 minus 5 gives total -3,
  // day_shift -((3+23)/24) = -1 and hour -3 + 24 = 21 on the day before. Hour 10 plus 30 gives
  // total 40, day_shift 1 and hour 16.
  long day_shift = total >= 0 ? total / 24 : -((-total + 23) / 24);
  LocalDateTime r = AddDays(t, day_shift);
  r.hour = static_cast<int>(total - day_shift * 24);
  return r;
}

int DayOfWeekMonday1(int y, int m, int d) {
  weekday wd{sys_days(year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)})};
  return static_cast<int>(wd.iso_encoding());
}

// Counts days since 1 January of the same year, so 1 February gives 31.
int DayOfYear0(int y, int m, int d) {
  auto days_in =
      sys_days(year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)}) -
      sys_days(year{y} / January / 1);
  return static_cast<int>(days_in.count());
}

std::string DateNumber(const LocalDateTime& t) {
  char buf[16];
  // The modulo keeps each field within its printed width, so a year of 12345 prints as 2345.
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", t.year % 10000, t.month % 100, t.day % 100);
  return buf;
}

std::string FormatDateTime(const LocalDateTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year % 10000, t.month % 100,
                t.day % 100, t.hour % 100, t.minute % 100, t.second % 100);
  return buf;
}

std::optional<LocalDateTime> ParseDateTime(const std::string& text) {
  LocalDateTime t;
  char tail = 0;
  // Exactly 19 characters and exactly six conversions are required; a character left after the
  // seconds would be stored in tail and make the count 7.
  if (text.size() != 19 || std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &t.year, &t.month,
                                       &t.day, &t.hour, &t.minute, &t.second, &tail) != 6)
    return std::nullopt;
  // ok() rejects impossible dates such as 2023-02-29 or month 13.
  year_month_day ymd{year{t.year}, month{static_cast<unsigned>(t.month)},
                     day{static_cast<unsigned>(t.day)}};
  if (!ymd.ok() || t.hour > 23 || t.minute > 59 || t.second > 59 || t.hour < 0 || t.minute < 0 ||
      t.second < 0)
    return std::nullopt;
  return t;
}

// steady_clock does not go back when the wall clock is changed, so the difference of two ticks is
// elapsed time; its zero point is unspecified.
uint64_t TickMs() {
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace chaffguard
