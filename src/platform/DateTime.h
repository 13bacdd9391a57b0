#pragma once
// A calendar date and time of day in local time, without a time zone, as the program shows and
// stores them (listing dates, "LastConnect", transfer logs).
#include <cstdint>
#include <ctime>
#include <optional>

namespace quillon {

struct DateTime {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;

    friend bool operator==(const DateTime&, const DateTime&) = default;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);  // 0 for a month out of range
// True when the fields name a real moment (no 29 February in a common year, no 24:00).
bool IsValidDateTime(const DateTime& value);
// Days since 1970-01-01 of the date part (proleptic Gregorian); the time part is ignored.
std::int64_t DaysFromCivil(int year, int month, int day);
// Seconds since 1970-01-01 00:00 as if the value were UTC; for ordering and differences only.
std::int64_t SerialSeconds(const DateTime& value);

// Local calendar time of a system time, and back (nullopt when the value cannot be represented).
DateTime LocalDateTime(std::time_t when);
std::optional<std::time_t> ToTimeT(const DateTime& localValue);

// The current local date and time, replaceable in tests so year rules can be checked.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual DateTime Now() const = 0;
};
const Clock& SystemClock();

class FixedClock : public Clock {
  public:
    explicit FixedClock(DateTime now) : now_(now) {}
    DateTime Now() const override { return now_; }
    void Set(DateTime now) { now_ = now; }

  private:
    DateTime now_;
};

}  // namespace quillon
