/*
 * Checks number and date formatting for the built-in test locale and for a German-style one built
 * by hand. It covers thousands separators across the whole int64 range, fixed decimals with the
 * locale's point, short date and time, and custom patterns. It also checks parsing back what was
 * formatted, rejection of malformed dates, and the fallback when the environment gives no
 * separators.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

#include "platform/Locale.h"

namespace quillon::test {
namespace {

// TestLocale uses ',' for thousands and US short formats with a two-digit year and 12-hour time
// with AM/PM, as the expected strings show.
const LocaleFormats kUs = LocaleFormats::TestLocale();

LocaleFormats German() {
    LocaleFormats f;
    f.thousandsSeparator = ".";
    f.decimalPoint = ",";
    f.shortDate = "%d.%m.%Y";
    f.shortTime = "%H:%M";
    return f;
}

TEST(Locale, ThousandsSeparatedIntegers) {
    struct Case {
        std::int64_t value;
        const char* us;
        const char* de;
    } cases[] = {
        {0, "0", "0"},
        {999, "999", "999"},
        {1234, "1,234", "1.234"},
        {1000000, "1,000,000", "1.000.000"},
        {-1234567, "-1,234,567", "-1.234.567"},
        {std::numeric_limits<std::int64_t>::max(), "9,223,372,036,854,775,807",
         "9.223.372.036.854.775.807"},
        {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808",
         "-9.223.372.036.854.775.808"},
    };
    for (const auto& c : cases) {
        // The int64 minimum has no positive counterpart, yet it must still print in full.
        EXPECT_EQ(FormatThousands(c.value, kUs), c.us);
        EXPECT_EQ(FormatThousands(c.value, German()), c.de);
    }
}

TEST(Locale, FixedDecimalsUseTheLocalePoint) {
    EXPECT_EQ(FormatFixed(2.0, 3, kUs), "2.000");
    EXPECT_EQ(FormatFixed(5.12, 2, kUs), "5.12");
    EXPECT_EQ(FormatFixed(5120, 2, kUs), "5120.00");
    // 19.53125 rounds to two places as 19,53, and with 0 places no point is written. 1e300 gives
    // 301 digits, the point and two decimals, which is 304 characters.
    EXPECT_EQ(FormatFixed(19.53125, 2, German()), "19,53");
    EXPECT_EQ(FormatFixed(7, 0, kUs), "7");
    EXPECT_EQ(FormatFixed(1e300, 2, kUs).size(), 304u) << "huge values are not cut off";
}

TEST(Locale, ShortDateAndTime) {
    struct Case {
        DateTime value;
        const char* us;
        const char* de;
    } cases[] = {
        {{1980, 12, 1, 0, 0, 0}, "12/01/80 12:00 AM", "01.12.1980 00:00"},
        {{2003, 6, 24, 12, 34, 0}, "06/24/03 12:34 PM", "24.06.2003 12:34"},
        {{2024, 2, 29, 13, 5, 59}, "02/29/24 01:05 PM", "29.02.2024 13:05"},
        {{2000, 1, 9, 23, 59, 0}, "01/09/00 11:59 PM", "09.01.2000 23:59"},
    };
    // In US form, midnight shows as 12:00 AM and 13:05 as 01:05 PM.
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDateTime(c.value, kUs), c.us);
        EXPECT_EQ(FormatDateTime(c.value, German()), c.de);
    }
    // '%-' drops the leading zero and '%%' writes a percent sign.
    EXPECT_EQ(FormatWithPattern({2001, 2, 3, 4, 5, 6}, "%-d/%-m/%Y %-H:%M:%S %%", kUs),
              "3/2/2001 4:05:06 %");
}

TEST(Locale, ParsingReadsBackWhatWasFormatted) {
    DateTime samples[] = {
        {1980, 12, 1, 0, 0, 0}, {2003, 6, 24, 12, 34, 0}, {2049, 12, 31, 23, 59, 0}};
    for (const auto& fmt : {kUs, German()}) {
        for (const auto& v : samples) EXPECT_EQ(ParseDateTime(FormatDateTime(v, fmt), fmt), v);
    }
    EXPECT_EQ(ParseDateTime("06/24/03", kUs), (DateTime{2003, 6, 24, 0, 0, 0}));
    EXPECT_EQ(ParseDateTime("06/24/03 12:34:56 PM", kUs), (DateTime{2003, 6, 24, 12, 34, 56}));
    // Seconds and the whole time are optional, and am/pm may be lower case. Two-digit years 03 and
    // 49 read as 20xx, while 75 and 80 read as 19xx.
    EXPECT_EQ(ParseDateTime("06/24/75 1:00 am", kUs), (DateTime{1975, 6, 24, 1, 0, 0}));
}

TEST(Locale, ParsingRefusesTextsThatNameNoMoment) {
    const char* bad[] = {"",
                         "未知",
                         "02/30/03 12:00 AM",
                         "13/01/03 12:00 AM",
                         "06/24/03 13:00 PM",
                         "06/24/03 12:00",
                         "06/24/03 12:00 AM trailing",
                         "6-24-03"};
    // These are refused: an impossible day or month, hour 13 with PM, a missing AM/PM, trailing
    // text and foreign separators.
    for (const char* text : bad) EXPECT_FALSE(ParseDateTime(text, kUs)) << text;
}

TEST(Locale, EnvironmentWithoutSeparatorsKeepsTheProgramsDefaults) {
    const char* saved = std::getenv("LC_ALL");
    std::string restore = saved ? saved : "";
    setenv("LC_ALL", "C", 1);
    LocaleFormats c = LocaleFormats::FromEnvironment();
    // LC_ALL is put back right after FromEnvironment reads it, and a variable that was unset is
    // unset again.
    if (saved)
        setenv("LC_ALL", restore.c_str(), 1);
    else
        unsetenv("LC_ALL");
    EXPECT_EQ(FormatThousands(1234, c), "1,234");
    EXPECT_EQ(FormatDateTime({1980, 12, 1, 0, 0, 0}, c), "12/01/80 12:00 AM");
}

}  // namespace
}  // namespace quillon::test
