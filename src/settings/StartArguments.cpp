/*
 * Sorts the start arguments, after dropping the DATA= ones, into three cases: a plain start, local
 * paths to upload, or an address to connect to.
 */
#include "settings/StartArguments.h"

#include "platform/Files.h"
#include "platform/Text.h"

namespace quillon {

namespace {

// Drops every argument starting with "DATA=" and keeps the rest in order. All three tests below
// work on this list.
std::vector<std::string> Collected(const std::vector<std::string>& params) {
    std::vector<std::string> collected;
    for (const std::string& param : params)
        if (!StartsWithTextAscii(param, "DATA=")) collected.push_back(param);
    return collected;
}

}  // namespace

// True when every remaining argument starts with "/" and names no existing file or folder, such as
// "/nosplash". An empty list is also a plain start.
bool PlainStart(const std::vector<std::string>& params) {
    for (const std::string& param : Collected(params))
        if (param.empty() || param.front() != '/' || FileExists(param) || DirectoryExists(param))
            return false;
    return true;
}

// All or nothing: a single argument that is relative or missing on disk makes the result empty.
std::vector<std::string> StartUploadPaths(const std::vector<std::string>& params) {
    std::vector<std::string> paths = Collected(params);
    for (const std::string& path : paths)
        if (path.empty() || path.front() != '/' || !(FileExists(path) || DirectoryExists(path)))
            return {};
    return paths;
}

// Only the first argument is tested. The rest are joined after it, so "host:user" followed by
// "pass" gives "host:user pass".
std::optional<std::string> StartAddress(const std::vector<std::string>& params) {
    const std::vector<std::string> collected = Collected(params);
    if (collected.empty()) return std::nullopt;
    const std::string& first = collected.front();
    if (first.empty() || first.find('=') != std::string::npos || first.front() == '+' ||
        first.front() == '/' || FileExists(first) || DirectoryExists(first))
        return std::nullopt;
    std::string address;
    for (const std::string& part : collected) {
        if (!address.empty()) address += ' ';
        address += part;
    }
    return address;
}

}  // namespace quillon
