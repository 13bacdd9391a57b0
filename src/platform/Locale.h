#pragma once
// Number and date formats of the user's locale, as the program's texts use them:
//  "%.0n"  64-bit integer with thousands separators, no decimals      -> FormatThousands
//  "%.3f"  fixed decimals with the locale's decimal point              -> FormatFixed(v, 3)
//  "%f"    two decimals (the formatter's default precision)            -> FormatFixed(v, 2)
//  short date, a blank, short time                                    -> FormatDateTime
// Date and time patterns use strftime-like directives: %d %m %y %Y %H %I %M %S %p and %-d %-m %-H
// %-I (without leading zero); everything else is literal.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/DateTime.h"

namespace quillon {

struct LocaleFormats {
    std::string thousandsSeparator = ",";
    std::string decimalPoint = ".";
    std::string shortDate = "%m/%d/%y";
    std::string shortTime = "%I:%M %p";
    std::string am = "AM";
    std::string pm = "PM";

    // The fixed formats the tests use; they match the examples of the program's documentation
    // ("1,234", "12/01/80 12:00 AM").
    static LocaleFormats TestLocale() { return LocaleFormats{}; }
    // Read from LC_NUMERIC and LC_TIME of the environment. A locale without a thousands separator
    // (C/POSIX) keeps "," and ".", and a locale without AM/PM keeps a 24-hour short time.
    static LocaleFormats FromEnvironment();
};

// The formats in effect for the whole program: FromEnvironment() until replaced (tests replace it).
const LocaleFormats& CurrentLocale();
void SetCurrentLocale(const LocaleFormats& formats);

std::string FormatThousands(std::int64_t value, const LocaleFormats& fmt = CurrentLocale());
std::string FormatFixed(double value, int decimals, const LocaleFormats& fmt = CurrentLocale());

std::string FormatDate(const DateTime& value, const LocaleFormats& fmt = CurrentLocale());
std::string FormatTime(const DateTime& value, const LocaleFormats& fmt = CurrentLocale());
// Short date, one blank, short time.
std::string FormatDateTime(const DateTime& value, const LocaleFormats& fmt = CurrentLocale());
// Formats with an explicit pattern of the directives above.
std::string FormatWithPattern(const DateTime& value, std::string_view pattern,
                              const LocaleFormats& fmt = CurrentLocale());

// Reads a text written by FormatDateTime (or FormatDate alone, time 00:00) back. Two-digit years
// are taken as 1950..2049. nullopt when the text does not match or names no real moment.
std::optional<DateTime> ParseDateTime(std::string_view text,
                                      const LocaleFormats& fmt = CurrentLocale());

}  // namespace quillon
