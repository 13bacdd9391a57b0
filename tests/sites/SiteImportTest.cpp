// Importing text site lists and the old version's settings file into a group of the site store.
#include "sites/SiteImport.h"

#include <gtest/gtest.h>

#include "platform/PasswordScramble.h"
#include "platform/TextImport.h"
#include "support/TempDir.h"

namespace quillon::test {
namespace {

// Splits on colons from the left into name, host, user, password and port, and everything after
// the fifth colon stays in the port. With fewer pieces the last piece becomes the password and the
// skipped fields are empty, so n:h gives password h. Every field but the password is trimmed of
// spaces and a trailing carriage return; the password keeps its inner and outer spaces. A line
// with no colon yields nullopt.
TEST(SplitSiteLine, CutsFiveFieldsFromTheLeft) {
    struct Case {
        const char* line;
        std::optional<TSiteLine> fields;
    } cases[] = {
        {"no colon here", std::nullopt},
        {"n:h:u:p:2121", TSiteLine{"n", "h", "u", "p", "2121"}},
        {"n:h:u:p", TSiteLine{"n", "h", "u", "p", ""}},
        {"n:h:x", TSiteLine{"n", "h", "", "x", ""}},
        {"n:h", TSiteLine{"n", "", "", "h", ""}},
        {"n:h:u:p:21:extra", TSiteLine{"n", "h", "u", "p", "21:extra"}},
        {" n : h :u: p w :2121\r", TSiteLine{"n", "h", "u", " p w ", "2121"}},
        {":", TSiteLine{"", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SplitSiteLine(c.line), c.fields);
    }
}

class SiteImportTest : public ::testing::Test {
  protected:
    // Each test starts with groups g and other and a site named taken in other, so imports into g
    // can meet a name used by another group.
    void SetUp() override {
        store_.WriteGroups({"g", "other"});
        SiteRecord site;
        site.host = "elsewhere.example.com";
        store_.WriteSite("taken", site);
        store_.WriteGroupSites("other", {"taken"});
    }
    TempDir dir_;
    SiteStore store_{dir_.File("sites.ini"), dir_.File("stats.dat")};
};

TEST_F(SiteImportTest, TextLinesAddOrUpdateByHost) {
    const std::string text =
        "comment line without the separator\n"
        "one:ftp.example.com:bob:secret:2121\r\n"
        "two:plain.example.com:amy:pw\n"
        "three:port21.example.com:u:p:21\n"
        "ONE-AGAIN:FTP.EXAMPLE.COM::newpw\n"
        "taken:new.example.com:u:p\n"
        "bad=name:bad.example.com:u:p\n"
        "nohost::u:p\n";
    // Of the eight lines, five add or update nothing: one has no colon, taken clashes with an
    // existing site, bad=name has a forbidden character, nohost has no host, and ONE-AGAIN matches
    // site one's host regardless of letter case and so updates it. That leaves three additions and
    // one update.
    const TSiteImportResult result = ImportSiteText(store_, "g", text);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.added, 3);
    EXPECT_EQ(result.updated, 1);
    EXPECT_EQ(ImportCountsMessage(result), "导入完成: 3 新的条目, 1 更新条目.");
    EXPECT_EQ(store_.ReadGroupSites("g"), (std::vector<std::string>{"one", "two", "three"}));
    const SiteRecord one = store_.ReadSite("one");
    EXPECT_EQ(one.host, "FTP.EXAMPLE.COM");
    EXPECT_EQ(one.port, "2121") << "an update without a port keeps it";
    EXPECT_EQ(one.user, "") << "an empty user makes the site anonymous";
    EXPECT_EQ(UnscramblePassword(one.pass), "newpw");
    EXPECT_EQ(one.options, "300000000000000");
    // Site two gave no port and site three gave 21, and neither stores a port key; only a port
    // other than 21 is kept.
    EXPECT_FALSE(store_.Sites().KeyExists("two", "端口"));
    EXPECT_FALSE(store_.Sites().KeyExists("three", "端口"));
    EXPECT_EQ(UnscramblePassword(store_.ReadSite("two").pass), "pw");
    EXPECT_EQ(store_.ReadSite("taken").host, "elsewhere.example.com");
    EXPECT_FALSE(store_.Sites().SectionExists("bad=name"));

    SiteStore reread{dir_.File("sites.ini"), dir_.File("stats.dat")};
    EXPECT_EQ(reread.ReadGroupSites("g").size(), 3u) << "flushed at the end";

    // The same text again matches every line by host or name, so no site is created and the group
    // list keeps three entries.
    const TSiteImportResult again = ImportSiteText(store_, "g", text);
    EXPECT_EQ(again.added, 0) << "a second import duplicates nothing";
    EXPECT_EQ(store_.ReadGroupSites("g").size(), 3u);
}

TEST_F(SiteImportTest, AnExplicitPort21ReplacesAnOtherPortOnUpdate) {
    // The stored 2121 is replaced because the second line names port 21 explicitly; a line with no
    // port, as for site one above, keeps the stored port.
    ImportSiteText(store_, "g", "s:h.example.com:u:p:2121\n");
    ImportSiteText(store_, "g", "s:h.example.com:u:p:21\n");
    EXPECT_FALSE(store_.Sites().KeyExists("s", "端口"));
}

// Group g already lists x and y, and the imported sites are appended after them. Site taken is
// skipped because it already exists, which is why three sites are added, not four.
TEST_F(SiteImportTest, OldSettingsAppendWithoutGapsAndKeepScrambledPasswords) {
    store_.WriteGroupSites("g", {"x", "y"});
    const std::string scrambled = ScramblePassword("kept");
    const std::string old =
        "[Setup]\nUsePasv=0\n"
        "[Servers]\ns1=alpha\ns2=taken\ns3=beta\ns4=gamma\n"
        "[alpha]\nIP=a.example.com\n端口=2121\nUser=u\nPass=" +
        scrambled +
        "\nLocalDir=/l\nRemoteDir=/r\nTransMode=1\n"
        "[taken]\nIP=t.example.com\n"
        "[beta]\nIP=b.example.com\n端口=21\nPass=clear\n"
        "[gamma]\nIP=c.example.com\nTransMode=2\n";
    const TSiteImportResult result = ImportOldSettings(store_, "g", IniFile::FromText(old));
    EXPECT_EQ(result.added, 3);
    EXPECT_EQ(store_.ReadGroupSites("g"),
              (std::vector<std::string>{"x", "y", "alpha", "beta", "gamma"}));
    // A Pass produced by ScramblePassword is copied unchanged, while beta's plain value ends up
    // stored in scrambled form.
    EXPECT_EQ(store_.Sites().Value("alpha", "Pass"), scrambled) << "copied byte for byte";
    EXPECT_EQ(UnscramblePassword(store_.ReadSite("beta").pass), "clear");
    EXPECT_EQ(store_.ReadSite("alpha").port, "2121");
    EXPECT_FALSE(store_.Sites().KeyExists("beta", "端口"));
    // TransMode 1 shows as the leading digit of the options, while gamma's TransMode 2 leaves no
    // Options key at all.
    EXPECT_EQ(store_.ReadSite("alpha").options, "100000000000000");
    EXPECT_FALSE(store_.Sites().KeyExists("gamma", "Options"));
    EXPECT_EQ(store_.ReadSite("alpha").localDir, "/l");
    EXPECT_EQ(store_.ReadSite("alpha").remoteDir, "/r");

    const TSiteImportResult again = ImportOldSettings(store_, "g", IniFile::FromText(old));
    EXPECT_EQ(again.added, 0);
    EXPECT_EQ(store_.ReadGroupSites("g").size(), 5u);

    ImportOldSettings(store_, "Personal", IniFile::FromText(old));
    EXPECT_EQ(store_.ReadGroups(), (std::vector<std::string>{"g", "other", "Personal"}))
        << "a missing group is appended";
}

// Both files are raw bytes with CRLF line ends. The results are compared as UTF-8 names and
// values, so both file readers convert the text before parsing it.
TEST_F(SiteImportTest, FilesInTheGbkCodePageAreConverted) {
    // "站点" and "端口" as a Chinese Windows system writes them.
    const std::string site = "\xd5\xbe\xb5\xe3";
    const std::string port = "\xb6\xcb\xbf\xda";
    const std::string company = "\xb9\xab\xcb\xbe";  // "公司"
    const std::string oldFile =
        dir_.Write("quillon.ini", "[Servers]\r\ns1=" + site + "\r\n[" + site +
                                      "]\r\nIP=gbk.example.com\r\n" + port + "=2200\r\nUser=u\r\n");
    const TSiteImportResult old = ImportOldSettingsFile(store_, "g", oldFile);
    EXPECT_EQ(old.error, "");
    EXPECT_EQ(old.added, 1);
    EXPECT_EQ(store_.ReadSite("站点").host, "gbk.example.com");
    EXPECT_EQ(store_.ReadSite("站点").port, "2200");

    const std::string listFile =
        dir_.Write("sites.txt", company + ":list.example.com:" + company + ":pw\r\n");
    const TSiteImportResult text = ImportSiteTextFile(store_, "g", listFile);
    EXPECT_EQ(text.error, "");
    EXPECT_EQ(store_.ReadSite("公司").user, "公司");
}

// Each bad file goes through both the text importer and the old-settings importer. Each must fail
// with its own message and count nothing, and sites.ini must end byte-identical. The binary case
// holds a NUL byte, hence the explicit length of 8.
TEST_F(SiteImportTest, BadFilesAreRefusedAndLoseNothing) {
    const std::string before = dir_.Read("sites.ini");
    struct Case {
        const char* what;
        std::string path;
        const char* message;
    } cases[] = {
        {"missing", dir_.File("none.txt"), "无法读取文件"},
        {"binary", dir_.Write("bin.txt", std::string("a:b:c\0\x01\x02", 8)), "不是文本文件"},
        {"neither encoding", dir_.Write("bad.txt", "a:b:\x81\x20\xff\n"),
         "既不是 UTF-8 也不是 GBK"},
        {"a folder", dir_.path(), "不是普通文件"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool text : {true, false}) {
            const TSiteImportResult result = text ? ImportSiteTextFile(store_, "g", c.path)
                                                  : ImportOldSettingsFile(store_, "g", c.path);
            EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
            EXPECT_EQ(result.added + result.updated, 0);
        }
    }
    EXPECT_EQ(dir_.Read("sites.ini"), before);
}

TEST_F(SiteImportTest, AnEnormousFileIsRefusedUnread) {
    const std::string path = dir_.Write("big.txt", std::string(2048, 'x') + ":h:u:p\n");
    // The file is over 2048 bytes against a limit of 1024, so ReadImportText returns an error and
    // leaves the text empty.
    const TImportText read = ReadImportText(path, 1024);
    EXPECT_NE(read.error.find("太大"), std::string::npos);
    EXPECT_EQ(read.text, "");
}

}  // namespace
}  // namespace quillon::test
