/*
 * Builds the program's number and date formats from the environment's LC_NUMERIC and LC_TIME,
 * keeps one process-wide copy, and formats and parses values with it. FromEnvironment reads the
 * locale through nl_langinfo_l and cuts its time pattern down to a short form without seconds.
 * CurrentLocale builds the shared copy once on first use, and SetCurrentLocale replaces it. Output
 * goes through FormatWithPattern, which expands a small strftime-like set of directives by hand.
 * ParseDateTime walks the same patterns in the other direction through ParsePattern: the short
 * date first, then an optional short time with or without seconds.
 */
#include "platform/Locale.h"

#include <langinfo.h>
#include <locale.h>

#include <cmath>
#include <cstdio>
#include <mutex>

#include "platform/Text.h"

namespace quillon {

namespace {

// Erases every occurrence of directive in place, searching again from the start after each erase;
// for example "%H:%M:%S" with ":%S" becomes "%H:%M".
std::string& StripDirective(std::string& pattern, std::string_view directive) {
    for (size_t at = pattern.find(directive); at != std::string::npos; at = pattern.find(directive))
        pattern.erase(at, directive.size());
    return pattern;
}

// A short time is the locale's time without seconds, the way desktop systems show it.
std::string ShortTimeFrom(std::string pattern) {
    // Composite directives are expanded first so that their seconds can be stripped: "%r" becomes
    // "%I:%M:%S %p" and then "%I:%M %p".
    if (pattern == "%r") pattern = "%I:%M:%S %p";
    if (pattern == "%T") pattern = "%H:%M:%S";
    if (pattern == "%R") pattern = "%H:%M";
    StripDirective(pattern, ":%S");
    StripDirective(pattern, ".%S");
    return std::string(Trim(pattern));
}

// Expands the two composite date directives into explicit ones that FormatWithPattern and
// ParsePattern understand; any other pattern passes through unchanged.
std::string ShortDateFrom(std::string pattern) {
    if (pattern == "%D") pattern = "%m/%d/%y";
    if (pattern == "%F") pattern = "%Y-%m-%d";
    return pattern;
}

// The process-wide formats object, owned through this pointer; SetCurrentLocale deletes and
// replaces it.
LocaleFormats* g_current = nullptr;
// Shared by both accessors: SetCurrentLocale uses it up with an empty call, so a later
// CurrentLocale never overwrites the replacement with the environment's formats.
std::once_flag g_currentInit;

}  // namespace

LocaleFormats LocaleFormats::FromEnvironment() {
    LocaleFormats result;
    // An empty locale name takes the category from the environment, as setlocale does; if
    // newlocale fails, the defaults stay.
    locale_t numeric = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (numeric) {
        // Copied into strings because the buffers returned by nl_langinfo_l belong to the locale
        // object that is freed below.
        std::string sep = nl_langinfo_l(THOUSANDS_SEP, numeric);
        std::string point = nl_langinfo_l(RADIXCHAR, numeric);
        // The separator and the point are taken together or not at all. The C locale reports an
        // empty separator, and a separator equal to the point would make numbers ambiguous, so in
        // either case "," and "." stay.
        if (!sep.empty() && !point.empty() && sep != point) {
            result.thousandsSeparator = sep;
            result.decimalPoint = point;
        }
        freelocale(numeric);
    }
    locale_t time = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    if (time) {
        std::string dateFmt = nl_langinfo_l(D_FMT, time);
        std::string am = nl_langinfo_l(AM_STR, time);
        std::string pm = nl_langinfo_l(PM_STR, time);
        std::string timeFmt = nl_langinfo_l(T_FMT, time);
        std::string ampmFmt = nl_langinfo_l(T_FMT_AMPM, time);
        // The C locale answers "%H:%M:%S" and "%m/%d/%y": keep the program's own US-style defaults
        // there so its texts read as intended.
        bool plainC = dateFmt == "%m/%d/%y" && timeFmt == "%H:%M:%S";
        // Without a date pattern, the time pattern and the AM/PM words also keep their defaults.
        if (!plainC && !dateFmt.empty()) {
            result.shortDate = ShortDateFrom(dateFmt);
            // The 12-hour pattern is used only when the locale's own time format contains %p and
            // both markers are known; otherwise T_FMT is shortened, for example "%H:%M:%S" to
            // "%H:%M".
            if (!am.empty() && !pm.empty() && !ampmFmt.empty() &&
                timeFmt.find("%p") != std::string::npos) {
                result.shortTime = ShortTimeFrom(ampmFmt);
            } else if (!timeFmt.empty()) {
                result.shortTime = ShortTimeFrom(timeFmt);
            }
            if (!am.empty()) result.am = am;
            if (!pm.empty()) result.pm = pm;
        }
        freelocale(time);
    }
    return result;
}

const LocaleFormats& CurrentLocale() {
    std::call_once(g_currentInit, [] {
        if (!g_current) g_current = new LocaleFormats(LocaleFormats::FromEnvironment());
    });
    return *g_current;
}

void SetCurrentLocale(const LocaleFormats& formats) {
    // Marks the once flag as used, so the lambda in CurrentLocale never runs afterwards.
    // References that CurrentLocale returned earlier point to the object deleted below.
    std::call_once(g_currentInit, [] {});
    delete g_current;
    g_current = new LocaleFormats(formats);
}

// Groups the decimal digits in threes from the right; for example -1234567 with "," gives
// "-1,234,567".
std::string FormatThousands(std::int64_t value, const LocaleFormats& fmt) {
    // Work on the magnitude as unsigned so INT64_MIN formats correctly.
    std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 * fmt.thousandsSeparator.size() + 1);
    if (value < 0) out.push_back('-');
    for (size_t i = 0; i < digits.size(); ++i) {
        // A separator goes before position i whenever the number of digits left is a multiple of
        // three: with 7 digits, before i = 1 and i = 4.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += fmt.thousandsSeparator;
        out.push_back(digits[i]);
    }
    return out;
}

