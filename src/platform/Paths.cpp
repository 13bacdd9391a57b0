/*
 * Small string helpers for trailing path separators and for splitting a path at its last "/".
 */
#include "platform/Paths.h"

namespace quillon {

std::string IncludeTrailingSeparator(std::string_view path) {
    std::string result(path);
    // Empty and one-character paths, such as "/", are returned unchanged.
    if (path.size() <= 1) return result;
    // The separator depends only on whether any "/" occurs: "C:\dir" gets "\" and "/a" gets "/".
    char separator = path.find('/') != std::string_view::npos ? '/' : '\\';
    if (path.back() != separator) result.push_back(separator);
    return result;
}

std::string_view ExtractFileName(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string ExtractFileDir(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string ExcludeTrailingSlash(std::string path) {
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace quillon
