#include "listing/Parser.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "listing/ListingRecords.h"

namespace quillon {

// Readable failure messages for whole entries.
void PrintTo(const TListingEntry& e, std::ostream* os) {
    *os << "{Name \"" << e.Name << "\", Size \"" << e.SizeText << "\", Date \"" << e.DateText
        << "\", Owner \"" << e.Owner << "\", Group \"" << e.Group << "\", IsDir " << e.IsDir
        << ", IsLink " << e.IsLink << "}";
}

namespace {

// The clock of the parse tables: mid-morning on the first of July 2003.
constexpr DateTime kNow{2003, 7, 1, 10, 0, 0};

LocaleFormats Iso24Locale() {
    LocaleFormats fmt;
    fmt.shortDate = "%Y-%m-%d";
    fmt.shortTime = "%H:%M";
    return fmt;
}

TEST(ListingWords, ListingWord) {
    struct Case {
        const char* line;
        int n;
        const char* word;
    };
    const Case cases[] = {
        {"a b c", 0, "a"},
        {"a b c", 1, "b"},
        {"a b c", 2, ""},  // the last word has no space after it
        {"a  b   c d", 1, "b"},
        {"a  b   c d", 2, "c"},
        {" a b", 0, ""},
        {" a b", 1, "a"},
        {"  a b", 1, "a"},  // a leading run is one separator too
        {"a\tb c", 0, "a\tb"},
        {"a b  ", 1, "b"},
        {"a b  ", 2, ""},
        {"a b c", 7, ""},
        {"", 0, ""},
        {"a b c", -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.line << "\" word " << c.n);
        EXPECT_EQ(ListingWord(c.line, c.n), c.word);
    }
}

TEST(ListingWords, ListingRest) {
    struct Case {
        const char* line;
        int n;
        const char* rest;
    };
    const Case cases[] = {
        {"a b  c d", 1, "b  c d"},
        {"a b  c d", 2, "c d"},
        {"a b  c d", 3, "d"},
        {"a b  c d", 4, ""},
        {"a b c   ", 3, ""},  // trailing blanks start no word
        {" a b", 1, "a b"},
        {"l 1 x -> y", 2, "x"},
        {"l 1 x -> y z w", 4, ""},  // the word lay in the removed link target
        {"a -> b c", 1, ""},
        {"a b c->d", 2, "c->d"},  // no blank before the arrow: not a link
        {"a b c  ->d", 2, "c "},
        {"a b", 0, "a b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.line << "\" rest " << c.n);
        EXPECT_EQ(ListingRest(c.line, c.n), c.rest);
    }
}

TEST(ListingWords, ListingRestExact) {
    struct Case {
        const char* line;
        int n;
        const char* rest;
    };
    const Case cases[] = {
        {"a b c  d", 3, " d"},
        {"a   b  c", 2, " c"},  // blanks after the earlier columns are skipped
        {"a b c   d e", 3, "  d e"},
        {"a b c  d -> e", 3, " d"},
        {"a b", 3, ""},  // fewer columns than asked for
        {"a b c", 3, ""},
        {"a b ", 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.line << "\" rest " << c.n);
        EXPECT_EQ(ListingRestExact(c.line, c.n), c.rest);
    }
}

TEST(ListingDispatch, LayoutByServerTypeForAUnixStyleLine) {
    // Every server type, in enumeration order, with the layout that reads a UNIX-style line.
    // ftpstWin2K reads it as UNIX because the permission column puts the first blank at 11.
    const TListingLayout expected[kServerTypeCount] = {
        llUnix,     llRejected, llUnix,    llUnix,  llUnix,     llUnix,     llUnix,
        llUnix,     llUnix,     llVms,     llVms,   llMvs,      llRejected, llRejected,
        llRejected, llRejected, llVm,      llVmVps, llRejected, llMacOS,    llUnix,
        llUnix,     llOS2,      llNetware, llUnix,
    };
    const std::string line = "-rw-r--r-- 1 u g 5 Jan 15 12:34 a.txt";
    for (int i = 0; i < kServerTypeCount; ++i) {
        auto type = static_cast<TFTPServerType>(i);
        EXPECT_EQ(ListingLayoutFor(type, line), expected[i]) << ServerTypeName(type);
        // A line starting with a digit is read as DOS whatever the server.
        EXPECT_EQ(ListingLayoutFor(type, "06-24-03  12:34PM  5 x"), llDos) << ServerTypeName(type);
        EXPECT_EQ(ListingLayoutFor(type, ""), llRejected) << ServerTypeName(type);
    }
}

TEST(ListingDispatch, WindowsNtFirstBlankRule) {
    struct Case {
        const char* line;
        TListingLayout layout;
    };
    const Case cases[] = {
        {"06-24-03  12:34PM  <DIR>  x", llDos},
        {"0123456789 x", llUnix},  // first blank at 11: UNIX, before the digit rule ...
        {"012345678 x", llDos},    // ... at 10 not
        {"abcdefghij x", llUnix},  // a UNIX line that does not start with a permission letter
        {"abcdefghi x", llDos},
        {"nospaceatallhere", llDos},  // no blank counts as position 0
        {" x", llDos},
    };
    for (const auto& c : cases) EXPECT_EQ(ListingLayoutFor(ftpstWin2K, c.line), c.layout) << c.line;
}

struct ParseCase {
    TFTPServerType type;
    std::string line;
    bool accepted;
    TListingEntry entry;
};

TListingEntry Entry(std::string name, std::string size, std::string date, std::string owner = "",
                    std::string group = "", bool dir = false, bool link = false) {
    TListingEntry e;
    e.Name = std::move(name);
    e.SizeText = std::move(size);
    e.DateText = std::move(date);
    e.Owner = std::move(owner);
    e.Group = std::move(group);
    e.IsDir = dir;
    e.IsLink = link;
    return e;
}

TListingEntry Dir(TListingEntry e) {
    e.IsDir = true;
    return e;
}

TListingEntry Link(TListingEntry e) {
    e.IsLink = true;
    return e;
}

void CheckParses(const std::vector<ParseCase>& cases) {
    FixedClock clock(kNow);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << ServerTypeName(c.type) << " \"" << c.line << '"');
        TListingParser parser(clock, LocaleFormats::TestLocale());
        TListingEntry entry;
        entry.Name = "left over from the line before";
        entry.IsLink = true;
        EXPECT_EQ(parser.ParseListingLine(c.type, c.line, entry), c.accepted);
        EXPECT_EQ(entry, c.accepted ? c.entry : TListingEntry{});
    }
}

