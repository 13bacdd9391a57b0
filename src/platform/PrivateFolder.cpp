#include "platform/PrivateFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/Files.h"
#include "platform/Paths.h"

namespace quillon {

namespace {

// Most file systems take names of up to 255 bytes.
constexpr size_t kLongestName = 255;

// Cuts text to at most size bytes without splitting a UTF-8 character.
std::string_view CutAt(std::string_view text, size_t size) {
    if (text.size() <= size) return text;
    while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) --size;
    return text.substr(0, size);
}

std::string Shortened(const std::string& name) {
    if (name.size() <= kLongestName) return name;
    const size_t dot = name.rfind('.');
    const bool keepExtension = dot != std::string::npos && dot > 0 && name.size() - dot <= 16;
    const std::string extension = keepExtension ? name.substr(dot) : std::string();
    return std::string(CutAt(name, kLongestName - extension.size())) + extension;
}

// $XDG_RUNTIME_DIR is used only when it is an absolute path to a folder of ours that nobody else
// may enter, as the desktop's login session sets it up.
std::string RuntimeDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/') return {};
    struct stat info {};
    if (stat(runtime, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 077) != 0)
        return {};
    return IncludeTrailingSeparator(runtime);
}

bool MakeFolder(std::string& pattern, std::string& error) {
    if (mkdtemp(pattern.data()) != nullptr) return true;
    error = std::strerror(errno);
    return false;
}

}  // namespace

std::string SafeLocalFileName(std::string_view remoteName) {
    const size_t slash = remoteName.rfind('/');
    std::string name(slash == std::string_view::npos ? remoteName : remoteName.substr(slash + 1));
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
    if (name.empty() || name == "." || name == "..") return "file";
    return Shortened(name);
}

TPrivateFolder::TPrivateFolder(std::string parent) : parent_(std::move(parent)) {}

TPrivateFolder::~TPrivateFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

bool TPrivateFolder::Create(std::string& error) {
    if (!path_.empty()) return true;
    std::string parent = parent_.empty() ? RuntimeDirectory() : IncludeTrailingSeparator(parent_);
    if (parent.empty()) parent = TempDirectory();
    // mkdtemp makes the folder with mode 0700 whatever the umask.
    std::string pattern = parent + "quillon-XXXXXX";
    if (!MakeFolder(pattern, error)) return false;
    path_ = IncludeTrailingSeparator(pattern);
    return true;
}

std::string TPrivateFolder::PlaceFor(std::string_view remoteName, std::string& error) {
    if (!Create(error)) return {};
    std::string folder = path_ + "XXXXXX";
    if (!MakeFolder(folder, error)) return {};
    return IncludeTrailingSeparator(folder) + SafeLocalFileName(remoteName);
}

}  // namespace quillon