std::string FormatFixed(double value, int decimals, const LocaleFormats& fmt) {
    if (decimals < 0) decimals = 0;
    if (decimals > 18) decimals = 18;
    // Non-finite values get fixed spellings, so the result does not depend on how the C library
    // prints them.
    if (!std::isfinite(value)) return std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
    char buffer[512];
    int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    // n is the length snprintf wanted, so the copy is capped at what the buffer holds; a negative
    // n, which signals an error, gives an empty string.
    std::string out(buffer, n > 0 ? static_cast<size_t>(std::min<int>(n, sizeof buffer - 1)) : 0);
    // snprintf used the C locale's "."; put the user's decimal point in its place.
    size_t point = out.find('.');
    if (point != std::string::npos) out.replace(point, 1, fmt.decimalPoint);
    return out;
}

std::string FormatWithPattern(const DateTime& v, std::string_view pattern,
                              const LocaleFormats& fmt) {
    std::string out;
    // Always writes exactly two digits, taken from the last two of n: 5 gives "05" and 123 gives
    // "23".
    auto two = [&out](int n) {
        out.push_back(static_cast<char>('0' + (n / 10) % 10));
        out.push_back(static_cast<char>('0' + n % 10));
    };
    auto hour12 = [](int h) { return h % 12 == 0 ? 12 : h % 12; };
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 >= pattern.size()) {
            out.push_back(pattern[i]);
            continue;
        }
        // A "-" flag counts only when a directive letter follows it. A "%-" at the very end is
        // read as the directive '-' and comes out literally through the default case.
        bool unpadded = pattern[i + 1] == '-' && i + 2 < pattern.size();
        char d = pattern[unpadded ? i + 2 : i + 1];
        i += unpadded ? 2 : 1;
        auto number = [&](int n) {
            if (unpadded)
                out += std::to_string(n);
            else
                two(n);
        };
        switch (d) {
            case 'd':
                number(v.day);
                break;
            case 'e':
                // %e pads with a blank instead of a zero, so 7 gives " 7"; the "-" flag has no
                // effect on it.
                if (v.day < 10) out.push_back(' ');
                out += std::to_string(v.day);
                break;
            case 'm':
                number(v.month);
                break;
            case 'y':
                // The double modulo keeps the result within 0..99 even for negative years: -5
                // gives 95.
                two(((v.year % 100) + 100) % 100);
                break;
            case 'Y':
                out += std::to_string(v.year);
                break;
            case 'H':
                number(v.hour);
                break;
            case 'I':
                number(hour12(v.hour));
                break;
            case 'M':
                number(v.minute);
                break;
            case 'S':
                number(v.second);
                break;
            case 'p':
                out += v.hour < 12 ? fmt.am : fmt.pm;
                break;
            case '%':
                out.push_back('%');
                break;
            default:
                out.push_back('%');
                if (unpadded) out.push_back('-');
                out.push_back(d);
        }
    }
    return out;
}

std::string FormatDate(const DateTime& v, const LocaleFormats& fmt) {
    return FormatWithPattern(v, fmt.shortDate, fmt);
}
std::string FormatTime(const DateTime& v, const LocaleFormats& fmt) {
    return FormatWithPattern(v, fmt.shortTime, fmt);
}
std::string FormatDateTime(const DateTime& v, const LocaleFormats& fmt) {
    return FormatDate(v, fmt) + " " + FormatTime(v, fmt);
}

