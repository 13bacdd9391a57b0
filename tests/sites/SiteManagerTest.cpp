// The site manager's rules, driven as the dialog drives them: what is shown and enabled when, what
// each command writes to the site store, and every question and refusal.
#include "sites/SiteManager.h"

#include <gtest/gtest.h>

#include "platform/PasswordScramble.h"
#include "sites/ScriptedAsker.h"
#include "support/TempDir.h"
#include "support/UnreadableFile.h"

namespace quillon::test {
namespace {

// Builds a TSiteManager over a SiteStore in a temporary folder, answered by ScriptedAsker. Its
// callback counts sites-menu rebuilds so tests can check when the menu is refreshed.
class SiteManagerTest : public ::testing::Test {
  protected:
    SiteStore& Store() { return store_; }
    // Each call destroys the previous manager, so a reference kept from an earlier call dangles; a
    // fresh manager also re-reads whatever the store now holds.
    TSiteManager& Manager(bool autoSave = true) {
        manager_ =
            std::make_unique<TSiteManager>(store_, asker_, autoSave, [this] { ++menuRebuilds_; });
        return *manager_;
    }
    // Stores a site directly. Empty options get the same string the three-way-box test expects
    // when every switch is UseGlobal. The name is appended to the group's list, and the group is
    // appended to the group list only when it is missing.
    void AddStoredSite(const std::string& group, const std::string& name, SiteRecord site) {
        if (site.options.empty()) site.options = "300000000000000";
        store_.WriteSite(name, site);
        auto names = store_.ReadGroupSites(group);
        names.push_back(name);
        store_.WriteGroupSites(group, names);
        auto groups = store_.ReadGroups();
        bool listed = false;
        for (const auto& g : groups) listed = listed || g == group;
        if (!listed) {
            groups.push_back(group);
            store_.WriteGroups(groups);
        }
    }
    static SiteRecord Host(const std::string& host) {
        SiteRecord site;
        site.host = host;
        return site;
    }
    std::string SitesText() { return dir_.Read("sites.ini"); }

