#pragma once
// Reading a text file written on another system, for the importers: files from Chinese Windows
// systems are in the GBK code page (CP936), everything here is UTF-8. A file that is valid UTF-8
// is taken as it is (a leading byte-order mark dropped); any other is read as CP936 and converted.
// A file that is neither, that holds NUL bytes (binary data), or that is larger than the limit is
// refused with a message naming it; nothing is half-read.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillon {

// Text lists and old settings files are a few kilobytes; this is far beyond any real one.
inline constexpr std::int64_t kImportFileLimit = 16 * 1024 * 1024;

struct TImportText {
    std::string text;        // UTF-8
    std::string error;       // non-empty: the file was not read, and why
    bool converted = false;  // the file was in CP936
};

TImportText ReadImportText(const std::string& path, std::int64_t limit = kImportFileLimit);

// CP936 bytes as UTF-8; nullopt when the bytes are not CP936 text or the system has no converter.
std::optional<std::string> Cp936ToUtf8(std::string_view bytes);

}  // namespace quillon
