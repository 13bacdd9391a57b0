// Listing lines of any server type. The first byte picks the server type and the year of the
// clock; the rest is a listing, split into lines at CR and LF as the FTP client delivers them.
// Besides crashes it checks what callers rely on: rejected lines leave the entry empty, no field
// gains a line break, links lose their target, and a date read as UNIX or DOS style is either a
// real date in the locale's form or one of the fixed fallbacks. The word helpers are also compared
// with a slow, literal reading of their definitions.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "listing/ListingWords.h"
#include "listing/Parser.h"
#include "platform/Locale.h"

using namespace quillon;

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

// Reduce runs of spaces, then drop n words from the front.
std::string LiteralWord(std::string line, int n) {
    for (size_t at = line.find("  "); at != std::string::npos; at = line.find("  ", at))
        line.erase(at, 1);
    for (int i = 0; i < n; ++i) {
        size_t space = line.find(' ');
        if (space == std::string::npos) return {};
        line.erase(0, space + 1);
    }
    size_t space = line.find(' ');
    return space == std::string::npos ? std::string() : line.substr(0, space);
}

// The n-th position where a space is followed by a non-space, on the line without its link target.
std::string LiteralRest(std::string line, int n) {
    size_t arrow = line.find(" ->");
    if (arrow != std::string::npos) line.erase(arrow);
    int starts = 0;
    for (size_t i = 1; i < line.size(); ++i)
        if (line[i - 1] == ' ' && line[i] != ' ' && ++starts == n) return line.substr(i);
    return {};
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != text.npos;
}

void CheckWords(std::string_view line) {
    TListingWords words(line);
    for (int n = 0; n < 14; ++n) {
        std::string literal = LiteralWord(std::string(line), n);
        Require(ListingWord(line, n) == literal);
        Require(words[n] == literal);
        if (n >= 1) Require(ListingRest(line, n) == LiteralRest(std::string(line), n));
    }
}

void CheckEntry(TListingLayout layout, bool accepted, const TListingEntry& entry,
                const LocaleFormats& locale) {
    if (!accepted) {
        Require(entry == TListingEntry{});
        return;
    }
    for (const std::string* field :
         {&entry.Name, &entry.SizeText, &entry.DateText, &entry.Owner, &entry.Group})
        Require(!HasLineBreak(*field));
    Require(entry.Name.find(" ->") == std::string::npos);
    Require(!(entry.IsDir && entry.IsLink));
    // Only these layouts refuse an empty name (VM and VM/VPS always add a dot).
    if (layout == llUnix || layout == llVm || layout == llVmVps) Require(!entry.Name.empty());
    if (layout == llUnix || layout == llMacOS || layout == llNetware)
        Require(ParseDateTime(entry.DateText, locale).has_value());
    if (layout == llDos)
        Require(entry.DateText.empty() || ParseDateTime(entry.DateText, locale).has_value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    auto type = static_cast<TFTPServerType>(data[0] % kServerTypeCount);
    // 2000..2010 on the first of March: leap years and the day after a leap day included.
    FixedClock clock(DateTime{2000 + data[0] / kServerTypeCount, 3, 1, 0, 30, 0});
    const LocaleFormats locale = LocaleFormats::TestLocale();
    TListingParser parser(clock, locale);
    TListingEntry entry;

    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    while (!text.empty()) {
        size_t end = text.find_first_of("\r\n");
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == text.npos ? text.size() : end + 1);

        CheckWords(line);
        TListingLayout layout = ListingLayoutFor(type, line);
        bool accepted = parser.ParseListingLine(type, line, entry);
        CheckEntry(layout, accepted, entry, locale);
        Require(parser.PendingVmsLine().size() <= 8192);
    }
    return 0;
}
