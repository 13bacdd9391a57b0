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
    for (const char* name : {"plain", "R&D", "&&", "a&"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(UnescapeAmpersands(EscapeAmpersands(name)), name);
    }
    EXPECT_EQ(EscapeAmpersands("A&B&C"), "A&&B&&C");
}

TEST(SitesMenu, LongMenusStartANewColumnEveryScreenful) {
    const int perColumn = ItemsPerMenuColumn(768, 19);
    EXPECT_EQ(perColumn, 36);
    for (size_t position : {size_t{0}, size_t{1}, size_t{35}, size_t{37}})
        EXPECT_FALSE(StartsMenuColumn(position, perColumn)) << position;
    for (size_t position : {size_t{36}, size_t{72}})
        EXPECT_TRUE(StartsMenuColumn(position, perColumn)) << position;
    EXPECT_EQ(ItemsPerMenuColumn(10, 19), 1) << "never less than one item a column";
}

}  // namespace
}  // namespace quillon::test
