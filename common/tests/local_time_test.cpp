#include "common/local_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "testutil.h"

namespace {

// Moments and their calendar in a zone without daylight saving time, one
// hour east of UTC; the whole table is converted in that zone.
struct Moment {
  std::time_t t;
  int year, month, day, hour, minute, second, weekday, yearday;
};
const Moment kMoments[] = {
    {0, 70, 0, 1, 1, 0, 0, 4, 0},              // 1970-01-01 01:00:00, a Thursday
    {951782400, 100, 1, 29, 1, 0, 0, 2, 59},   // 2000-02-29 01:00:00, a Tuesday
    {1798761599, 127, 0, 1, 0, 59, 59, 5, 0},  // 2027-01-01 00:59:59, a Friday
};

// TZ set for one test, the old zone back afterwards.
class LocalTime : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    testutil::SetEnv("TZ", "XXX-1");
    tzset();
  }
  void TearDown() override {
    testutil::SetEnv("TZ", saved_);
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

TEST_F(LocalTime, TheCalendarIsThatOfTheLocalZone) {
  for (const Moment& m : kMoments) {
    std::tm tm{};
    ASSERT_TRUE(common::ToLocalCalendar(m.t, &tm)) << m.t;
    EXPECT_EQ(tm.tm_year, m.year) << m.t;
    EXPECT_EQ(tm.tm_mon, m.month) << m.t;
    EXPECT_EQ(tm.tm_mday, m.day) << m.t;
    EXPECT_EQ(tm.tm_hour, m.hour) << m.t;
    EXPECT_EQ(tm.tm_min, m.minute) << m.t;
    EXPECT_EQ(tm.tm_sec, m.second) << m.t;
    EXPECT_EQ(tm.tm_wday, m.weekday) << m.t;
    EXPECT_EQ(tm.tm_yday, m.yearday) << m.t;
  }
}

}  // namespace