    TempDir dir_;
    SiteStore store_{dir_.File("sites.ini"), dir_.File("stats.dat")};
    ScriptedAsker asker_;
    // Kept by pointer so Manager can rebuild it mid-test with a different autoSave flag.
    std::unique_ptr<TSiteManager> manager_;
    int menuRebuilds_ = 0;
};

TEST_F(SiteManagerTest, OpeningWithoutGroupsCreatesTheDefaultGroup) {
    TSiteManager& m = Manager();
    m.Open();
    // An empty store gets one default group, which is also saved. With no site to select, the
    // editor, Save, Connect and Delete are all off.
    EXPECT_EQ(m.Groups(), std::vector<std::string>{"我的服务器"});
    EXPECT_EQ(m.SelectedGroup(), 0);
    EXPECT_EQ(Store().ReadGroups(), std::vector<std::string>{"我的服务器"});
    EXPECT_NE(SitesText().find("g1=我的服务器"), std::string::npos) << "written at once";
    EXPECT_FALSE(m.EditorShown());
    EXPECT_FALSE(m.SaveShown());
    EXPECT_FALSE(m.ConnectEnabled());
    EXPECT_FALSE(m.DeleteSiteEnabled());
}

TEST_F(SiteManagerTest, OpeningSelectsTheLastGroupAndSiteWhenTheyAreValid) {
    AddStoredSite("b", "b1", Host("h1"));
    AddStoredSite("b", "b2", Host("h2"));
    AddStoredSite("a", "a1", Host("h3"));
    struct Case {
        int lastGroup;
        const char* lastSite;
        const char* group;
        const char* site;
    } cases[] = {
        {1, "b2", "b", "b2"},    // groups are listed sorted: a, b
        {7, "b2", "a", "a1"},    // beyond the last group: the first
        {-1, "", "a", "a1"},     // no last selection: the first site
        {1, "gone", "b", "b1"},  // a site no longer listed: the first site
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastGroup);
        // Each case writes the last selection, then builds a fresh manager so that Open reads it.
        Store().WriteLastData(c.lastGroup, c.lastSite);
        TSiteManager& m = Manager();
        m.Open();
        EXPECT_EQ(m.Groups()[static_cast<size_t>(m.SelectedGroup())], c.group);
        EXPECT_EQ(m.CurrentSite(), c.site);
        ASSERT_EQ(m.SelectedSites().size(), 1u);
        EXPECT_EQ(m.Sites()[m.SelectedSites()[0]], c.site);
        EXPECT_TRUE(m.EditorShown());
        EXPECT_TRUE(m.SaveShown());
        EXPECT_FALSE(m.SaveEnabled()) << "nothing changed yet";
        EXPECT_TRUE(m.ConnectEnabled());
        EXPECT_TRUE(m.DeleteSiteEnabled());
    }
}

TEST_F(SiteManagerTest, LoadingFillsTheEditorFromTheSection) {
    // The four sites cover the password cases: a scrambled password, no user at all, a pass
    // holding only kScrambleMarker, and a user with no pass key.
    SiteRecord named = Host("ftp.example.com");
    named.port = "2121";
    named.user = "bob";
    named.pass = ScramblePassword("pw");
    named.comment = {"one", "two"};
    named.remoteDir = "/pub";
    named.options = "112101011000100";
    SiteRecord anonymous = Host("anon.example.com");
    SiteRecord noPassword = Host("np.example.com");
    noPassword.user = "carol";
    noPassword.pass = std::string(1, kScrambleMarker);
    SiteRecord askPassword = Host("ask.example.com");
    askPassword.user = "dave";
    AddStoredSite("g", "named", named);
    AddStoredSite("g", "anonymous", anonymous);
    AddStoredSite("g", "nopass", noPassword);
    AddStoredSite("g", "ask", askPassword);
    TSiteManager& m = Manager();
    m.Open();
    struct Case {
        const char* site;
        bool anonymous;
        const char* user;
        const char* password;
        bool savePassword;
        const char* caption;
    } cases[] = {
        {"named", false, "bob", "pw", true, "保存密码"},
        {"anonymous", true, "", "", true, "没有密码"},
        {"nopass", false, "carol", "", true, "没有密码"},
        {"ask", false, "dave", "", false, "没有密码"},
    };
    // Anonymous follows from an empty user, and savePassword is false only for the site without a
    // pass key. The caption shows the first text only while the password box holds text. Loading a
    // site never counts as a change.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.site);
        m.SiteListPressed();
        for (size_t row = 0; row < m.Sites().size(); ++row)
            if (m.Sites()[row] == c.site) m.SitesClicked({row});
        const TSiteEditor& e = m.Editor();
        EXPECT_EQ(e.name, c.site);
        EXPECT_EQ(e.anonymous, c.anonymous);
        EXPECT_EQ(m.LoginEnabled(), !c.anonymous);
        EXPECT_EQ(e.user, c.user);
        EXPECT_EQ(e.password, c.password);
        EXPECT_EQ(e.savePassword, c.savePassword);
        EXPECT_STREQ(m.SavePasswordCaption(), c.caption);
        EXPECT_FALSE(m.Changed());
    }
    m.SitesClicked({2});  // sorted: anonymous, ask, named, nopass
    EXPECT_EQ(m.Editor().port, "2121");
    EXPECT_EQ(m.Editor().comment, "one\ntwo");
    EXPECT_EQ(m.Editor().remotePath, "/pub");
    EXPECT_EQ(m.Editor().options.transferMode, 1);
    EXPECT_EQ(m.Editor().options.antiIdle, SiteSwitch::On);
    EXPECT_EQ(m.Editor().options.restoreState, SiteSwitch::Off);
    m.SitesClicked({0});
    EXPECT_EQ(m.Editor().port, "21") << "a missing port shows as 21";
}

TEST_F(SiteManagerTest, WhatAnEditEnables) {
    AddStoredSite("g", "s", Host("h"));
    TSiteManager& m = Manager();
    m.Open();
    m.Edit(TSiteField::LocalPath, "/tmp");
    EXPECT_FALSE(m.Changed()) << "the local path alone is no change";
    EXPECT_FALSE(m.SaveEnabled());
    // The local path is not stored with the site, but the retry count is, so only this edit turns
    // Save on. Connect depends only on whether a server is filled in, which is why Save keeps its
    // state when the server is emptied.
    m.Edit(TSiteField::Retry, "3");
    EXPECT_TRUE(m.SaveEnabled());
    EXPECT_TRUE(m.ConnectEnabled());
    m.Edit(TSiteField::Server, "");
    EXPECT_FALSE(m.ConnectEnabled()) << "no server, no connect";
    EXPECT_TRUE(m.SaveEnabled()) << "Save keeps its state without a server";
    m.Edit(TSiteField::Server, "h2");
    EXPECT_TRUE(m.ConnectEnabled());
}