ParseCase Rejected(TFTPServerType type, std::string line) {
    return {type, std::move(line), false, {}};
}

TEST(ListingParse, UnixFamily) {
    const std::string esc = "\x1b";
    CheckParses({
        Rejected(ftpstUNIX, "total 24"),
        Rejected(ftpstUnixHidden, "total 24"),
        Rejected(ftpstBSD, "total 24"),
        Rejected(ftpstUNIX, ""),
        {ftpstUNIX, "drwxr-xr-x   2 user  group  512 Jun 24 12:34 pub", true,
         Dir(Entry("pub", "512", "06/24/03 12:34 PM", "user", "group"))},
        {ftpstUNIX, "lrwxrwxrwx 1 u g 7 Jan 5 2001 bin -> usr/bin", true,
         Link(Entry("bin", "7", "01/05/01 12:00 AM", "u", "g"))},
        {ftpstUNIX, "frw-r--r-- 1 u g 5 Jan 15 12:34 f.txt", true,
         Entry("f.txt", "5", "01/15/03 12:34 PM", "u", "g")},
        // No group column: word 4 is "Jan", so the size is word 3.
        {ftpstUNIX, "-rw-r--r-- 1 user 1234 Jan 15 12:34 a.txt", true,
         Entry("a.txt", "1234", "01/15/03 12:34 PM", "user")},
        Rejected(ftpstUNIX, "drwxr-xr-x name"),
        Rejected(ftpstUNIX, "-rw-r--r-- 1 u g 5 Jan 15 12:34"),
        Rejected(ftpstUNIX, "crw-r--r-- 1 u g 5 Jan 15 12:34 tty"),
        // The same group-less, day-first line: only the Red Hat type knows there is no group.
        Rejected(ftpstUNIX, "-rw-r--r-- 1 user 1234 15 Jan 12:34 a.txt"),
        {ftpstRedhat, "-rw-r--r-- 1 user 1234 15 Jan 12:34 a.txt", true,
         Entry("a.txt", "1234", "01/15/03 12:34 PM", "user")},
        // A bracketed second column means no group, even when word 4 reads as a number.
        {ftpstUNIX, "- [RWCEAFMS] user 512 15 Jan 2003 x", true,
         Entry("x", "512", "01/15/03 12:00 AM", "user")},
        // Day-first dates, and a zero-padded day.
        {ftpstUNIX, "-rw-r--r-- 1 u g 5 15 Jan 12:34 dayfirst.txt", true,
         Entry("dayfirst.txt", "5", "01/15/03 12:34 PM", "u", "g")},
        {ftpstUNIX, "-rw-r--r--    1 1001     1001           18 Mar 04  2020 hello.txt", true,
         Entry("hello.txt", "18", "03/04/20 12:00 AM", "1001", "1001")},
        // A time-of-day date more than a day ahead of the clock is last year's.
        {ftpstUNIX, "-rw-r--r-- 1 u g 5 Jul 3 09:00 future.txt", true,
         Entry("future.txt", "5", "07/03/02 09:00 AM", "u", "g")},
        {ftpstUNIX, "-rw-r--r-- 1 u g 5 Foo 3 09:00 baddate.txt", true,
         Entry("baddate.txt", "5", "12/01/80 12:00 AM", "u", "g")},
        // Names: inner blanks stay; leading blanks only survive under ftpstUnixHidden.
        {ftpstUNIX, "-rw-r--r-- 1 u g 5 Jan 15 12:34 my  file.txt", true,
         Entry("my  file.txt", "5", "01/15/03 12:34 PM", "u", "g")},
        {ftpstUNIX, "-rw-r--r-- 1 u g 5 Jan 15 12:34  lead.txt", true,
         Entry("lead.txt", "5", "01/15/03 12:34 PM", "u", "g")},
        {ftpstUnixHidden, "-rw-r--r-- 1 u g 5 Jan 15 12:34  lead.txt", true,
         Entry(" lead.txt", "5", "01/15/03 12:34 PM", "u", "g")},
        {ftpstUnixHidden, "-rw-r--r--    1 1001     1001           18 Dec 12 16:46 hello.txt", true,
         Entry("hello.txt", "18", "12/12/02 04:46 PM", "1001", "1001")},
        {ftpstUnixHidden, "lrwxrwxrwx 1 u g 7 Jan 5 2001   sp -> t", true,
         Link(Entry("  sp", "7", "01/05/01 12:00 AM", "u", "g"))},
        Rejected(ftpstUnixHidden, "drwxr-xr-x name"),
        {ftpstUNIX, "drwxr-xr-x    2 1001     1001         4096 Dec 12 16:56 目录 dir", true,
         Dir(Entry("目录 dir", "4096", "12/12/02 04:56 PM", "1001", "1001"))},
        // Colour escapes of ls around the name.
        {ftpstUNIX, "drwxr-xr-x 2 u g 512 Jun 24 12:34 " + esc + "[01;34mpub" + esc + "[0m", true,
         Dir(Entry("pub", "512", "06/24/03 12:34 PM", "u", "g"))},
        {ftpstUNIX, "drwxr-xr-x 2 u g 512 Jun 24 12:34 " + esc + "[01;34mpub", true,
         Dir(Entry("pub", "512", "06/24/03 12:34 PM", "u", "g"))},
        {ftpstUNIX,
         "lrwxrwxrwx 1 u g 7 Jan 5 2001 " + esc + "[01;36mbin" + esc + "[0m -> " + esc +
             "[01;34musr/bin" + esc + "[0m",
         true, Link(Entry("bin", "7", "01/05/01 12:00 AM", "u", "g"))},
        Rejected(ftpstUNIX, "-rw-r--r-- 1 u g 5 Jan 15 12:34 " + esc + "[0m" + esc + "[01;34mx"),
        {ftpstUNIX, "-rw-r--r-- 1 u g 5 Jan 15 12:34 " + esc + "[nothing", true,
         Entry(esc + "[nothing", "5", "01/15/03 12:34 PM", "u", "g")},
        // A line starting with a digit is DOS-style under any type.
        {ftpstUNIX, "06-24-03  12:34PM       <DIR>          My Files", true,
         Dir(Entry("My Files", "0", "06/24/03 12:34 PM"))},
        // Types without a layout of their own only read those.
        Rejected(ftpstAutoDetect, "-rw-r--r-- 1 u g 5 Jan 15 12:34 a.txt"),
        Rejected(ftpstMacFtpd, "-rw-r--r-- 1 u g 5 Jan 15 12:34 a.txt"),
        {ftpstClix, "06-24-03  01:15PM  1234 x.txt", true,
         Entry("x.txt", "1234", "06/24/03 01:15 PM")},
    });
}

