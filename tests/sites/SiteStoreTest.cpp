/*
 * Tests SiteStore, which keeps site records, group lists, the import flag and last-used data in
 * sites.ini, and per-site counters and bookmarks in stats.dat, both in one directory. Every
 * fixture test runs under a fixed test locale so date and number text is predictable. The tests
 * cover byte-exact round trips, which keys get written, and how numbered lists end at their first
 * gap. They also check that sites and groups cannot overwrite the store's own sections, and how
 * damaged counters read. Statistics may wait in memory within a write interval, while every other
 * change must reach disk before the call returns.
 */
#include "sites/SiteStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/Locale.h"
#include "platform/PasswordScramble.h"
#include "support/TempDir.h"

namespace quillon::test {
namespace {

// A one-character string holding the scramble marker alone, which is the stored password when "no
// password" is ticked with an empty password.
const std::string kMarker(1, kScrambleMarker);

// SetUp installs the test locale so dates and counters format the same everywhere. TearDown puts
// back the environment's locale so later tests are not affected.
class SiteStoreTest : public ::testing::Test {
  protected:
    void SetUp() override { SetCurrentLocale(LocaleFormats::TestLocale()); }
    void TearDown() override { SetCurrentLocale(LocaleFormats::FromEnvironment()); }

    // Each call opens a new store over the same directory, so a second Open sees only what has
    // reached the files.
    SiteStore Open() const { return SiteStore::InDirectory(dir.path() + "/"); }