TEST_F(SiteManagerTest, AnonymousAndThePasswordBox) {
    SiteRecord site = Host("h");
    site.user = "u";
    site.pass = ScramblePassword("p");
    AddStoredSite("g", "s", site);
    TSiteManager& m = Manager();
    m.Open();
    // Ticking anonymous clears user and password and marks a change. Unticking re-enables the
    // login fields without restoring their text, so the caption shows the no-password text until a
    // password is typed.
    m.SetAnonymous(true);
    EXPECT_EQ(m.Editor().user, "");
    EXPECT_EQ(m.Editor().password, "");
    EXPECT_FALSE(m.LoginEnabled());
    EXPECT_TRUE(m.Changed());
    m.SetAnonymous(false);
    EXPECT_TRUE(m.LoginEnabled());
    EXPECT_EQ(m.Editor().user, "") << "the text is not brought back";
    EXPECT_STREQ(m.SavePasswordCaption(), "没有密码");
    m.Edit(TSiteField::Password, "x");
    EXPECT_STREQ(m.SavePasswordCaption(), "保存密码");
    EXPECT_TRUE(m.PasswordMasked());
    m.RevealPassword();
    EXPECT_FALSE(m.PasswordMasked());
    // Reloading the site masks the password again after RevealPassword.
    m.SitesClicked({0});
    EXPECT_TRUE(m.PasswordMasked()) << "masked again by the next load";
}

TEST_F(SiteManagerTest, SaveWritesTheEditorThroughTheSiteRules) {
    SiteRecord stored = Host("h");
    stored.resume = "opaque";
    AddStoredSite("g", "s", stored);
    TSiteManager& m = Manager();
    m.Open();
    struct Case {
        const char* what;
        bool anonymous;
        const char* user;
        const char* password;
        bool noPasswordTicked;
        const char* storedUser;
        std::string storedPass;
    } cases[] = {
        {"named", false, "bob", "pw", true, "bob", "pw"},
        {"empty password meant", false, "bob", "", true, "bob", std::string(1, kScrambleMarker)},
        {"password asked", false, "bob", "", false, "bob", ""},
        {"user asked", false, "", "", false, "?", ""},
        {"anonymous", true, "", "", true, "", ""},
    };
    // The cases run in order on one site, each saving over the last. An empty user that is not
    // anonymous is stored as ?. An empty password with SetSavePassword(true) is stored as the
    // marker alone, and with false no password is stored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m.SetAnonymous(c.anonymous);
        m.Edit(TSiteField::User, c.user);
        m.Edit(TSiteField::Password, c.password);
        m.SetSavePassword(c.noPasswordTicked);
        m.Save();
        EXPECT_FALSE(m.SaveEnabled());
        const SiteRecord site = Store().ReadSite("s");
        EXPECT_EQ(site.user, c.storedUser);
        // A pass of one byte or less, the lone marker or nothing, is compared raw instead of being
        // unscrambled.
        const std::string pass = site.pass.size() > 1 ? UnscramblePassword(site.pass) : site.pass;
        EXPECT_EQ(pass, c.storedPass);
        EXPECT_EQ(site.resume, "opaque") << "kept from the load";
    }
    // Port 21 removes the port key, and a two-line comment is stored as two list entries.
    m.Edit(TSiteField::Port, "21");
    m.Edit(TSiteField::Comment, "line 1\nline 2");
    m.Save();
    EXPECT_EQ(Store().Sites().Value("s", "端口"), std::nullopt);
    EXPECT_EQ(Store().ReadSite("s").comment, (std::vector<std::string>{"line 1", "line 2"}));
}

