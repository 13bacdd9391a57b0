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
    if (menu.empty()) {
        store.Sites().WriteString(kGroupsSection, "g1", kDefaultGroupName);
        store.FlushSites();
        menu.push_back(TSitesMenuGroup{kDefaultGroupName, 0, {}});
    }
    return menu;
}

int ItemsPerMenuColumn(int screenHeight, int menuLineHeight) {
    const int perColumn = screenHeight / (menuLineHeight + 2);
    return perColumn > 0 ? perColumn : 1;
}

bool StartsMenuColumn(size_t position, int itemsPerColumn) {
    return position > 0 && itemsPerColumn > 0 &&
           position % static_cast<size_t>(itemsPerColumn) == 0;
}

}  // namespace quillon
