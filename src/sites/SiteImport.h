#pragma once
// Bringing sites in from foreign files into one group of the site store:
//  - text site lists, one "name:host:user:password:port" line per site; a line whose host is
//    already a site of the group updates that site, a new name adds one;
//  - the settings file of the program's 1.x versions, whose "Servers" list names sections with
//    "IP", "端口", "User", "Pass", "LocalDir", "RemoteDir" and "TransMode".
// Files in the GBK code page are converted first (see TextImport.h). Importing the same file twice
// adds nothing the second time: names already stored are skipped, and a text line whose host is
// already in the group updates that site in place. Lines and entries that cannot make a site (no
// host, a name the site rules refuse) are skipped like names already stored.
#include <optional>
#include <string>
#include <string_view>

#include "platform/IniFile.h"
#include "sites/SiteStore.h"

namespace quillon {

struct TSiteImportResult {
    int added = 0;
    int updated = 0;
    std::string error;  // non-empty: the file could not be read and nothing was imported
};

// The five fields of a text line; nullopt for a line without ":".
struct TSiteLine {
    std::string name, host, user, password, port;
    friend bool operator==(const TSiteLine&, const TSiteLine&) = default;
};
std::optional<TSiteLine> SplitSiteLine(std::string_view line);

// The text import into group (which must be listed); the store is flushed at the end.
TSiteImportResult ImportSiteText(SiteStore& store, std::string_view group, std::string_view text);
TSiteImportResult ImportSiteTextFile(SiteStore& store, std::string_view group,
                                     const std::string& path);

// The old settings import; group is appended to "_Groups_" when missing. Flushed at the end.
TSiteImportResult ImportOldSettings(SiteStore& store, std::string_view group, const IniFile& old);
TSiteImportResult ImportOldSettingsFile(SiteStore& store, std::string_view group,
                                        const std::string& path);

// "导入完成: 3 新的条目, 1 更新条目."
std::string ImportCountsMessage(const TSiteImportResult& result);

// The group the start-up migration imports into.
inline constexpr const char* kMigrationGroup = "Personal";

}  // namespace quillon
