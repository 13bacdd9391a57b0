/*
 * Builds the sites menu from the store. Each group from ReadGroups gets its 0-based position and
 * its sites' captions with ampersands escaped. A store with no groups gets the default group
 * written as g1 and flushed at once.
 */
#include "sites/SitesMenu.h"

#include "platform/Text.h"

namespace quillon {

std::vector<TSitesMenuGroup> BuildSitesMenu(SiteStore& store) {
    std::vector<TSitesMenuGroup> menu;
    int position = 0;
    for (const std::string& group : store.ReadGroups()) {
        TSitesMenuGroup item{group, position++, {}};
        for (const std::string& site : store.ReadGroupSites(group))
            item.siteCaptions.push_back(EscapeAmpersands(site));
        menu.push_back(std::move(item));
    }
    // This runs only when no group was read, so an existing group list is never overwritten.
    if (menu.empty()) {
        store.Sites().WriteString(kGroupsSection, "g1", kDefaultGroupName);
        store.FlushSites();
        menu.push_back(TSitesMenuGroup{kDefaultGroupName, 0, {}});
    }
    return menu;
}

}  // namespace quillon
