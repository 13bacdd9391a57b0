#include "listing/Parser.h"

#include <charconv>

#include "platform/Text.h"

namespace quillon {

namespace {

constexpr auto npos = std::string_view::npos;

// A wrapped VMS name is one file name plus its version; anything this long is not a wrapped name
// but a server sending lines with ";" and no spaces, which must not grow the carried text forever.
constexpr size_t kMaxPendingVmsLine = 8192;

// Characters `from`..`from + count - 1` (1-based) of `text`, clipped to the text.
std::string_view Chars(std::string_view text, size_t from, size_t count) {
    if (from < 1 || from > text.size()) return {};
    return text.substr(from - 1, count);
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != npos;
}

void Join(std::string& out, std::string_view a, std::string_view b) {
    out.assign(a);
    out += ' ';
    out += b;
}

void Join(std::string& out, std::string_view a, std::string_view b, std::string_view c) {
    Join(out, a, b);
    out += ' ';
    out += c;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The kind column of UNIX-style lines: false when the first character names no entry kind.
bool ReadUnixKind(char c, TListingEntry& entry) {
    switch (c) {
        case '-':
        case 'f':
            return true;
        case 'd':
            entry.IsDir = true;
            return true;
        case 'l':
            entry.IsLink = true;
            return true;
        default:
            return false;
    }
}

// The two characters before and after the first ':' read as hour and minute. A one-digit hour is
// preceded by a blank, which the number reading skips.
bool ReadClock(std::string_view text, size_t colon, int& hour, int& minute) {
    size_t from = colon >= 2 ? colon - 2 : 0;
    auto h = ParseInt32(text.substr(from, colon - from));
    auto m = ParseInt32(text.substr(colon + 1, 2));
    if (!h || !m) return false;
    hour = *h;
    minute = *m;
    return true;
}

}  // namespace

void TListingEntry::Clear() {
    Name.clear();
    SizeText.clear();
    DateText.clear();
    Owner.clear();
    Group.clear();
    IsDir = false;
    IsLink = false;
}

TListingLayout ListingLayoutFor(TFTPServerType type, std::string_view line) {
    if (line.empty()) return llRejected;
    if (type == ftpstWin2K) {
        // NT servers can be set to list in UNIX style; those lines have the 10-character
        // permission column before the first space, NT-style lines a shorter date.
        size_t space = line.find(' ');
        if (space != npos && space + 1 > 10) return llUnix;
    } else if (IsDigit(line[0])) {
        return llDos;
    }
    switch (type) {
        case ftpstDefault:
        case ftpstUNIX:
        case ftpstRedhat:
        case ftpstQuillond:
        case ftpstULTRIX:
        case ftpstU5000:
        case ftpstSINTFTPD:
        case ftpstWarFTPD:
        case ftpstUnixHidden:
        case ftpstBSD:
            return llUnix;
        case ftpstWin2K:
            return llDos;
        case ftpstVmsMultinet:
        case ftpstVmsUcx:
            return llVms;
        case ftpstMVS:
            return llMvs;
        case ftpstVM:
            return llVm;
        case ftpstVMVPS:
            return llVmVps;
        case ftpstMacOS:
            return llMacOS;
        case ftpstOS2:
            return llOS2;
        case ftpSTNetware:
            return llNetware;
        default:
            return llRejected;
    }
}

int MonthNumber(std::string_view name) {
    static constexpr std::string_view kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i)
        if (name == kMonths[i]) return i + 1;
    return 0;
}

std::string UnixDateText(std::string_view text, const DateTime& now, const LocaleFormats& locale) {
    auto unreadable = [] { return std::string(kUnreadableListingDate); };
    DateTime value;
    value.month = MonthNumber(Chars(text, 1, 3));
    auto day = ParseInt32(Chars(text, 5, 2));
    if (value.month == 0 || !day) return unreadable();
    value.day = *day;
    size_t colon = text.find(':');
    if (colon != npos) {
        if (!ReadClock(text, colon, value.hour, value.minute)) return unreadable();
        // Servers leave the year out for dates of the last months, so a day that is still ahead
        // belongs to last year. The day must exist in the current year ("Feb 29" in a common
        // year is unreadable).
        value.year = now.year;
        if (!IsValidDateTime(value)) return unreadable();
        std::int64_t dayStart = DaysFromCivil(value.year, value.month, value.day) * 86400;
        if (SerialSeconds(now) + 86400 < dayStart) --value.year;
    } else {
        auto year = ParseInt32(text.substr(text.size() >= 4 ? text.size() - 4 : 0));
        if (!year) return unreadable();
        value.year = *year;
    }
    if (!IsValidDateTime(value)) return unreadable();
    return FormatDateTime(value, locale);
}

std::string DosDateText(std::string_view text, const LocaleFormats& locale) {
    DateTime value;
    auto year = ParseInt32(Chars(text, 7, 2));
    if (!year || *year < 0) return {};
    value.year = *year >= 70 ? 1900 + *year : 2000 + *year;
    size_t colon = text.find(':');
    if (colon == npos || !ReadClock(text, colon, value.hour, value.minute)) return {};
    if (Contains(text, "PM")) {
        if (value.hour != 12) value.hour += 12;
    } else if (value.hour == 12 && Contains(text, "AM")) {
        // 12 AM is the first hour of the day; a 24-hour time without a marker keeps its 12.
        value.hour = 0;
    }
    auto day = ParseInt32(Chars(text, 4, 2));
    auto month = ParseInt32(Chars(text, 1, 2));
    if (!day || !month) return {};
    value.day = *day;
    value.month = *month;
    if (!IsValidDateTime(value)) return {};
    return FormatDateTime(value, locale);
}

TListingParser::TListingParser(const Clock& clock, std::optional<LocaleFormats> locale)
    : clock_(&clock), locale_(std::move(locale)) {}

const LocaleFormats& TListingParser::Locale() const {
    return locale_ ? *locale_ : CurrentLocale();
}

void TListingParser::SetUnixDate(TListingEntry& entry) {
    // Only a date without a year needs today's date; reading the clock costs more than the rest.
    DateTime now;
    if (dateScratch_.find(':') != std::string::npos) now = clock_->Now();
    entry.DateText = UnixDateText(dateScratch_, now, Locale());
}

bool TListingParser::ParseListingLine(TFTPServerType type, std::string_view line,
                                      TListingEntry& entry) {
    entry.Clear();
    bool accepted = false;
    switch (ListingLayoutFor(type, line)) {
        case llRejected:
            break;
        case llUnix:
            accepted = ParseUnix(type, line, entry);
            break;
        case llMacOS:
            accepted = ParseMacOS(line, entry);
            break;
        case llNetware:
            accepted = ParseNetware(line, entry);
            break;
        case llDos:
            accepted = ParseDos(line, entry);
            break;
        case llOS2:
            accepted = ParseOS2(line, entry);
            break;
        case llVms:
            accepted = ParseVms(line, entry);
            break;
        case llMvs:
            accepted = ParseMvs(line, entry);
            break;
        case llVm:
            accepted = ParseVm(line, entry);
            break;
        case llVmVps:
            accepted = ParseVmVps(line, entry);
            break;
    }
    if (!accepted) entry.Clear();
    return accepted;
}

bool TListingParser::ParseUnix(TFTPServerType type, std::string_view line, TListingEntry& entry) {
    if (!ReadUnixKind(line[0], entry)) return false;
    TListingWords words(line);
    // Permissions, links, owner, group, size; some servers have no group column, which shows as
    // a non-number where the size would be.
    int base = 4;
    if (words[1].starts_with('[') || type == ftpstRedhat || !ParseInt64(words[4])) base = 3;

    std::string_view name =
        type == ftpstUnixHidden ? ListingRestExact(line, base + 4) : ListingRest(line, base + 4);
    if (!name.empty() && name.front() == '\x1b') {
        // A name coloured by ls: ESC[...m name ESC[0m.
        size_t m = name.find('m');
        if (m != npos) {
            name.remove_prefix(m + 1);
            name = name.substr(0, name.find('\x1b'));
        }
    }
    if (name.empty()) return false;

    entry.Name.assign(name);
    entry.Owner.assign(words[2]);
    if (base == 4) entry.Group.assign(words[3]);
    entry.SizeText.assign(words[base]);
    if (auto day = ParseInt64(words[base + 1])) {
        // Day-first listings ("15 Jan 12:34") are turned around to the usual order.
        char digits[24];
        auto end = std::to_chars(digits, digits + sizeof digits, *day).ptr;
        Join(dateScratch_, words[base + 2], std::string_view(digits, end - digits),
             words[base + 3]);
    } else {
        Join(dateScratch_, words[base + 1], words[base + 2], words[base + 3]);
    }
    SetUnixDate(entry);
    return true;
}

bool TListingParser::ParseMacOS(std::string_view line, TListingEntry& entry) {
    if (!ReadUnixKind(line[0], entry)) return false;
    TListingWords words(line);
    // Folders show an item count and no size column: one column fewer.
    int base = entry.IsDir ? 2 : 3;
    entry.SizeText.assign(words[base]);
    Join(dateScratch_, words[base + 1], words[base + 2], words[base + 3]);
    entry.Name.assign(ListingRest(line, base + 4));
    SetUnixDate(entry);
    return true;
}

bool TListingParser::ParseNetware(std::string_view line, TListingEntry& entry) {
    if (line.size() < 20) return false;
    entry.IsDir = line[0] == 'd';
    TListingWords words(line);
    int base = ParseInt32(words[3]) ? 3 : 4;
    entry.SizeText.assign(words[base]);
    Join(dateScratch_, words[base + 1], words[base + 2], words[base + 3]);
    entry.Name.assign(ListingRest(line, base + 4));
    SetUnixDate(entry);
    return true;
}

bool TListingParser::ParseDos(std::string_view line, TListingEntry& entry) {
    if (Contains(line, "*.*")) return false;
    TListingWords words(line);
    Join(dateScratch_, words[0], words[1]);
    entry.DateText = DosDateText(dateScratch_, Locale());
    if (words[2] == "<DIR>") {
        entry.SizeText.assign(1, '0');
        entry.IsDir = true;
    } else {
        entry.SizeText.assign(words[2]);
    }
    entry.Name.assign(ListingRest(line, 3));
    return true;
}

bool TListingParser::ParseOS2(std::string_view line, TListingEntry& entry) {
    line = TrimLeft(line);
    TListingWords words(line);
    entry.SizeText.assign(words[0]);
    std::string_view date = words[1];
    int base = 2;
    // An optional attribute column: "A" for archive, "DIR" for directories.
    if (words[1] == "A" || words[1] == "DIR") {
        base = 3;
        entry.IsDir = words[1] == "DIR";
        date = words[2];
    }
    Join(entry.DateText, date, words[base]);
    for (char& c : entry.DateText)
        if (c == '-') c = '/';
    entry.Name.assign(ListingRest(line, base + 1));
    return true;
}

bool TListingParser::ParseVms(std::string_view line, TListingEntry& entry) {
    std::string_view text = line;
    if (!pendingVmsLine_.empty()) {
        lineScratch_.assign(pendingVmsLine_);
        lineScratch_ += line;
        pendingVmsLine_.clear();
        text = lineScratch_;
    }
    if (!Contains(text, ";")) return false;
    TListingWords words(text);
    std::string_view name = words[0];
    if (name.empty()) {
        // The name filled the server's line; its columns follow on the next line.
        if (text.size() <= kMaxPendingVmsLine) pendingVmsLine_.assign(text);
        return false;
    }
    name = name.substr(0, name.find(';'));
    size_t dir = name.find(".DIR");
    if (dir != npos) {
        entry.IsDir = true;
        name = name.substr(0, dir);
    }
    entry.Name.assign(name);
    entry.SizeText.assign(words[1]);
    Join(entry.DateText, words[2], words[3]);
    return true;
}

bool TListingParser::ParseMvs(std::string_view line, TListingEntry& entry) {
    // The column header line: its Chinese wording, and the English one most servers print.
    if (Contains(line, "容量单位") || Contains(line, "Volume Unit")) return false;
    TListingWords words(line);
    entry.IsDir = words[8] == "PO";  // partitioned data set
    entry.SizeText.assign(words[7]);
    entry.Name.assign(ListingRest(line, 9));
    // The referred date 'YYYY/MM/DD' shown as 'MM/DD/YY 12:00 AM'.
    std::string_view referred = words[2];
    entry.DateText.assign(Chars(referred, 6, 5));
    entry.DateText += '/';
    entry.DateText += Chars(referred, 3, 2);
    entry.DateText += " 12:00 AM";
    return true;
}

bool TListingParser::ParseVm(std::string_view line, TListingEntry& entry) {
    TListingWords words(line);
    // File name and file type make the name.
    entry.Name.assign(words[0]);
    entry.Name += '.';
    entry.Name += words[1];
    entry.SizeText.assign(words[3]);
    Join(entry.DateText, words[6], words[7]);
    return true;
}

bool TListingParser::ParseVmVps(std::string_view line, TListingEntry& entry) {
    // Separator, total and track-limit lines.
    if (Contains(line, "=") || Contains(line, "总计:") || Contains(line, " rf trks") ||
        Contains(line, "磁道限制"))
        return false;
    TListingWords words(line);
    entry.Name.assign(1, '.');
    entry.Name += words[1];
    entry.SizeText.assign(words[2]);
    Join(entry.DateText, words[7], words[6]);
    return true;
}

bool ParseListingLine(TFTPServerType type, std::string_view line, TListingEntry& entry) {
    TListingParser parser;
    return parser.ParseListingLine(type, line, entry);
}

}  // namespace quillon
