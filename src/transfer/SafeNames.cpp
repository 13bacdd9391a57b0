/*
 * Checks that a listed name is a single plain component before joining it to a folder, so
 * ChildPath cannot produce a path outside that folder; UnsafeNameLine logs each rejected name.
 */
#include "transfer/SafeNames.h"

namespace quillon {

bool IsPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

std::optional<std::string> ChildPath(const std::string& folder, const std::string& name) {
    if (!IsPlainName(name)) return std::nullopt;
    // An empty folder yields the bare name, and a folder ending in "/" gets no second slash.
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string UnsafeNameLine(const std::string& name) {
    return "跳过名称不安全的项目: \"" + name + "\"";
}

}  // namespace quillon
