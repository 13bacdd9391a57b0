#pragma once
// The directory listing parser: one line of a LIST reply in, one directory entry out. The layout of
// the line is chosen by the server family the FTP client detected, with a few overrides read from
// the line itself (NT-style dates, UNIX lines from an NT server).
#include <optional>
#include <string>
#include <string_view>

#include "listing/ListingWords.h"
#include "net/ServerType.h"
#include "platform/DateTime.h"
#include "platform/Locale.h"

namespace quillon {

struct TListingEntry {
    std::string Name;      // as the server shows it, minus a link's " -> target" and VMS suffixes
    std::string SizeText;  // the size column as printed ("0" for a DOS directory)
    std::string DateText;  // display text; locale-formatted for most layouts, raw for some
    std::string Owner;
    std::string Group;
    bool IsDir = false;
    bool IsLink = false;

    // Empties every field but keeps the strings' storage, so one entry reused for a whole listing
    // costs no allocations once it has grown.
    void Clear();

    friend bool operator==(const TListingEntry&, const TListingEntry&) = default;
};

// The line layouts the parser knows; llRejected means no layout applies (empty line, or a server
// family whose lines are only read when they start with a digit).
enum TListingLayout : int {
    llRejected,
    llUnix,
    llMacOS,
    llNetware,
    llDos,
    llOS2,
    llVms,
    llMvs,
    llVm,
    llVmVps,
};

// Which layout reads this line for this server type.
TListingLayout ListingLayoutFor(TFTPServerType type, std::string_view line);

// 1..12 for "Jan".."Dec" (exact case), else 0.
int MonthNumber(std::string_view name);

// The text every unreadable UNIX-style date becomes, whatever the locale.
inline constexpr std::string_view kUnreadableListingDate = "12/01/80 12:00 AM";

// 'Mon D HH:MM' or 'Mon D YYYY' as the locale's short date and time. A date without a year lies in
// the current year unless that would put it more than a day after `now`, then in the year before.
std::string UnixDateText(std::string_view text, const DateTime& now, const LocaleFormats& locale);
// 'MM-DD-YY HH:MMAM' / 'HH:MMPM' as the locale's short date and time. Years 70..99 are 19xx, the
// rest 20xx; 12 AM is midnight. Empty when any part does not read or the date does not exist.
std::string DosDateText(std::string_view text, const LocaleFormats& locale);

// Parses the lines of one FTP session. The only state is a VMS name that wrapped onto the next
// line: it is kept until that next VMS line arrives, even across listings, so each FTP connection
// needs its own parser for one session's wrapped name not to end up in another's listing.
class TListingParser {
  public:
    // Without a locale the program's current formats are read at each call.
    explicit TListingParser(const Clock& clock = SystemClock(),
                            std::optional<LocaleFormats> locale = std::nullopt);

    // Fills `entry` (cleared first) and returns true when the line describes a directory entry;
    // false for headers, totals, blank and unrecognised lines (the entry is then left cleared).
    bool ParseListingLine(TFTPServerType type, std::string_view line, TListingEntry& entry);

    // The start of a wrapped VMS line waiting for its continuation; empty when none.
    const std::string& PendingVmsLine() const { return pendingVmsLine_; }

  private:
    bool ParseUnix(TFTPServerType type, std::string_view line, TListingEntry& entry);
    bool ParseMacOS(std::string_view line, TListingEntry& entry);
    bool ParseNetware(std::string_view line, TListingEntry& entry);
    bool ParseDos(std::string_view line, TListingEntry& entry);
    bool ParseOS2(std::string_view line, TListingEntry& entry);
    bool ParseVms(std::string_view line, TListingEntry& entry);
    bool ParseMvs(std::string_view line, TListingEntry& entry);
    bool ParseVm(std::string_view line, TListingEntry& entry);
    bool ParseVmVps(std::string_view line, TListingEntry& entry);

    // Sets entry.DateText from the joined date words in dateScratch_.
    void SetUnixDate(TListingEntry& entry);
    const LocaleFormats& Locale() const;

    const Clock* clock_;
    std::optional<LocaleFormats> locale_;
    std::string pendingVmsLine_;
    // Reused between lines so the hot path does not allocate.
    std::string dateScratch_;
    std::string lineScratch_;
};

// One line out of context, with the system clock and the current locale. A VMS name wrapped onto
// two lines cannot be joined this way; a session's listing goes through its own TListingParser.
bool ParseListingLine(TFTPServerType type, std::string_view line, TListingEntry& entry);

}  // namespace quillon