TEST_F(SiteManagerTest, TheThreeWayBoxesWriteTheOptionsString) {
    AddStoredSite("g", "s", Host("h"));
    TSiteManager& m = Manager();
    m.Open();
    struct Case {
        SiteSwitch antiIdle, restore, log, hidden, pasv, resume, appe;
        int mode, serverType;
        bool rename, sKey, proxy;
        const char* options;
    } cases[] = {
        {SiteSwitch::UseGlobal, SiteSwitch::UseGlobal, SiteSwitch::UseGlobal, SiteSwitch::UseGlobal,
         SiteSwitch::UseGlobal, SiteSwitch::UseGlobal, SiteSwitch::UseGlobal, 3, 0, false, false,
         false, "300000000000000"},
        {SiteSwitch::On, SiteSwitch::Off, SiteSwitch::On, SiteSwitch::Off, SiteSwitch::On,
         SiteSwitch::Off, SiteSwitch::On, 1, 12, true, true, true, "112112121211100"},
        {SiteSwitch::Off, SiteSwitch::On, SiteSwitch::Off, SiteSwitch::On, SiteSwitch::Off,
         SiteSwitch::On, SiteSwitch::Off, 0, 3, false, false, false, "021201032102000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        SiteOptionControls o = m.Editor().options;
        o.antiIdle = c.antiIdle;
        o.restoreState = c.restore;
        o.log = c.log;
        o.showHidden = c.hidden;
        o.usePasv = c.pasv;
        o.resume = c.resume;
        o.useAppe = c.appe;
        o.transferMode = c.mode;
        o.serverType = c.serverType;
        o.renameExtensions = c.rename;
        o.sKey = c.sKey;
        o.disableProxy = c.proxy;
        // SetOptions alone turns Save on. The string is written on Save and parsed again when row
        // 0 reloads, so each case checks encoding and decoding together.
        m.SetOptions(o);
        EXPECT_TRUE(m.SaveEnabled());
        m.Save();
        EXPECT_EQ(Store().ReadSite("s").options, c.options);
        m.SitesClicked({0});
        EXPECT_EQ(m.Editor().options, o) << "read back as written";
    }
}

TEST_F(SiteManagerTest, LeavingAChangedSite) {
    AddStoredSite("g", "a", Host("ha"));
    AddStoredSite("g", "b", Host("hb"));
    struct Case {
        bool autoSave;
        std::optional<bool> answer;  // nullopt: not asked
        const char* storedHost;
    } cases[] = {
        {true, std::nullopt, "edited"},
        {false, true, "edited"},
        {false, false, "ha"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.autoSave);
        // Each case resets site a and the asker because the previous run edited, and possibly
        // saved, that site.
        Store().WriteSite("a", Host("ha"));
        Store().WriteLastData(0, "a");
        asker_ = ScriptedAsker();
        if (c.answer) asker_.confirmations.push_back(*c.answer);
        TSiteManager& m = Manager(c.autoSave);
        m.Open();
        m.Edit(TSiteField::Server, "edited");
        m.SiteListPressed();
        m.SitesClicked({1});
        // With autoSave the edit is saved without a question. Without it the manager asks once,
        // and only a Yes stores the edited host.
        EXPECT_EQ(asker_.questions, c.answer ? std::vector<std::string>{"保存改变到当前站点吗 ?"}
                                             : std::vector<std::string>{});
        EXPECT_EQ(Store().ReadSite("a").host, c.storedHost);
        EXPECT_EQ(m.CurrentSite(), "b");
        m.SiteListPressed();
        EXPECT_EQ(asker_.questions.size(), c.answer ? 1u : 0u) << "asked once";
    }
}

TEST_F(SiteManagerTest, AddingGroups) {
    TSiteManager& m = Manager();
    m.Open();
    struct Case {
        std::optional<std::string> input;
        const char* error;
        std::vector<std::string> groups;
    } cases[] = {
        {std::nullopt, "", {"我的服务器"}},
        {"   ", "", {"我的服务器"}},
        {" Work ", "", {"Work", "我的服务器"}},
        {"work", "一个名为 \"work\" 的组已存在!", {"Work", "我的服务器"}},
        {"a]b", "组名称不能包含下面的任意一个字符: ] [", {"Work", "我的服务器"}},
        {"A&B=C", "", {"A&B=C", "Work", "我的服务器"}},
    };
    // The cases build on each other. Cancel and blank input add nothing and show no error. Names
    // are trimmed, and duplicates are found regardless of letter case. Brackets are refused, but &
    // and = are allowed in group names. The list stays sorted and is written in that order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.value_or("(cancel)"));
        asker_.errors.clear();
        asker_.inputs = {c.input};
        m.AddGroup();
        EXPECT_EQ(asker_.errors,
                  *c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{});
        EXPECT_EQ(m.Groups(), c.groups);
        EXPECT_EQ(Store().ReadGroups(), c.groups) << "written in list order";
    }
    EXPECT_EQ(asker_.prompts.front(), "添加站点组 / 输入组名");
    // The new group is selected; being empty, it has no sites and hides the editor.
    EXPECT_EQ(m.Groups()[static_cast<size_t>(m.SelectedGroup())], "A&B=C");
    EXPECT_TRUE(m.Sites().empty());
    EXPECT_FALSE(m.EditorShown());
    EXPECT_TRUE(m.DeleteGroupEnabled());
    EXPECT_GT(menuRebuilds_, 0);
}