TEST(ListingParse, WindowsNt) {
    CheckParses({
        {ftpstWin2K, "06-24-03  12:34PM       <DIR>          My Files", true,
         Dir(Entry("My Files", "0", "06/24/03 12:34 PM"))},
        {ftpstWin2K, "06-24-03  01:15PM               1234 report.txt", true,
         Entry("report.txt", "1234", "06/24/03 01:15 PM")},
        {ftpstWin2K, "06-24-03  12:05AM               1234 midnight.txt", true,
         Entry("midnight.txt", "1234", "06/24/03 12:05 AM")},
        {ftpstWin2K, "06-24-03  12:34PM               1234 x -> y", true,
         Entry("x", "1234", "06/24/03 12:34 PM")},
        {ftpstWin2K, "xx-24-03  12:34PM  5 bad date", true, Entry("bad date", "5", "")},
        Rejected(ftpstWin2K, "06-24-03  12:34PM  <DIR>  *.*"),
        Rejected(ftpstWin2K, ""),
        // UNIX-style listing from an NT server.
        {ftpstWin2K, "-rw-r--r-- 1 owner group 5 Jan 15 12:34 unix.txt", true,
         Entry("unix.txt", "5", "01/15/03 12:34 PM", "owner", "group")},
    });
}

TEST(ListingParse, MacOsAndNetware) {
    CheckParses({
        {ftpstMacOS, "-rw-r--r--  0  1234  5678 Jan 15 12:34 file name", true,
         Entry("file name", "5678", "01/15/03 12:34 PM")},
        {ftpstMacOS, "drwxr-xr-x  folder  3 Jan 15 12:34 Folder", true,
         Dir(Entry("Folder", "3", "01/15/03 12:34 PM"))},
        {ftpstMacOS, "lrwxr-xr-x  0  1  2 Jan 5 2001 alias -> target", true,
         Link(Entry("alias", "2", "01/05/01 12:00 AM"))},
        // An empty name is accepted here; the time, being the last word, reads empty.
        {ftpstMacOS, "-rw-r--r--  0  1234  5678 Jan 15 12:34", true,
         Entry("", "5678", "01/15/15 12:00 AM")},
        Rejected(ftpstMacOS, "total 3"),
        {ftpSTNetware, "d [R----F--] supervisor            512       Jan 16 18:53    login", true,
         Dir(Entry("login", "512", "01/16/03 06:53 PM"))},
        {ftpSTNetware, "- [RWCEAFMS] rhesus             214059       Oct 20 2002    cx.exe", true,
         Entry("cx.exe", "214059", "10/20/02 12:00 AM")},
        // Word 3 is no 32-bit number: one more column before the size.
        {ftpSTNetware, "- [RWCEAFMS] 1 owner 214059 Oct 20 15:27 with owner.txt", true,
         Entry("with owner.txt", "214059", "10/20/02 03:27 PM")},
        {ftpSTNetware, "- [RWCEAFMS] owner 3000000000 999 Oct 20 15:27 big.iso", true,
         Entry("big.iso", "999", "10/20/02 03:27 PM")},
        Rejected(ftpSTNetware, "d [R----F--] x y zz"),  // 19 characters
        {ftpSTNetware, "d [R----F--] x y zz ", true, Dir(Entry("", "zz", "12/01/80 12:00 AM"))},
    });
}

