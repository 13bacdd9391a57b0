/*
 * Tests that BuildSitesMenu turns a SiteStore's groups into menu entries in stored order, that an
 * empty store gets the default group and keeps it, and that ampersand escaping round-trips.
 */
#include "sites/SitesMenu.h"

#include <gtest/gtest.h>

#include "platform/Text.h"
#include "support/TempDir.h"

namespace quillon::test {
namespace {

TEST(SitesMenu, GroupsInOrderWithTheirSitesAndLiteralAmpersands) {
    TempDir dir;
    SiteStore store{dir.File("sites.ini"), dir.File("stats.dat")};
    store.WriteGroups({"Work", "Home"});
    store.WriteGroupSites("Work", {"R&D", "build"});
    store.WriteGroupSites("Home", {"nas"});
    // In a caption, a single & from a site name becomes "&&". The number in each entry follows the
    // group's position: Work 0, Home 1.
    EXPECT_EQ(BuildSitesMenu(store),
              (std::vector<TSitesMenuGroup>{{"Work", 0, {"R&&D", "build"}}, {"Home", 1, {"nas"}}}));
}

TEST(SitesMenu, AStoreWithoutGroupsGetsTheDefaultGroup) {
    TempDir dir;
    SiteStore store{dir.File("sites.ini"), dir.File("stats.dat")};
    EXPECT_EQ(BuildSitesMenu(store), (std::vector<TSitesMenuGroup>{{kDefaultGroupName, 0, {}}}));
    EXPECT_EQ(store.ReadGroups(), std::vector<std::string>{kDefaultGroupName});
}

TEST(SitesMenu, CaptionsAndNamesRoundTrip) {
    // "&&" and "a&" cover an ampersand that is already doubled and one at the end; each must come
    // back unchanged after escaping and unescaping.
    for (const char* name : {"plain", "R&D", "&&", "a&"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(UnescapeAmpersands(EscapeAmpersands(name)), name);
    }
    EXPECT_EQ(EscapeAmpersands("A&B&C"), "A&&B&&C");
}

}  // namespace
}  // namespace quillon::test
