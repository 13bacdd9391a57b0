#pragma once
// What the properties dialog shows of a file: name, size, date, type, owner, group and the nine
// permission bits, read from the remote listing line of the row or from the local file; and the
// mode text the bits make ("750": owner, group, others as decimal digits, no leading zeros).
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "listing/Parser.h"

namespace quillon {

// Owner read, write, execute; group read, write, execute; others read, write, execute.
using TPermissionBits = std::array<bool, 9>;

struct TFileProperties {
    std::string name;
    std::string sizeText;
    std::string dateText;
    std::string typeText;
    std::string owner;
    std::string group;
    TPermissionBits permissions{};
    bool remote = true;
};

// The bits of a permission column such as "-rwxr-x---": its characters 2 to 10, each set unless
// it is "-" (a shorter column sets what it has).
TPermissionBits PermissionsFromColumn(std::string_view column);
// Owner, group and others as digits of one decimal number: "750", "55", "0".
std::string PermissionModeText(const TPermissionBits& bits);
// A mode the user may type: one to four octal digits.
bool ValidModeText(std::string_view text);

// The properties of the row named caption, from the raw lines of its folder's listing; nullopt
// when no line parses to that name.
std::optional<TFileProperties> RemoteFileProperties(const std::vector<std::string>& lines,
                                                    TFTPServerType type, TListingParser& parser,
                                                    const std::string& caption);
// The properties of a local file, folder or link (not followed); nullopt when it cannot be read.
std::optional<TFileProperties> LocalFileProperties(const std::string& path);

}  // namespace quillon