TEST(ListingParse, Os2) {
    CheckParses({
        {ftpstOS2, "     0           DIR   05-12-97   16:44  PSFONTS", true,
         Dir(Entry("PSFONTS", "0", "05/12/97 16:44"))},
        {ftpstOS2, "    36611      A          04-23-103   10:57  OS2KRNL", true,
         Entry("OS2KRNL", "36611", "04/23/103 10:57")},
        {ftpstOS2, "  1234  12-02-98  10:22  file name.txt", true,
         Entry("file name.txt", "1234", "12/02/98 10:22")},
    });
}

TEST(ListingParse, MainframeLayouts) {
    CheckParses({
        Rejected(ftpstMVS, "Volume Unit    Referred Ext Used Recfm Lrecl BlkSz Dsorg Dsname"),
        Rejected(ftpstMVS, "容量单位    Referred Ext Used Recfm Lrecl BlkSz Dsorg Dsname"),
        {ftpstMVS, "WYOSPT 3420   2003/06/24  1  200  FB      80  8000  PS  BOOK.PUB", true,
         Entry("BOOK.PUB", "8000", "06/24/03 12:00 AM")},
        {ftpstMVS, "WYOSPT 3420   2003/06/24  1  200  U       80  8000  PO  LOAD LIB", true,
         Dir(Entry("LOAD LIB", "8000", "06/24/03 12:00 AM"))},
        // Migrated data sets have no columns; the line is still an entry.
        {ftpstMVS, "Migrated                     OLD.DATA", true, Entry("", "", "/ 12:00 AM")},
        {ftpstVM, "PROFILE  EXEC     V         19          1          1 1/29/98 12:13:41 USER01",
         true, Entry("PROFILE.EXEC", "19", "1/29/98 12:13:41")},
        {ftpstVM, "x", true, Entry(".", "", " ")},
        {ftpstVMVPS, "USR001 FILE1 1234 a b c 12:34 06/24/03 x", true,
         Entry(".FILE1", "1234", "06/24/03 12:34")},
        Rejected(ftpstVMVPS, "====== ====== ===="),
        Rejected(ftpstVMVPS, "总计: 12 files"),
        Rejected(ftpstVMVPS, "USR001 12 rf trks used"),
        Rejected(ftpstVMVPS, "USR001 磁道限制 30"),
    });
}