TEST_F(SiteManagerTest, DeletingAGroupKeepsItsSitesStatistics) {
    AddStoredSite("a", "a1", Host("h1"));
    AddStoredSite("b", "b1", Host("h2"));
    Store().RecordLogin("a1");
    TSiteManager& m = Manager();
    m.Open();
    // The first DeleteGroup gets No and changes nothing. The second gets Yes and removes group a,
    // its site a1 and the _a_ section listing its sites, while a1's statistics stay.
    asker_.confirmations = {false, true};
    m.DeleteGroup();
    EXPECT_EQ(m.Groups().size(), 2u) << "No keeps it";
    m.DeleteGroup();
    EXPECT_EQ(asker_.questions[1], "你确定你要删除站点组 \"a\" 吗? 这个组中的所有站点条目将丢失!");
    EXPECT_TRUE(asker_.warnings[1]);
    EXPECT_EQ(m.Groups(), std::vector<std::string>{"b"});
    EXPECT_EQ(Store().ReadGroups(), std::vector<std::string>{"b"});
    EXPECT_FALSE(Store().SiteExists("a1"));
    EXPECT_FALSE(Store().Sites().SectionExists("_a_"));
    EXPECT_EQ(Store().ReadStatistics("a1").connectCount, 1);
    EXPECT_EQ(m.CurrentSite(), "b1") << "the first group's first site is shown";
    asker_.confirmations = {true};
    // Deleting the last group empties the list and turns off both the editor and group deletion.
    m.DeleteGroup();
    EXPECT_TRUE(m.Groups().empty());
    EXPECT_FALSE(m.DeleteGroupEnabled());
    EXPECT_FALSE(m.EditorShown());
    asker_.inputs = {"x"};
    // With no group left, AddSite only shows information and never prompts, so the queued input
    // stays unused.
    m.AddSite();
    EXPECT_EQ(asker_.information, std::vector<std::string>{"在你添加站点前你必须创建一个站点组."});
    EXPECT_TRUE(asker_.prompts.empty()) << "no name asked for";
}

TEST_F(SiteManagerTest, AddingSites) {
    AddStoredSite("other", "taken", Host("h"));
    AddStoredSite("g", "m", Host("h2"));
    Store().WriteLastData(0, "m");  // groups sorted: g, other
    TSiteManager& m = Manager();
    m.Open();
    struct Case {
        std::optional<std::string> input;
        const char* error;
    } cases[] = {
        {std::nullopt, ""},
        {"", ""},
        {"a:b", "站点名称不能包含下面的任意一个字符: ] [ = / \\ :"},
        {"TAKEN", "一名为 \"TAKEN\" 的站点已存在.请选择其它名称."},
        {"_Groups_", "一名为 \"_Groups_\" 的站点已存在.请选择其它名称."},
        {" x ", ""},
    };
    // Cancel and empty input are ignored silently, and a colon is a forbidden character. A clash
    // is found regardless of letter case and across groups, and the reserved _Groups_ name counts
    // as taken. The last input is trimmed to x.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.value_or("(cancel)"));
        asker_.errors.clear();
        asker_.inputs = {c.input};
        m.AddSite();
        EXPECT_EQ(asker_.errors,
                  *c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{});
    }
    EXPECT_EQ(asker_.prompts.front(), "添加站点 / 输入站点名");
    EXPECT_EQ(m.Sites(), (std::vector<std::string>{"m", "x"}));
    EXPECT_EQ(Store().ReadGroupSites("g"), (std::vector<std::string>{"m", "x"}));
    EXPECT_TRUE(Store().Sites().SectionExists("x"));
    EXPECT_FALSE(Store().SiteExists("x")) << "no host until one is saved";
    EXPECT_EQ(m.CurrentSite(), "x");
    EXPECT_TRUE(m.EditorShown());
    EXPECT_TRUE(m.SaveShown());
    // The new site is current and editable, but Connect stays off until a server is entered.
    EXPECT_FALSE(m.ConnectEnabled());
    m.Edit(TSiteField::Server, "new.example.com");
    EXPECT_TRUE(m.SaveEnabled());
    m.Save();
    EXPECT_TRUE(Store().SiteExists("x"));
}

