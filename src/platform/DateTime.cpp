/*
 * Calendar arithmetic on the zone-less DateTime: validity checks, a day count since 1970 for
 * ordering, and conversion to and from time_t through the C library's local-time functions. The
 * system clock is one static instance behind the Clock interface.
 */
#include "platform/DateTime.h"

namespace quillon {

bool IsLeapYear(int year) {
    // 1900 is not a leap year, 2000 is.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    if (month == 2 && IsLeapYear(year)) return 29;
    return kDays[month - 1];
}

bool IsValidDateTime(const DateTime& v) {
    return v.year >= 1 && v.year <= 9999 && v.month >= 1 && v.month <= 12 && v.day >= 1 &&
           v.day <= DaysInMonth(v.year, v.month) && v.hour >= 0 && v.hour < 24 && v.minute >= 0 &&
           v.minute < 60 && v.second >= 0 && v.second < 60;
}

std::int64_t DaysFromCivil(int year, int month, int day) {
    // Shift the year to start in March so the leap day is the last day of the shifted year.
    std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
    // Subtracting 399 before dividing makes the division round down for negative years; each era
    // is 400 years or 146097 days.
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    std::int64_t yearOfEra = y - era * 400;
    std::int64_t shiftedMonth = month > 2 ? month - 3 : month + 9;
    std::int64_t dayOfYear = (153 * shiftedMonth + 2) / 5 + day - 1;
    std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 1970-01-01: y=1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080, and
    // 4*146097+135080 is exactly the 719468 subtracted, giving 0.
    return era * 146097 + dayOfEra - 719468;
}

std::int64_t SerialSeconds(const DateTime& v) {
    return DaysFromCivil(v.year, v.month, v.day) * 86400 + v.hour * 3600 + v.minute * 60 + v.second;
}

DateTime LocalDateTime(std::time_t when) {
    std::tm parts{};
    localtime_r(&when, &parts);
    return DateTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                    parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

std::optional<std::time_t> ToTimeT(const DateTime& v) {
    if (!IsValidDateTime(v)) return std::nullopt;
    std::tm parts{};
    parts.tm_year = v.year - 1900;
    parts.tm_mon = v.month - 1;
    parts.tm_mday = v.day;
    parts.tm_hour = v.hour;
    parts.tm_min = v.minute;
    parts.tm_sec = v.second;
    // -1 lets mktime decide whether daylight saving time applies.
    parts.tm_isdst = -1;
    std::time_t result = mktime(&parts);
    // -1 is also the genuine result one second before the epoch, so it counts as failure only
    // outside 1969 and 1970.
    if (result == static_cast<std::time_t>(-1) && !(v.year == 1969 || v.year == 1970))
        return std::nullopt;
    return result;
}

namespace {
class SystemClockImpl : public Clock {
  public:
    DateTime Now() const override { return LocalDateTime(std::time(nullptr)); }
};
}  // namespace

const Clock& SystemClock() {
    static const SystemClockImpl clock;
    return clock;
}

}  // namespace quillon