TEST(ListingParse, Vms) {
    CheckParses({
        {ftpstVmsMultinet, "SUB.DIR;1  1/3  24-JUN-2003 12:34:56 [G,O] (RWE,RWE,RE,E)", true,
         Dir(Entry("SUB", "1/3", "24-JUN-2003 12:34:56"))},
        {ftpstVmsUcx, "README.TXT;12   12/24  24-JUN-2003 12:34:56 [G,O] (RWED,RWED,RE,)", true,
         Entry("README.TXT", "12/24", "24-JUN-2003 12:34:56")},
        Rejected(ftpstVmsMultinet, "Directory DISK$USER:[ME]"),
        Rejected(ftpstVmsMultinet, "Total of 2 files, 13/27 blocks."),
        {ftpstVmsMultinet, ".DIR;1 1/3 24-JUN-2003 12:34:56 [G,O]", true,
         Dir(Entry("", "1/3", "24-JUN-2003 12:34:56"))},
    });
}

// The wrapped-name sequences need one parser across several lines.
TEST(ListingParse, VmsWrappedNameIsJoinedWithTheNextLine) {
    FixedClock clock(kNow);
    TListingParser parser(clock, LocaleFormats::TestLocale());
    TListingEntry entry;
    EXPECT_FALSE(parser.ParseListingLine(ftpstVmsMultinet, "VERYLONGFILENAME.TXT;1", entry));
    EXPECT_EQ(parser.PendingVmsLine(), "VERYLONGFILENAME.TXT;1");
    ASSERT_TRUE(parser.ParseListingLine(ftpstVmsMultinet,
                                        "   12/24  24-JUN-2003 12:34:56 [G,O] (RWED)", entry));
    EXPECT_EQ(entry, Entry("VERYLONGFILENAME.TXT", "12/24", "24-JUN-2003 12:34:56"));
    EXPECT_EQ(parser.PendingVmsLine(), "");

    // A line that starts with a blank has no name in front: it waits for the next line too.
    EXPECT_FALSE(parser.ParseListingLine(ftpstVmsUcx, " A.TXT;1 1/3 x y", entry));
    EXPECT_EQ(parser.PendingVmsLine(), " A.TXT;1 1/3 x y");
}

