/*
 * Maps each server family to the text of its enumerator and back, using one name table indexed by
 * the enum's ordinal.
 */
#include "net/ServerType.h"

#include <array>

#include "platform/Text.h"

namespace quillon {

namespace {
// Entry i must name enumerator i, since both lookups use the ordinal as the index.
constexpr std::array<std::string_view, kServerTypeCount> kNames = {
    "ftpstDefault",   "ftpstAutoDetect", "ftpstUNIX",  "ftpstRedhat",   "ftpstWin2K",
    "ftpstQuillond",  "ftpstULTRIX",     "ftpstU5000", "ftpstSINTFTPD", "ftpstVmsMultinet",
    "ftpstVmsUcx",    "ftpstMVS",        "ftpstClix",  "ftpstQVT",      "ftpstNCSA",
    "ftpstChameleon", "ftpstVM",         "ftpstVMVPS", "ftpstMacFtpd",  "ftpstMacOS",
    "ftpstWarFTPD",   "ftpstUnixHidden", "ftpstOS2",   "ftpSTNetware",  "ftpstBSD",
};
}  // namespace

std::string_view ServerTypeName(TFTPServerType type) {
    int index = static_cast<int>(type);
    if (index < 0 || index >= kServerTypeCount) return {};
    return kNames[static_cast<size_t>(index)];
}

// Linear scan over all names; "FTPSTunix" yields ftpstUNIX (index 2), and an unknown name gives
// nullopt.
std::optional<TFTPServerType> ServerTypeFromName(std::string_view name) {
    for (int i = 0; i < kServerTypeCount; ++i) {
        if (SameTextAscii(kNames[static_cast<size_t>(i)], name))
            return static_cast<TFTPServerType>(i);
    }
    return std::nullopt;
}

}  // namespace quillon
