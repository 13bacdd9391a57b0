#pragma once
// The server families the client tells apart; they select the directory-listing format.
#include <optional>
#include <string_view>

namespace quillon {

// The order is binding: site files store the ordinal.
enum TFTPServerType : int {
    ftpstDefault,
    ftpstAutoDetect,
    ftpstUNIX,
    ftpstRedhat,
    ftpstWin2K,
    ftpstQuillond,
    ftpstULTRIX,
    ftpstU5000,
    ftpstSINTFTPD,
    ftpstVmsMultinet,
    ftpstVmsUcx,
    ftpstMVS,
    ftpstClix,
    ftpstQVT,
    ftpstNCSA,
    ftpstChameleon,
    ftpstVM,
    ftpstVMVPS,
    ftpstMacFtpd,
    ftpstMacOS,
    ftpstWarFTPD,
    ftpstUnixHidden,
    ftpstOS2,
    ftpSTNetware,
    ftpstBSD,
};

inline constexpr int kServerTypeCount = ftpstBSD + 1;

// The enumerator's own name, e.g. "ftpstUNIX"; empty for a value out of range.
std::string_view ServerTypeName(TFTPServerType type);
// Inverse of ServerTypeName, compared without letter case.
std::optional<TFTPServerType> ServerTypeFromName(std::string_view name);

}  // namespace quillon
