#pragma once
// The sites pop-up menu of the "FTP 服务器" button: one submenu per group, in the order of
// "_Groups_", holding the group's sites in their stored order. One click on a site connects.
#include <string>
#include <string_view>
#include <vector>

#include "sites/SiteStore.h"

namespace quillon {

struct TSitesMenuGroup {
    std::string caption;  // the group name
    int position = 0;     // 0-based, in "_Groups_"
    std::vector<std::string> siteCaptions;

    friend bool operator==(const TSitesMenuGroup&, const TSitesMenuGroup&) = default;
};

inline constexpr const char* kDefaultGroupName = "我的服务器";

// Reads the groups and their sites. A store without groups gets the default group, in memory
// (it reaches sites.ini with the next flush).
std::vector<TSitesMenuGroup> BuildSitesMenu(SiteStore& store);

}  // namespace quillon
