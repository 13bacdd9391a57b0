/*
 * Tests the connection history kept in the History section as numbered keys h1, h2 and so on. It
 * covers building an entry from host, user, scrambled password and port, the masked text shown for
 * an entry, and ConnectionHistory, which loads, records, caps at kHistoryLimit and clears the
 * list. The password sits in the entry after kScrambleMarker, and HistoryPassword gives it back by
 * list position. The fixture opens a write-through IniFile in a temporary folder, so each record
 * reaches the file and a second ConnectionHistory on it sees the same list.
 */
#include "settings/History.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/PasswordScramble.h"
#include "support/TempDir.h"

namespace quillon::test {
namespace {

// An empty password is stored as this marker alone.
const std::string kMarker(1, kScrambleMarker);

class HistoryTest : public ::testing::Test {
  protected:
    HistoryTest() : file(dir.File("quillon.ini"), IniFile::Mode::WriteThrough, true) {}

    TempDir dir;
    IniFile file;
    // Declared after file, so the IniFile it is bound to is already built when it is constructed.
    ConnectionHistory history{file};
};

TEST(HistoryEntry, AnonymousNamedAndPorts) {
    struct Case {
        const char* user;
        const char* port;
        const char* display;
        bool hasPassword;
    } cases[] = {
        {"", "", "ftp.example.org", false},
        {"anonymous", "21", "ftp.example.org", false},
        {"anonymous", "2121", "ftp.example.org:2121", false},
        {"", "x", "ftp.example.org:x", false},
        {"bob", "", "ftp.example.org:bob:********", true},
        {"bob", "21", "ftp.example.org:bob:********", true},
        {"bob", "2121", "ftp.example.org:bob:********:2121", true},
    };
    // An anonymous or empty user shows the host only, with port 21 left out. Any other port, even
    // one that is not a number, is appended, and a named user adds the user and a masked password.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " port " + c.port);
        std::string entry = HistoryEntry("ftp.example.org", c.user, "secret", c.port);
        // Only entries with a named user carry the marker.
        EXPECT_EQ(entry.find(kScrambleMarker) != std::string::npos, c.hasPassword);
        EXPECT_EQ(HistoryDisplayText(entry), c.display);
    }
    EXPECT_EQ(HistoryEntry("h", "bob", "", ""), "h:bob:" + kMarker);
    EXPECT_EQ(HistoryDisplayText("h:bob:" + kMarker), "h:bob:********");
}

TEST(HistoryEntry, DisplayOfStoredEntries) {
    struct Case {
        std::string entry;
        std::string display;
    } cases[] = {
        {"plain.host", "plain.host"},
        {"host:bob:" + kMarker + "vFwG", "host:bob:********"},
        {"host:bob:" + kMarker + "vFwG:990", "host:bob:********:990"},
        {"host:bob:" + kMarker + "vFwG:", "host:bob:********"},
        {"host:bob:" + kMarker + "vFw9", "host:bob:********"},
        {"host:12:bob:" + kMarker, "host:12:bob:********"},
    };
    // The stored password is always masked to eight stars. A trailing colon with no port is
    // dropped, and a digit ending the scrambled text is not taken as a port. An entry with an
    // extra field before the user still shows in full.
    for (const auto& c : cases) EXPECT_EQ(HistoryDisplayText(c.entry), c.display) << c.entry;
}

TEST_F(HistoryTest, RecordingPutsTheNewestFirstOnce) {
    history.LoadHistory();
    history.RecordHistory(true, "one.example", "", "", "21");
    history.RecordHistory(true, "two.example", "bob", "pw", "2121");
    // The same host, user and port is not added again, and the first password recorded for it
    // stays.
    history.RecordHistory(true, "two.example", "bob", "other", "2121");
    // A false first argument records nothing.
    history.RecordHistory(false, "three.example", "", "", "");
    EXPECT_EQ(history.Items(),
              (std::vector<std::string>{"two.example:bob:********:2121", "one.example"}));
    EXPECT_EQ(file.ReadString("History", "h2", ""), "one.example");
    EXPECT_EQ(history.HistoryPassword(0), "pw") << "the first recording stays";
    EXPECT_EQ(history.HistoryPassword(1), "");
    EXPECT_EQ(history.HistoryPassword(2), "");

    // A fresh object on the same file loads the same list, so every record was written.
    ConnectionHistory reopened(file);
    reopened.LoadHistory();
    EXPECT_EQ(reopened.Items(), history.Items());
}

TEST_F(HistoryTest, TheSixteenthEntryDropsTheOldest) {
    history.LoadHistory();
    // After sixteen records the oldest, host1, is gone, leaving host16 down to host2: fifteen
    // entries.
    for (int i = 1; i <= 16; ++i)
        history.RecordHistory(true, "host" + std::to_string(i), "", "", "");
    ASSERT_EQ(history.Items().size(), kHistoryLimit);
    EXPECT_EQ(history.Items().front(), "host16");
    EXPECT_EQ(history.Items().back(), "host2");
    // The dropped entry's key is removed from the file rather than left behind.
    EXPECT_FALSE(file.KeyExists("History", "h16"));
}

TEST_F(HistoryTest, LoadingSkipsOddEntriesButEndsAtTheFirstGap) {
    std::string longEntry(1024, 'x');
    // Per the expected list, a, the 1024-byte entry and 主 are skipped, while 主机 is kept. The
    // missing h7 ends loading before h8 is read.
    dir.Write("quillon.ini", "[History]\nh1=a\nh2=" + longEntry + "\nh3=主\nh4=主机" +
                                 "\nh5=good.host\nh6=bob.host:bob:" + ScramblePassword("pw") +
                                 "\nh8=after.gap\n");
    history.LoadHistory();
    EXPECT_EQ(history.Items(),
              (std::vector<std::string>{"主机", "good.host", "bob.host:bob:********"}));
    EXPECT_EQ(history.HistoryPassword(2), "pw")
        << "positions map to the entries behind them even after skipped ones";
}

TEST_F(HistoryTest, RecordingKeepsHandEditedEntriesAndDropsEmptyOnes) {
    // Loading stops at the empty h2. Recording then keeps the later hand-edited keys in file
    // order, h5 before h3, and drops the empty one.
    dir.Write("quillon.ini", "[History]\nh1=old.one\nh2=\nh5=old.five\nh3=old.three\n");
    history.LoadHistory();
    EXPECT_EQ(history.Items(), std::vector<std::string>{"old.one"});
    history.RecordHistory(true, "new.host", "", "", "");
    EXPECT_EQ(history.Items(),
              (std::vector<std::string>{"new.host", "old.one", "old.five", "old.three"}));
}

TEST_F(HistoryTest, PasswordsSurviveColonsAndPorts) {
    // "%" scrambles to ":", the byte the entry is split at; a filler digit at the end could pass
    // for a port suffix.
    const char* passwords[] = {"%", "a%b", "%%%", "pass:word", "", "9", "长密码"};
    history.LoadHistory();
    int n = 0;
    for (const char* password : passwords) {
        for (const char* port : {"", "2121"}) {
            std::string host(1, 'h');
            host += std::to_string(n++);
            // Each pass uses a new host, so every record goes to the front instead of matching an
            // earlier entry.
            history.RecordHistory(true, host, "bob", password, port);
            EXPECT_EQ(history.HistoryPassword(0), password) << host << " port " << port;
            std::string display = host + ":bob:********";
            if (*port) display += ":2121";
            EXPECT_EQ(history.Items().front(), display);
        }
    }
}

TEST_F(HistoryTest, FillerDigitsNeverEndAnEntry) {
    // Repeated many times so that a trailing digit would show up if filler could ever end an
    // entry.
    for (int i = 0; i < 200; ++i) {
        std::string entry = HistoryEntry("h", "u", "x", "");
        EXPECT_FALSE(entry.back() >= '0' && entry.back() <= '9') << entry;
        // Unscrambling from the marker to the end gives the password back, so the filler does not
        // change it.
        EXPECT_EQ(UnscramblePassword(entry.substr(entry.find(kScrambleMarker))), "x");
    }
}

TEST_F(HistoryTest, ClearingEmptiesListAndSection) {
    history.LoadHistory();
    history.RecordHistory(true, "one.example", "", "", "");
    history.ClearHistory();
    EXPECT_TRUE(history.Items().empty());
    // Clearing removes the whole section from the file. A position in the now empty list gives an
    // empty password.
    EXPECT_FALSE(file.SectionExists("History"));
    EXPECT_EQ(history.HistoryPassword(0), "");
}

}  // namespace
}  // namespace quillon::test