TEST(ListingParse, VmsWrappedNameCarriesIntoTheNextListingOfTheSameSessionOnly) {
    FixedClock clock(kNow);
    TListingParser session(clock, LocaleFormats::TestLocale());
    TListingParser browse(clock, LocaleFormats::TestLocale());
    TListingEntry entry;
    // The last line of one listing wraps...
    EXPECT_FALSE(session.ParseListingLine(ftpstVmsMultinet, "LONG.TXT;1", entry));
    // ... the other connection's listing is not affected ...
    ASSERT_TRUE(
        browse.ParseListingLine(ftpstVmsMultinet, "B.TXT;1 1/3 24-JUN-2003 12:00:00 x", entry));
    EXPECT_EQ(entry.Name, "B.TXT");
    EXPECT_EQ(browse.PendingVmsLine(), "");
    // ... and the session's next listing starts with the carried text.
    ASSERT_TRUE(
        session.ParseListingLine(ftpstVmsMultinet, "A.TXT;1 1/3 24-JUN-2003 12:00:00 x", entry));
    EXPECT_EQ(entry, Entry("LONG.TXT", "1/3", "24-JUN-2003 12:00:00"));
}

TEST(ListingParse, VmsCarriedTextIsBounded) {
    TListingParser parser;
    TListingEntry entry;
    std::string flood = "X;1";
    EXPECT_FALSE(parser.ParseListingLine(ftpstVmsMultinet, flood, entry));
    EXPECT_EQ(parser.PendingVmsLine(), flood);
    // A server that never sends a blank cannot make the carried text grow without end.
    for (int i = 0; i < 5000; ++i) parser.ParseListingLine(ftpstVmsMultinet, flood, entry);
    EXPECT_LE(parser.PendingVmsLine().size(), 8192u);
}