namespace {

struct ParseState {
    std::string_view text;
    size_t pos = 0;
    DateTime value;
    int hour12 = -1;
    int pmFlag = -1;
};

// Skips leading blanks, then reads 1 to maxDigits decimal digits, leaving out unchanged when no
// digit follows. For example, "  7/" with maxDigits 2 reads 7 and stops at "/".
bool ReadNumber(ParseState& s, int maxDigits, int& out) {
    while (s.pos < s.text.size() && s.text[s.pos] == ' ') ++s.pos;
    int digits = 0, value = 0;
    while (s.pos < s.text.size() && digits < maxDigits && s.text[s.pos] >= '0' &&
           s.text[s.pos] <= '9') {
        value = value * 10 + (s.text[s.pos] - '0');
        ++s.pos;
        ++digits;
    }
    if (digits == 0) return false;
    out = value;
    return true;
}

bool ReadWord(ParseState& s, std::string_view word) {
    // An empty word never matches, so an empty AM or PM string can never be taken as present.
    if (word.empty() || !StartsWithTextAscii(s.text.substr(s.pos), word)) return false;
    s.pos += word.size();
    return true;
}

// A blank in the pattern consumes any run of blanks, including none. Other literal bytes must
// match exactly, and directives read numbers into s.value with no range checks.
bool ParsePattern(ParseState& s, std::string_view pattern, const LocaleFormats& fmt) {
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 >= pattern.size()) {
            if (pattern[i] == ' ') {
                while (s.pos < s.text.size() && s.text[s.pos] == ' ') ++s.pos;
                continue;
            }
            if (s.pos >= s.text.size() || s.text[s.pos] != pattern[i]) return false;
            ++s.pos;
            continue;
        }
        if (pattern[i + 1] == '-' && i + 2 < pattern.size()) ++i;
        char d = pattern[++i];
        int n = 0;
        switch (d) {
            case 'd':
            case 'e':
                if (!ReadNumber(s, 2, s.value.day)) return false;
                break;
            case 'm':
                if (!ReadNumber(s, 2, s.value.month)) return false;
                break;
            case 'y':
                if (!ReadNumber(s, 2, n)) return false;
                // Two-digit years pivot at 50: 49 becomes 2049 and 50 becomes 1950.
                s.value.year = n < 50 ? 2000 + n : 1900 + n;
                break;
            case 'Y':
                if (!ReadNumber(s, 4, s.value.year)) return false;
                break;
            case 'H':
                if (!ReadNumber(s, 2, s.value.hour)) return false;
                break;
            case 'I':
                if (!ReadNumber(s, 2, s.hour12)) return false;
                break;
            case 'M':
                if (!ReadNumber(s, 2, s.value.minute)) return false;
                break;
            case 'S':
                if (!ReadNumber(s, 2, s.value.second)) return false;
                break;
            case 'p':
                if (ReadWord(s, fmt.am))
                    s.pmFlag = 0;
                else if (ReadWord(s, fmt.pm))
                    s.pmFlag = 1;
                else
                    return false;
                break;
            case '%':
                if (s.pos >= s.text.size() || s.text[s.pos] != '%') return false;
                ++s.pos;
                break;
            default:
                // Unknown directives fail the parse, whereas FormatWithPattern echoes them.
                return false;
        }
    }
    return true;
}

}  // namespace

std::optional<DateTime> ParseDateTime(std::string_view text, const LocaleFormats& fmt) {
    ParseState s;
    s.text = Trim(text);
    if (!ParsePattern(s, fmt.shortDate, fmt)) return std::nullopt;
    while (s.pos < s.text.size() && s.text[s.pos] == ' ') ++s.pos;
    if (s.pos < s.text.size()) {
        // Saved so that the second attempt starts where the time begins, not where the failed
        // attempt stopped.
        ParseState beforeTime = s;
        if (!ParsePattern(s, fmt.shortTime, fmt)) {
            // Accept a time written with seconds as well as the short form.
            ParseState withSeconds = beforeTime;
            std::string longTime = fmt.shortTime;
            size_t minute = longTime.find("%M");
            if (minute == std::string::npos) return std::nullopt;
            // For example "%I:%M %p" becomes "%I:%M:%S %p"; a pattern without %M cannot take
            // seconds, so the text is rejected.
            longTime.insert(minute + 2, ":%S");
            if (!ParsePattern(withSeconds, longTime, fmt)) return std::nullopt;
            s = withSeconds;
        }
    }
    if (s.pos != s.text.size()) return std::nullopt;
    if (s.hour12 >= 0) {
        if (s.hour12 < 1 || s.hour12 > 12) return std::nullopt;
        // 12 AM maps to 0 and 12 PM to 12 % 12 + 12 = 12, while 3 PM gives 15. Without %p, pmFlag
        // stays -1 and the hour is taken as AM.
        s.value.hour = s.hour12 % 12 + (s.pmFlag == 1 ? 12 : 0);
    }
    // Nothing so far checked ranges, so IsValidDateTime decides whether the fields form a real
    // moment.
    if (!IsValidDateTime(s.value)) return std::nullopt;
    return s.value;
}

}  // namespace quillon