    TempDir dir;
};

// Every field is filled with text that tests the file format: non-ASCII names, '=' ';' '#' and
// brackets in the password, a non-numeric timeout, and '=' inside a comment line.
SiteRecord RichSite() {
    SiteRecord s;
    s.host = "ftp.example.org";
    s.port = "2121";
    s.user = "张三";
    // Scrambled once and kept static, since the fillers vary between calls and two RichSite()
    // results must compare equal.
    static const std::string pass = ScramblePassword("p@ss=word;#[x]");  // fillers vary
    s.pass = pass;
    s.account = "acct";
    s.localDir = "/home/me/下载";
    s.remoteDir = "/pub/a b";
    s.localFilter = "*.txt";
    s.remoteFilter = "*.c";
    s.resume = "opaque";
    s.retry = "3";
    s.timeout = "seven";  // the editor accepts any text
    s.options = "112112121212100";
    s.comment = {"first line", "second = line", "第三行"};
    return s;
}

TEST_F(SiteStoreTest, WrittenStoreReadsBackIdentically) {
    std::vector<std::string> groups{"Work", "我的服务器", "Empty group"};
    std::vector<std::string> workSites{"Alpha", "站点 二", "Bare"};
    SiteRecord anonymous;
    anonymous.host = "mirror.example.net";
    anonymous.options = "3000000";
    SiteRecord bare;  // a site just added: no host yet
    bare.options = "300000000000000";
    std::string firstFile;
    {
        SiteStore store = Open();
        // The import flag lives in memory until WriteGroups writes it with the group list.
        store.SetImportFlag(1);
        ASSERT_TRUE(store.WriteGroups(groups));
        ASSERT_TRUE(store.WriteGroupSites("Work", workSites));
        ASSERT_TRUE(store.WriteSite("Alpha", RichSite()));
        ASSERT_TRUE(store.WriteSite("站点 二", anonymous));
        ASSERT_TRUE(store.WriteSite("Bare", bare));
        ASSERT_TRUE(store.WriteGroupSites("我的服务器", {"Mirror"}));
        ASSERT_TRUE(store.WriteSite("Mirror", anonymous));
        ASSERT_TRUE(store.WriteGroupSites("Empty group", {}));
        ASSERT_TRUE(store.WriteLastData(1, "Mirror"));
        store.RecordTransfer("Alpha", TransferDirection::Download, 123456789);
        // Flush is needed before sites.ini is read directly, so the file holds every write.
        ASSERT_TRUE(store.Flush());
        firstFile = dir.Read("sites.ini");
    }

    // A new store reads only the files, so every check below tests what was actually persisted.
    SiteStore again = Open();
    EXPECT_EQ(again.ImportFlag(), 1);
    EXPECT_EQ(again.ReadGroups(), groups);
    EXPECT_EQ(again.ReadGroupSites("work"), workSites) << "group names compare without case";
    EXPECT_TRUE(again.ReadGroupSites("Empty group").empty());
    EXPECT_EQ(again.ReadSite("Alpha"), RichSite());
    EXPECT_EQ(again.ReadSite("站点 二"), anonymous);
    EXPECT_EQ(again.ReadSite("Bare"), bare);
    EXPECT_EQ(again.ReadLastGroup(), 1);
    EXPECT_EQ(again.ReadLastSite(), "Mirror");
    EXPECT_EQ(again.ReadStatistics("Alpha").bytesDown, 123456789);

    // Writing what was read gives the same file, byte for byte.
    std::string copyPath = dir.path() + "/copy/";
    ASSERT_EQ(mkdir(copyPath.c_str(), 0700), 0);
    // A separate directory gives the copy its own sites.ini to compare against the first.
    SiteStore copy = SiteStore::InDirectory(copyPath);
    copy.SetImportFlag(again.ImportFlag());
    copy.WriteGroups(again.ReadGroups());
    for (const auto& group : again.ReadGroups()) {
        copy.WriteGroupSites(group, again.ReadGroupSites(group));
        for (const auto& site : again.ReadGroupSites(group))
            copy.WriteSite(site, again.ReadSite(site));
    }
    copy.WriteLastData(again.ReadLastGroup(), again.ReadLastSite());
    ASSERT_TRUE(copy.Flush());
    std::string copied;
    ASSERT_TRUE(ReadWholeFile(copyPath + "sites.ini", copied));
    // Equal bytes show that reading loses nothing and that writing the same data is deterministic.
    EXPECT_EQ(copied, firstFile);
}

TEST_F(SiteStoreTest, KeysAreWrittenOnlyUnderTheirConditions) {
    SiteStore store = Open();
    SiteRecord s;
    s.host = "h";
    s.port = "21";
    s.options = "300000000000000";
    ASSERT_TRUE(store.WriteSite("S", s));
    // Port "21" is not written, and neither are the empty fields, so only the host and options
    // keys appear.
    EXPECT_EQ(store.Sites().KeyNames("S"), (std::vector<std::string>{"IP", "Options"}));

    s.port = "";
    ASSERT_TRUE(store.WriteSite("S", s));
    EXPECT_FALSE(store.Sites().KeyExists("S", "端口")) << "an empty port is not written";

    s.port = "990";
    s.user = "u";
    s.comment = {"", "kept", "   ", "also kept"};
    ASSERT_TRUE(store.WriteSite("S", s));
    // A port other than the default is written.
    EXPECT_EQ(store.Sites().ReadString("S", "端口", ""), "990");
    EXPECT_EQ(store.ReadSite("S").comment, (std::vector<std::string>{"kept", "also kept"}))
        << "blank comment lines would end the list and hide the lines after them";
}

TEST_F(SiteStoreTest, PortReadsAs21WhenMissingAndEmptyWhenStoredEmpty) {
    // Section B stores an empty port, section C spells its section and host key in another case.
    dir.Write("sites.ini", "[A]\nIP=a\n[B]\nIP=b\n端口=\n[C]\nip=c\n端口=2121\n");
    SiteStore store = Open();
    // A missing port reads as "21" but a stored empty port stays empty. Lookup of the section "c"
    // and the key "ip" ignores case.
    EXPECT_EQ(store.ReadSite("A").port, "21");
    EXPECT_EQ(store.ReadSite("B").port, "");
    EXPECT_EQ(store.ReadSite("c").port, "2121");
}

// Anonymous sites store an empty user, and a blank user otherwise becomes "?". A non-empty
// password is always scrambled. An empty one becomes the bare marker when "no password" is ticked,
// except for anonymous sites, and stays empty otherwise.
TEST(SitePasswordRule, UserAndPasswordAsTheEditorStoresThem) {
    struct Case {
        const char* user;
        const char* password;
        bool noPasswordTicked;
        bool anonymous;
        std::string storedUser;
        std::string storedPass;  // "scrambled" stands for ScramblePassword(password)
    } cases[] = {
        {"bob", "secret", false, false, "bob", "scrambled"},
        {"bob", "secret", true, false, "bob", "scrambled"},
        {"bob", "", true, false, "bob", kMarker},
        {"bob", "", false, false, "bob", ""},
        {"", "", true, false, "?", kMarker},
        {"", "", false, false, "?", ""},
        {"ignored", "", true, true, "", ""},
        {"", "me@example.com", false, true, "", "scrambled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + "/" + c.password);
        EXPECT_EQ(StoredSiteUser(c.user, c.anonymous), c.storedUser);
        std::string stored = StoredSitePassword(c.password, c.noPasswordTicked, c.anonymous);
        if (c.storedPass == "scrambled") {
            // Scrambling adds one marker character plus two per password character: "secret" (6)
            // gives 13.
            EXPECT_EQ(stored.size(), 1 + 2 * std::string(c.password).size());
            EXPECT_EQ(UnscramblePassword(stored), c.password);
        } else {
            EXPECT_EQ(stored, c.storedPass);
        }
    }
}

TEST_F(SiteStoreTest, NumberedListsEndAtTheFirstGap) {
    // g2 and s2 are missing or empty, and n2 and f2 are absent, so each list should stop after its
    // first entry.
    dir.Write("sites.ini",
              "[_Groups_]\ng1=One\ng3=Three\n[_One_]\ns1=A\ns2=\ns3=C\n"
              "[A]\nIP=a\nn1=line\nn3=lost\n");
    dir.Write("stats.dat", "[A]\nf1=x:/x\nf3=z:/z\n");
    SiteStore store = Open();
    // Numbered keys are read from 1 upward and reading stops at the first missing or empty one, so
    // "Three", "C", "lost" and "z:/z" are never seen.
    EXPECT_EQ(store.ReadGroups(), (std::vector<std::string>{"One"}));
    EXPECT_EQ(store.ReadGroupSites("One"), (std::vector<std::string>{"A"}));
    EXPECT_EQ(store.ReadSite("A").comment, (std::vector<std::string>{"line"}));
    EXPECT_EQ(store.Stats().ReadList("A", "f"), (std::vector<std::string>{"x:/x"}));

    // Rewriting closes the gaps.
    ASSERT_TRUE(store.WriteGroups({"One", "Two"}));
    // Rewriting numbers the list afresh from g1, and the import flag is written after the group
    // keys.
    EXPECT_EQ(store.Sites().KeyNames("_Groups_"), (std::vector<std::string>{"g1", "g2", "Import"}));
}

TEST_F(SiteStoreTest, ImportFlagIsReadAtOpeningAndWrittenWithTheGroups) {
    {
        SiteStore store = Open();
        // A missing Import key reads as 0.
        EXPECT_EQ(store.ImportFlag(), 0) << "missing means 0";
        store.SetImportFlag(1);
        EXPECT_FALSE(store.Sites().KeyExists("_Groups_", "Import")) << "in memory only";
        ASSERT_TRUE(store.WriteGroups({"G"}));
    }
    EXPECT_EQ(Open().ImportFlag(), 1);
    // Both the section name and the key are matched without case. A value that is not a number
    // reads as 0.
    dir.Write("sites.ini", "[_groups_]\nimport=junk\n");
    EXPECT_EQ(Open().ImportFlag(), 0);
}

// A site exists only if its section has a non-empty host. The name is matched without case, and an
// empty name never matches.
TEST_F(SiteStoreTest, SiteExistsOnlyWithAHost) {
    dir.Write("sites.ini", "[Full]\nIP=h\n[Empty]\nIP=\n[NoHost]\nUser=u\n");
    SiteStore store = Open();
    EXPECT_TRUE(store.SiteExists("Full"));
    EXPECT_TRUE(store.SiteExists("FULL"));
    EXPECT_FALSE(store.SiteExists("Empty"));
    EXPECT_FALSE(store.SiteExists("NoHost"));
    EXPECT_FALSE(store.SiteExists("Missing"));
    EXPECT_FALSE(store.SiteExists(""));
}

// The store reserves _Groups_, _lastdata_ and one _Name_ section per group for its lists.
// WriteSite refuses those names, and WriteGroupSites refuses any group whose list section is
// already taken.
TEST_F(SiteStoreTest, SectionsOfTheStoreItselfCannotBeOverwrittenBySitesOrGroups) {
    SiteStore store = Open();
    ASSERT_TRUE(store.WriteGroups({"Work", "Groups"}));
    ASSERT_TRUE(store.WriteGroupSites("Work", {"A"}));
    SiteRecord s;
    s.host = "h";
    EXPECT_FALSE(store.WriteSite("_Groups_", s));
    EXPECT_FALSE(store.WriteSite("_lastdata_", s));
    EXPECT_FALSE(store.WriteSite("_Work_", s));
    // A group named "Groups" would keep its list in _Groups_, overwriting the group list itself.
    EXPECT_FALSE(store.WriteGroupSites("Groups", {"X"}));
    // DeleteSite on a group list's section leaves that list and the groups untouched.
    store.DeleteSite("_Work_");
    EXPECT_EQ(store.ReadGroups(), (std::vector<std::string>{"Work", "Groups"}));
    EXPECT_EQ(store.ReadGroupSites("Work"), (std::vector<std::string>{"A"}));

    ASSERT_TRUE(store.WriteSite("_Site_", s));
    // Group "Site" would keep its list in _Site_, which already holds a site.
    EXPECT_FALSE(store.WriteGroupSites("Site", {"X"})) << "would erase a site";
    EXPECT_TRUE(store.SiteExists("_Site_"));
}

TEST_F(SiteStoreTest, DeletingASiteRemovesItsStatisticsAndBookmarks) {
    dir.Write("sites.ini", "[_Groups_]\ng1=G\n[_G_]\ns1=A\n[A]\nIP=a\n[B]\nIP=b\n");
    dir.Write("stats.dat", "[A]\nConnectCount=3\nf1=x:/x\n[B]\nConnectCount=1\n");
    SiteStore store = Open();
    // The lowercase name removes section A from both files. B's statistics stay.
    store.DeleteSite("a");
    EXPECT_FALSE(store.Sites().SectionExists("A"));
    EXPECT_FALSE(store.Stats().SectionExists("A"));
    EXPECT_EQ(store.ReadStatistics("B").connectCount, 1);
    EXPECT_EQ(store.ReadGroupSites("G"), (std::vector<std::string>{"A"}))
        << "the group list is the site manager's to rewrite";
}

TEST_F(SiteStoreTest, LoginsAndTransfersAreCounted) {
    SiteStore store = Open();
    // A fixed clock makes the stamped last-connect text predictable.
    FixedClock clock(DateTime{2024, 2, 29, 13, 5, 0});
    // Before any login the last-connect display shows a fixed placeholder instead of a date.
    EXPECT_EQ(DisplayLastConnect(store.ReadStatistics("A")), "未知");
    store.RecordLogin("A", clock);
    store.RecordLogin("A", clock);
    store.RecordTransfer("A", TransferDirection::Upload, 5000000000);
    store.RecordTransfer("A", TransferDirection::Upload, 1);
    store.RecordTransfer("A", TransferDirection::Download, 10);

    SiteStatistics s = store.ReadStatistics("A");
    // The time is written in the test locale's date format and parses back to the clock's instant.
    EXPECT_EQ(s.lastConnect, "02/29/24 01:05 PM");
    EXPECT_EQ(DisplayLastConnect(s), s.lastConnect);
    EXPECT_EQ(ParseDateTime(s.lastConnect), clock.Now());
    EXPECT_EQ(s.connectCount, 2);
    // Byte counts are doubles: 5000000000 + 1 = 5000000001, past 32 bits. It is stored as plain
    // digits and shown with thousands separators.
    EXPECT_EQ(s.bytesUp, 5000000001.0);
    EXPECT_EQ(s.filesUp, 2);
    EXPECT_EQ(s.bytesDown, 10);
    EXPECT_EQ(s.filesDown, 1);
    EXPECT_EQ(store.Stats().ReadString("A", "BytesUp", ""), "5000000001");
    EXPECT_EQ(DisplayCounter(s.bytesUp), "5,000,000,001");

    // Resetting clears the site's counters, so they read as default statistics.
    store.ResetStatistics("A");
    EXPECT_EQ(store.ReadStatistics("A"), SiteStatistics{});
}

// A batch of small files would pay two fsyncs per file: within the write interval the counts
// wait in memory, and reach the disk with FlushStats or the store's end.
TEST_F(SiteStoreTest, TransferCountsAreWrittenInBatches) {
    // A fresh store reads stats.dat, so this returns only what has been written to disk.
    const auto filesOnDisk = [this] {
        return SiteStore::InDirectory(dir.path() + "/").ReadStatistics("A").filesDown;
    };
    {
        SiteStore store = Open();
        // A one-hour interval keeps every count after the first waiting in memory for this test.
        store.SetStatsWriteInterval(std::chrono::hours(1));
        store.RecordTransfer("A", TransferDirection::Download, 10);
        EXPECT_EQ(filesOnDisk(), 1) << "the first count after a while is written at once";
        EXPECT_FALSE(store.StatsWritePending());
        store.RecordTransfer("A", TransferDirection::Download, 10);
        store.RecordTransfer("A", TransferDirection::Download, 10);
        EXPECT_EQ(filesOnDisk(), 1) << "counts within the interval wait";
        EXPECT_TRUE(store.StatsWritePending());
        // The store's own reads include counts that are still waiting.
        EXPECT_EQ(store.ReadStatistics("A").filesDown, 3);
        ASSERT_TRUE(store.FlushStats());
        EXPECT_EQ(filesOnDisk(), 3);
        EXPECT_FALSE(store.StatsWritePending());
        store.RecordTransfer("A", TransferDirection::Download, 10);
        EXPECT_EQ(filesOnDisk(), 3);
        // Moved, the counts belong to the new store alone, which writes them when it ends.
        SiteStore moved(std::move(store));
        EXPECT_TRUE(moved.StatsWritePending());
    }
    EXPECT_EQ(filesOnDisk(), 4) << "the store's end writes what waited";
    SiteStore store = Open();
    // With a zero interval each count is written at once: 4 + 2 = 6 files on disk.
    store.SetStatsWriteInterval(std::chrono::milliseconds(0));
    store.RecordTransfer("A", TransferDirection::Download, 10);
    store.RecordTransfer("A", TransferDirection::Download, 10);
    EXPECT_EQ(filesOnDisk(), 6) << "past the interval every count is written";
}

// Each damaged counter tests a reading rule. "many", "-" and the overflowing "1e999" read as 0.
// "1.5E10" is accepted and " 7 " is read despite its spaces. "1e300" for the connect count clamps
// to INT64_MAX, and a login does not wrap it.
TEST_F(SiteStoreTest, DamagedCountersReadAsZero) {
    dir.Write("stats.dat",
              "[A]\nConnectCount=many\nBytesUp=1.5E10\nBytesDown=1e999\nFilesUp=-\n"
              "FilesDown= 7 \n[B]\nConnectCount=1e300\n");
    SiteStore store = Open();
    SiteStatistics s = store.ReadStatistics("A");
    EXPECT_EQ(s.connectCount, 0);
    EXPECT_EQ(s.bytesUp, 1.5e10);
    EXPECT_EQ(s.bytesDown, 0);
    EXPECT_EQ(s.filesUp, 0);
    EXPECT_EQ(s.filesDown, 7);
    EXPECT_EQ(store.ReadStatistics("B").connectCount, INT64_MAX);
    store.RecordLogin("B");
    EXPECT_EQ(store.ReadStatistics("B").connectCount, INT64_MAX);
}

TEST_F(SiteStoreTest, StatisticsOfARenamedSiteAreWrittenAsDigits) {
    SiteStore store = Open();
    SiteStatistics s;
    s.connectCount = 4;
    s.bytesUp = 1234567890123.0;
    s.filesDown = 2;
    store.WriteStatistics("New", s);
    // An empty last-connect value is left out instead of being written empty.
    EXPECT_FALSE(store.Stats().KeyExists("New", "LastConnect")) << "still absent";
    // Large byte counts are written as digits, not in exponent form.
    EXPECT_EQ(store.Stats().ReadString("New", "BytesUp", ""), "1234567890123");
    EXPECT_EQ(store.ReadStatistics("New"), s);
}

// Hosts match without case, and the first match in the given name order wins, so B is found before
// C. Names with no section are skipped.
TEST_F(SiteStoreTest, FindSiteByHostComparesWithoutCase) {
    dir.Write("sites.ini", "[A]\nIP=one.example\n[B]\nIP=Two.Example\n[C]\nIP=two.example\n");
    SiteStore store = Open();
    std::vector<std::string> names{"A", "B", "C", "Missing"};
    EXPECT_EQ(store.FindSiteByHost(names, "TWO.example"), "B");
    EXPECT_EQ(store.FindSiteByHost(names, "three.example"), "");
    // An empty host matches nothing, not even sites whose host is empty or missing.
    EXPECT_EQ(store.FindSiteByHost(names, ""), "") << "sites without a host are no match";
}

TEST_F(SiteStoreTest, FilesAreOwnerOnlyAndOnlyABatchOfSitesWaitsForAFlush) {
    SiteStore store = Open();
    SiteRecord s;
    s.host = "h";
    s.pass = ScramblePassword("pw");
    // Flushing::Later keeps the site in memory, so sites.ini does not exist yet.
    ASSERT_TRUE(store.WriteSite("A", s, SiteStore::Flushing::Later));
    EXPECT_FALSE(FileExists(dir.File("sites.ini")));
    // Statistics are written at once even while a batch of sites waits.
    ASSERT_TRUE(store.RecordLogin("A"));
    EXPECT_TRUE(FileExists(dir.File("stats.dat")));
    ASSERT_TRUE(store.Flush());
    for (const char* name : {"sites.ini", "stats.dat"}) {
        struct stat st {};
        ASSERT_EQ(stat(dir.File(name).c_str(), &st), 0) << name;
        // Both files are readable and writable by the owner only.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
}

// Each change is in the files when the call returns: a second store reading them sees it.
TEST_F(SiteStoreTest, EveryChangeIsOnDiskAtOnce) {
    dir.Write("sites.ini", "[_Groups_]\ng1=G\n[_G_]\ns1=Old\n[Old]\nIP=old.example\n");
    dir.Write("stats.dat", "[Old]\nConnectCount=4\n");
    SiteRecord site;
    site.host = "new.example";
    site.port = "2121";
    site.user = "bob";
    site.pass = ScramblePassword("pw");
    struct Case {
        const char* name;
        std::function<bool(SiteStore&)> change;
        std::function<bool(const SiteStore&)> seen;
    } cases[] = {
        {"WriteSite", [&](SiteStore& s) { return s.WriteSite("New", site); },
         [](const SiteStore& s) { return s.ReadSite("New").host == "new.example"; }},
        {"AddConnectionSite", [&](SiteStore& s) { return s.AddConnectionSite("G", "New", site); },
         [](const SiteStore& s) {
             // AddConnectionSite writes the site and puts it at the front of the group's list.
             return s.ReadSite("New").port == "2121" &&
                    s.ReadGroupSites("G") == std::vector<std::string>{"New", "Old"};
         }},
        {"WriteSiteDirectory",
         [](SiteStore& s) { return s.WriteSiteDirectory("Old", "RemoteDir", "/pub/"); },
         [](const SiteStore& s) { return s.ReadSite("Old").remoteDir == "/pub/"; }},
        {"SaveLoginCredentials",
         [](SiteStore& s) { return s.SaveLoginCredentials("Old", "carol", "pw"); },
         [](const SiteStore& s) { return s.ReadSite("Old").user == "carol"; }},
        {"DeleteSite", [](SiteStore& s) { return s.DeleteSite("Old"); },
         [](const SiteStore& s) {
             return !s.Sites().SectionExists("Old") && !s.Stats().SectionExists("Old");
         }},
        {"RecordLogin", [](SiteStore& s) { return s.RecordLogin("Old"); },
         [](const SiteStore& s) { return s.ReadStatistics("Old").connectCount == 5; }},
        {"RecordTransfer",
         [](SiteStore& s) { return s.RecordTransfer("Old", TransferDirection::Download, 7); },
         [](const SiteStore& s) { return s.ReadStatistics("Old").bytesDown == 7; }},
        {"WriteStatistics",
         [](SiteStore& s) {
             SiteStatistics statistics;
             statistics.connectCount = 9;
             return s.WriteStatistics("Old", statistics);
         },
         [](const SiteStore& s) { return s.ReadStatistics("Old").connectCount == 9; }},
        {"ResetStatistics", [](SiteStore& s) { return s.ResetStatistics("Old"); },
         [](const SiteStore& s) { return !s.Stats().SectionExists("Old"); }},
        {"WriteImportFlag", [](SiteStore& s) { return s.WriteImportFlag(1); },
         [](const SiteStore& s) { return s.ImportFlag() == 1; }},
        {"WriteGroups",
         [](SiteStore& s) {
             return s.WriteGroups({"G", "H"});
         },
         [](const SiteStore& s) { return s.ReadGroups().size() == 2; }},
        {"WriteGroupSites",
         [](SiteStore& s) {
             return s.WriteGroupSites("G", {"Old", "X"});
         },
         [](const SiteStore& s) { return s.ReadGroupSites("G").size() == 2; }},
        {"WriteLastData", [](SiteStore& s) { return s.WriteLastData(0, "Old"); },
         [](const SiteStore& s) { return s.ReadLastSite() == "Old"; }},
    };
    // Snapshot of the seeded files, restored before each case so the cases do not affect one
    // another.
    const std::string sites = dir.Read("sites.ini"), stats = dir.Read("stats.dat");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("sites.ini", sites);
        dir.Write("stats.dat", stats);
        SiteStore store = Open();
        // The check must fail before the change, or passing afterwards would prove nothing.
        ASSERT_FALSE(c.seen(Open())) << "the case changes nothing";
        ASSERT_TRUE(c.change(store));
        // The store that made the change sees it, and a new store opened on the files must see it
        // too.
        EXPECT_TRUE(c.seen(store));
        EXPECT_TRUE(c.seen(Open())) << "not in the files";
    }
}

TEST_F(SiteStoreTest, AConnectionSiteIsRefusedWhereItWouldOverwriteTheStoresOwnData) {
    dir.Write("sites.ini", "[_Groups_]\ng1=G\n[_G_]\ns1=Old\n[Old]\nIP=old.example\n");
    SiteStore store = Open();
    SiteRecord site;
    site.host = "h";
    // Reserved section names and a blank name are refused.
    for (const char* name : {"_Groups_", "_G_", " "})
        EXPECT_FALSE(store.AddConnectionSite("G", name, site)) << name;
    EXPECT_FALSE(store.AddConnectionSite("Groups", "New", site)) << "its list would be _Groups_";
    // Nothing is written on refusal, and the group list keeps its one entry.
    EXPECT_FALSE(store.Sites().SectionExists("New")) << "nothing written for a refused site";
    EXPECT_EQ(store.ReadGroupSites("G"), std::vector<std::string>{"Old"});
}

TEST_F(SiteStoreTest, ASiteWithoutAHostIsKnownByItsSectionOrItsGroup) {
    // A site with no host is either a name in a group list with no section ("Listed"), or a
    // section whose host is empty or missing.
    dir.Write("sites.ini",
              "[_Groups_]\ng1=G\n[_G_]\ns1=Listed\ns2=Full\n[Full]\nIP=h\n[Empty]\nIP=\n"
              "[NoHost]\nUser=u\n");
    SiteStore store = Open();
    for (const char* name : {"Listed", "listed", "Empty", "NoHost"})
        EXPECT_TRUE(store.SiteWithoutHost(name)) << name;
    // A full site, an unknown name, an empty name and the reserved sections do not count.
    for (const char* name : {"Full", "Missing", "", "_Groups_", "_G_"})
        EXPECT_FALSE(store.SiteWithoutHost(name)) << name;
}

TEST_F(SiteStoreTest, LoginPromptStoresCredentialsWithoutTouchingTheRest) {
    SiteStore store = Open();
    SiteRecord s = RichSite();
    s.user = "?";
    s.pass.clear();
    ASSERT_TRUE(store.WriteSite("A", s));
    // Only the user and the scrambled password change, and the Prompt key is set to "0". Options
    // and the other fields are kept.
    store.SaveLoginCredentials("A", "carol", "pw");
    SiteRecord read = store.ReadSite("A");
    EXPECT_EQ(read.user, "carol");
    EXPECT_EQ(UnscramblePassword(read.pass), "pw");
    EXPECT_EQ(read.options, s.options);
    EXPECT_EQ(store.Sites().ReadString("A", "Prompt", ""), "0");
}

// FormatCounter writes whole numbers in plain digits and turns to exponent form only for very
// large values like 1e20. ParseCounter reads back whatever FormatCounter wrote. It accepts a
// leading '+', but trailing junk, nan, inf and empty text all read as 0.
TEST(SiteCounters, FormatAndParse) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {{0, "0"}, {12, "12"}, {1234567890123.0, "1234567890123"}, {1e20, "1e+20"}};
    for (const auto& c : cases) {
        EXPECT_EQ(FormatCounter(c.value), c.text);
        EXPECT_EQ(ParseCounter(c.text), c.value);
    }
    EXPECT_EQ(ParseCounter("+5"), 5);
    EXPECT_EQ(ParseCounter("5x"), 0);
    EXPECT_EQ(ParseCounter("nan"), 0);
    EXPECT_EQ(ParseCounter("inf"), 0);
    EXPECT_EQ(ParseCounter(""), 0);
}

}  // namespace
}  // namespace quillon::test