TEST(ListingDates, UnixDateText) {
    struct Case {
        DateTime now;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {kNow, "Jun 24 12:34", "06/24/03 12:34 PM"},
        {kNow, "Jan 5 2001", "01/05/01 12:00 AM"},
        {kNow, "Mar 04 2020", "03/04/20 12:00 AM"},
        {kNow, "Jan 5 1:05", "01/05/03 01:05 AM"},  // one-digit hour after a one-digit day
        {kNow, "Jan 15 1:05", "01/15/03 01:05 AM"},
        // The year rule: a day more than one day after now belongs to last year.
        {kNow, "Jul 2 23:59", "07/02/03 11:59 PM"},
        {kNow, "Jul 3 00:00", "07/03/02 12:00 AM"},
        {{2003, 7, 1, 0, 0, 0}, "Jul 2 08:00", "07/02/03 08:00 AM"},  // exactly one day: this year
        {{2003, 6, 30, 23, 59, 0}, "Jul 2 08:00", "07/02/02 08:00 AM"},
        {{2003, 1, 1, 8, 0, 0}, "Dec 31 23:59", "12/31/02 11:59 PM"},
        // The day must exist in the current year, even when it would then move to a leap year.
        {{2005, 1, 10, 8, 0, 0}, "Feb 29 10:00", "12/01/80 12:00 AM"},
        {{2004, 3, 10, 8, 0, 0}, "Feb 29 10:00", "02/29/04 10:00 AM"},
        {{2003, 3, 10, 8, 0, 0}, "Feb 29 10:00", "12/01/80 12:00 AM"},
        {kNow, "Feb 29 2004", "02/29/04 12:00 AM"},
        // Unreadable dates.
        {kNow, "Feb 29 2003", "12/01/80 12:00 AM"},
        {kNow, "jan 5 2001", "12/01/80 12:00 AM"},
        {kNow, "Foo 5 2001", "12/01/80 12:00 AM"},
        {kNow, "Jan xx 2001", "12/01/80 12:00 AM"},
        {kNow, "Jan 32 2001", "12/01/80 12:00 AM"},
        {kNow, "Jan 0 2001", "12/01/80 12:00 AM"},
        {kNow, "Jan 5 25:00", "12/01/80 12:00 AM"},
        {kNow, "Jan 5 12:60", "12/01/80 12:00 AM"},
        {kNow, "Jan 5 12:", "12/01/80 12:00 AM"},
        {kNow, "Jan 5 20x1", "12/01/80 12:00 AM"},
        {kNow, "Jan", "12/01/80 12:00 AM"},
        {kNow, "", "12/01/80 12:00 AM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(UnixDateText(c.text, c.now, LocaleFormats::TestLocale()), c.expected);
    }
}

TEST(ListingDates, FollowTheLocaleExceptTheUnreadableText) {
    EXPECT_EQ(UnixDateText("Jun 24 12:34", kNow, Iso24Locale()), "2003-06-24 12:34");
    EXPECT_EQ(UnixDateText("Jun 99 12:34", kNow, Iso24Locale()), "12/01/80 12:00 AM");
    EXPECT_EQ(DosDateText("06-24-03 01:15PM", Iso24Locale()), "2003-06-24 13:15");

    FixedClock clock(kNow);
    TListingParser parser(clock, Iso24Locale());
    TListingEntry entry;
    ASSERT_TRUE(parser.ParseListingLine(ftpstUNIX, "-rw-r--r-- 1 u g 5 Jan 5 2001 a", entry));
    EXPECT_EQ(entry.DateText, "2001-01-05 00:00");
}

TEST(ListingDates, DosDateText) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"06-24-03 12:34PM", "2003-06-24 12:34"},
        {"06-24-03 01:15PM", "2003-06-24 13:15"},
        {"06-24-03 11:59PM", "2003-06-24 23:59"},
        {"06-24-03 12:05AM", "2003-06-24 00:05"},  // 12 AM is midnight
        {"06-24-03 01:15AM", "2003-06-24 01:15"},
        {"06-24-03 13:15", "2003-06-24 13:15"},  // 24-hour listings carry no marker
        {"06-24-03 12:15", "2003-06-24 12:15"},
        {"06-24-03 1:15PM", "2003-06-24 13:15"},
        // Two-digit years.
        {"06-24-70 12:00PM", "1970-06-24 12:00"},
        {"06-24-99 12:00PM", "1999-06-24 12:00"},
        {"06-24-00 12:00PM", "2000-06-24 12:00"},
        {"06-24-69 12:00PM", "2069-06-24 12:00"},
        {"06-24-2003 12:00PM", "2020-06-24 12:00"},  // only the first two digits are the year
        // Unreadable parts leave the date empty.
        {"06-24-xx 12:34PM", ""},
        {"06-24--1 12:34PM", ""},
        {"13-24-03 12:34PM", ""},
        {"06-31-03 12:34PM", ""},
        {"ab-24-03 12:34PM", ""},
        {"06-xx-03 12:34PM", ""},
        {"06-24-03 1234PM", ""},
        {"06-24-03 ab:34PM", ""},
        {"06-24-03 11:xxAM", ""},
        {"06-24-03 11:75AM", ""},
        {"06-24-03 13:00PM", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DosDateText(c.text, Iso24Locale()), c.expected);
    }
}

TEST(ListingRecords, OneEscapedRecordPerInputLine) {
    FixedClock clock(kNow);
    TListingParser parser(clock, LocaleFormats::TestLocale());
    std::istringstream in(
        "drwxr-xr-x 2 u g 512 Jan 5 2001 tab\there\r\n"
        "total 2\r\n"
        "\n"
        "-rw-r--r-- 1 u g 5 Jan 5 2001 \x1b"
        "back\\slash");  // no line end after the last line
    std::ostringstream out;
    EXPECT_EQ(WriteListingRecords(in, out, ftpstUNIX, parser), 2);
    EXPECT_EQ(out.str(),
              "1\ttab\\there\t1\t0\t512\t01/05/01 12:00 AM\tu\tg\n"
              "0\t\t0\t0\t\t\t\t\n"
              "0\t\t0\t0\t\t\t\t\n"
              "1\t\\x1bback\\\\slash\t0\t0\t5\t01/05/01 12:00 AM\tu\tg\n");
}

}  // namespace
}  // namespace quillon