TEST_F(SiteManagerTest, CloningWritesTheEditorUnderTheNewName) {
    AddStoredSite("g", "b", Host("hb"));
    TSiteManager& m = Manager();
    m.Open();
    m.Edit(TSiteField::RemotePath, "/unsaved");
    asker_.inputs = {"a"};
    // CloneSite writes the editor as it stands, including the unsaved remote path, under the new
    // name. The original keeps its saved values and stays current. The sorted list puts a first,
    // and the selection moves to b's new row.
    m.CloneSite();
    EXPECT_EQ(asker_.prompts.back(), "克隆站点 / 新建站点名称");
    EXPECT_EQ(Store().ReadSite("a").remoteDir, "/unsaved");
    EXPECT_EQ(Store().ReadSite("a").host, "hb");
    EXPECT_EQ(Store().ReadSite("b").remoteDir, "") << "the original is as it was saved";
    EXPECT_EQ(m.CurrentSite(), "b");
    EXPECT_EQ(m.Sites(), (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(m.SelectedSites().size(), 1u);
    EXPECT_EQ(m.Sites()[m.SelectedSites()[0]], "b") << "the selection follows its site";
    EXPECT_EQ(Store().ReadGroupSites("g"), (std::vector<std::string>{"a", "b"}));
    asker_.inputs = {"b"};
    // Cloning onto an existing name is refused with the same clash message as AddSite.
    m.CloneSite();
    EXPECT_EQ(asker_.errors.back(), "一名为 \"b\" 的站点已存在.请选择其它名称.");
}

TEST_F(SiteManagerTest, RenamingCarriesTheCountersButNotTheBookmarks) {
    AddStoredSite("g", "old", Host("h"));
    AddStoredSite("g", "other", Host("h2"));
    Store().WriteLastData(0, "old");
    Store().RecordLogin("old");
    Store().RecordTransfer("old", TransferDirection::Download, 1234);
    Store().Stats().WriteString("old", "f1", "mark:/pub");
    TSiteManager& m = Manager();
    m.Open();
    asker_.inputs = {"other"};
    // The first attempt clashes with other and must leave old in place.
    m.RenameSite();
    EXPECT_EQ(asker_.errors.back(), "一名为 \"other\" 的站点已存在.请选择其它名称.");
    EXPECT_TRUE(Store().SiteExists("old")) << "nothing was overwritten";
    asker_.inputs = {" new "};
    // The rename moves the site section and its connect and transfer counters to new. The f1 key
    // of the old statistics section is dropped, and the name is trimmed.
    m.RenameSite();
    EXPECT_EQ(asker_.prompts.back(), "重命名站点 / 新的名称");
    EXPECT_FALSE(Store().Sites().SectionExists("old"));
    EXPECT_FALSE(Store().Stats().SectionExists("old"));
    EXPECT_EQ(Store().ReadSite("new").host, "h");
    const SiteStatistics s = Store().ReadStatistics("new");
    EXPECT_EQ(s.connectCount, 1);
    EXPECT_EQ(s.bytesDown, 1234);
    EXPECT_EQ(s.filesDown, 1);
    EXPECT_FALSE(s.lastConnect.empty());
    EXPECT_EQ(Store().Stats().Value("new", "f1"), std::nullopt);
    EXPECT_EQ(Store().ReadGroupSites("g"), (std::vector<std::string>{"new", "other"}));
    EXPECT_EQ(m.CurrentSite(), "new");
    asker_.inputs = {"NEW"};
    // Changing only the letter case of the current name is accepted, although clashes elsewhere
    // ignore case.
    m.RenameSite();
    EXPECT_EQ(Store().ReadGroupSites("g"), (std::vector<std::string>{"NEW", "other"}))
        << "a new letter case is no clash with itself";
}

TEST_F(SiteManagerTest, DeletingSelectedSitesSelectsTheOneAbove) {
    for (const char* name : {"s1", "s2", "s3", "s4", "s5"}) AddStoredSite("g", name, Host(name));
    Store().RecordLogin("s2");
    TSiteManager& m = Manager();
    m.Open();
    // Rows 1, 2 and 4 are s2, s3 and s5. The first DeleteSites gets No and keeps all five.
    m.SitesClicked({1, 2, 4});
    asker_.confirmations = {false};
    m.DeleteSites();
    EXPECT_EQ(m.Sites().size(), 5u);
    asker_.confirmations = {true};
    m.DeleteSites();
    EXPECT_EQ(asker_.questions.back(), "从数据库移除站点吗 ?");
    // After deletion s1 and s4 remain, and row 0, the row above the first deleted one, is
    // selected. Deletion also removes each site's statistics section.
    EXPECT_EQ(m.Sites(), (std::vector<std::string>{"s1", "s4"}));
    EXPECT_EQ(m.SelectedSites(), std::vector<size_t>{0});
    EXPECT_EQ(m.CurrentSite(), "s1");
    EXPECT_EQ(Store().ReadGroupSites("g"), (std::vector<std::string>{"s1", "s4"}));
    EXPECT_FALSE(Store().Sites().SectionExists("s2"));
    EXPECT_FALSE(Store().Stats().SectionExists("s2"));
    // With nothing selected the delete menu entry is off.
    m.SitesClicked({});
    EXPECT_FALSE(m.DeleteMenuEnabled());
}

TEST_F(SiteManagerTest, MovingSitesAppendsThenSortsTheTarget) {
    for (const char* name : {"t1", "t3", "t5"}) AddStoredSite("target", name, Host(name));
    for (const char* name : {"a", "t2", "t4"}) AddStoredSite("here", name, Host(name));
    Store().WriteLastData(0, "a");  // groups: here, target
    TSiteManager& m = Manager();
    m.Open();
    // Groups sort as here, target, and the sorted rows 1 and 2 are t2 and t4.
    m.SitesClicked({1, 2});
    m.MoveSites(0);
    EXPECT_EQ(m.Sites().size(), 3u) << "the current group is no target";
    // Moving appends t2 and t4 to target and then sorts that list into t1 to t5.
    m.MoveSites(1);
    EXPECT_EQ(m.Sites(), std::vector<std::string>{"a"});
    EXPECT_EQ(Store().ReadGroupSites("here"), std::vector<std::string>{"a"});
    EXPECT_EQ(Store().ReadGroupSites("target"),
              (std::vector<std::string>{"t1", "t2", "t3", "t4", "t5"}));
    EXPECT_EQ(m.CurrentSite(), "a");
    m.SitesClicked({0});
    // Moving the last site leaves the group empty, which hides the editor.
    m.MoveSites(1);
    EXPECT_TRUE(m.Sites().empty());
    EXPECT_FALSE(m.EditorShown());
}

TEST_F(SiteManagerTest, ConnectAndCloseKeepTheSelection) {
    AddStoredSite("a", "x", Host("hx"));
    AddStoredSite("b", "y", Host("hy"));
    AddStoredSite("b", "z", Host("hz"));
    TSiteManager& m = Manager();
    m.Open();
    // Group 1 is b, and row 1 in it is z.
    m.GroupChosen(1);
    m.SitesClicked({1});
    m.Edit(TSiteField::RemotePath, "/r");
    EXPECT_EQ(m.Connect(), "z");
    EXPECT_EQ(Store().ReadSite("z").remoteDir, "/r") << "saved on the way out";
    // Close stores the selected group index and site name and writes them to disk.
    m.Close();
    EXPECT_EQ(Store().ReadLastGroup(), 1);
    EXPECT_EQ(Store().ReadLastSite(), "z");
    EXPECT_NE(SitesText().find("Site=z"), std::string::npos) << "flushed";
}

TEST_F(SiteManagerTest, TheChooserHandsBackTheChosenSitesFolder) {
    SiteRecord x = Host("hx");
    x.remoteDir = "/x";
    SiteRecord y = Host("hy");
    y.remoteDir = "/y";
    AddStoredSite("g", "x", x);
    AddStoredSite("g", "y", y);
    Store().WriteLastData(0, "x");
    TSiteManager& m = Manager();
    // The chooser selects the last site as Open does but shows no editor. Connect returns nullopt
    // here, and ChooseTarget hands back the selected site with its stored remote directory.
    m.OpenChooser();
    EXPECT_TRUE(m.ChooserMode());
    EXPECT_FALSE(m.EditorShown());
    EXPECT_EQ(m.Connect(), std::nullopt) << "Connect does nothing here";
    m.SitesClicked({1});
    auto chosen = m.ChooseTarget();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->site, "y");
    EXPECT_EQ(chosen->remoteDirectory, "/y");
    const int before = menuRebuilds_;
    m.Close();
    EXPECT_EQ(menuRebuilds_, before) << "the chooser leaves the sites menu alone";
}

TEST_F(SiteManagerTest, ShowSiteFindsTheCurrentSiteInItsGroup) {
    AddStoredSite("a", "x", Host("hx"));
    AddStoredSite("b", "y", Host("hy"));
    TSiteManager& m = Manager();
    m.Open();
    for (int position : {1, -1, 0}) {
        SCOPED_TRACE(position);
        // Whatever position is passed, ShowSite finds y by name in group b and selects it along
        // with that group.
        m.ShowSite(position, "y");
        EXPECT_EQ(m.SelectedGroup(), 1);
        EXPECT_EQ(m.CurrentSite(), "y");
        EXPECT_TRUE(m.DeleteSiteEnabled());
    }
}

TEST_F(SiteManagerTest, StatisticsPageAndItsReset) {
    AddStoredSite("g", "s", Host("h"));
    TSiteManager& m = Manager();
    m.Open();
    EXPECT_EQ(m.Statistics().lastConnect, "未知");
    EXPECT_EQ(m.Statistics().connects, "0");
    // Statistics reads the store on each call, so counters recorded after Open appear at once.
    // ResetStatistics brings back the zero count and the same last-connect text shown before any
    // login.
    Store().RecordTransfer("s", TransferDirection::Upload, 1234567);
    Store().RecordLogin("s");
    const TSiteStatisticsView v = m.Statistics();
    EXPECT_EQ(v.connects, "1");
    EXPECT_NE(v.lastConnect, "未知");
    EXPECT_EQ(v.filesUp, "1");
    EXPECT_EQ(v.bytesUp, DisplayCounter(1234567));
    m.ResetStatistics();
    EXPECT_EQ(m.Statistics().connects, "0");
    EXPECT_EQ(m.Statistics().lastConnect, "未知");
}

TEST_F(SiteManagerTest, OddNamesAreStoredAndReadBackExactly) {
    const std::string longName(300, 'n');
    for (const std::string& name :
         {std::string("a&b"), std::string("站点 一"), longName, std::string("x!y")}) {
        SCOPED_TRACE(name.substr(0, 20));
        TSiteManager& m = Manager();
        m.Open();
        asker_.inputs = {name};
        m.AddSite();
        m.Edit(TSiteField::Server, "h");
        m.Save();
        SiteStore reread{dir_.File("sites.ini"), dir_.File("stats.dat")};
        EXPECT_TRUE(reread.SiteExists(name));
        bool listed = false;
        for (const auto& site : reread.ReadGroupSites("我的服务器"))
            listed = listed || site == name;
        EXPECT_TRUE(listed);
    }
    // A newline is a control character and is refused; this call goes to the last manager the loop
    // built.
    asker_.inputs = {std::string("two\nlines")};
    manager_->AddSite();
    EXPECT_EQ(asker_.errors.back(), "站点名称不能包含控制字符 (例如换行).");
}

TEST_F(SiteManagerTest, ADamagedSitesFileStaysUsableAndLosesNothing) {
    const std::string junk = std::string("\x00\x01\xff binary junk\n", 16) + "[unclosed\n" +
                             "=no key\n" + "truncated line without";
    // Group g lists good and missing, and missing has no section. After the valid part come binary
    // bytes, an unclosed header, a line without a key and a last line with no newline.
    dir_.Write("sites.ini", "[_Groups_]\ng1=g\n[_g_]\ns1=good\ns2=missing\n[good]\nIP=h\n" + junk);
    SiteStore damaged{dir_.File("sites.ini"), dir_.File("stats.dat")};
    TSiteManager m(damaged, asker_, true, [] {});
    m.Open();
    EXPECT_EQ(m.Sites(), (std::vector<std::string>{"good", "missing"}));
    EXPECT_EQ(m.CurrentSite(), "good");
    m.SitesClicked({1});
    EXPECT_EQ(m.Editor().server, "") << "a listed site without a section loads empty";
    m.SitesClicked({0});
    m.Edit(TSiteField::RemotePath, "/r");
    // Saving rewrites the file; the next check shows that lines the store could not parse survive
    // the rewrite.
    m.Save();
    EXPECT_EQ(damaged.ReadSite("good").remoteDir, "/r");
    EXPECT_NE(SitesText().find("truncated line without"), std::string::npos)
        << "lines the store does not understand are kept";
    // The damage is never reported to the user.
    EXPECT_TRUE(asker_.errors.empty());
}

TEST_F(SiteManagerTest, AnUnreadableSitesFileIsNeverOverwritten) {
    for (Unreadable how : kEveryUnreadable) {
        SCOPED_TRACE(Describe(how));
        TempDir dir;
        const std::string path = dir.File("sites.ini");
        // Any way of making the file unreadable that cannot be set up here is skipped.
        if (!MakeUnreadable(path, how, "[_Groups_]\ng1=g\n")) continue;
        const std::string before = DiskState(path);
        SiteStore store{path, dir.File("stats.dat")};
        ScriptedAsker asker;
        TSiteManager m(store, asker, true, [] {});
        m.Open();
        // The file lists group g, but since it cannot be read the manager opens with the default
        // group as if the store were empty.
        EXPECT_EQ(m.Groups(), std::vector<std::string>{"我的服务器"}) << "usable all the same";
        asker.inputs = {std::string("new")};
        m.AddSite();
        ASSERT_EQ(asker.errors.size(), 1u);
        // rfind from position 0 checks that the message begins with this text; the read error
        // follows it.
        EXPECT_EQ(asker.errors[0].rfind("无法保存站点 \"new\": 无法读取 " + path, 0), 0u)
            << asker.errors[0];
        m.Close();
        // Even after Close, the unreadable file is exactly as it was before the manager opened.
        EXPECT_EQ(DiskState(path), before);
    }
}

}  // namespace
}  // namespace quillon::test
