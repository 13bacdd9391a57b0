#pragma once
// Files that exist but cannot be read. Root reads files of any owner and mode, so the ways that
// hold for root too are offered beside the usual missing permission.
#include <string>

namespace quillon::test {

enum class Unreadable {
    LinkLoop,      // a symbolic link to itself: opening it fails with ELOOP
    Directory,     // a folder where the file should be: reading it fails with EISDIR
    NoPermission,  // mode 000 (no hindrance to root)
    TooLarge,      // the contents and then a hole, past the size any INI file may have
};

inline constexpr Unreadable kEveryUnreadable[] = {Unreadable::LinkLoop, Unreadable::Directory,
                                                  Unreadable::NoPermission, Unreadable::TooLarge};

const char* Describe(Unreadable how);

// Puts such a thing at path, replacing nothing. False when this process could read it all the same
// (no permission, as root): the caller skips that case.
bool MakeUnreadable(const std::string& path, Unreadable how, const std::string& contents);

// What the file system holds at path (type, inode, size, change time, link target), to prove that
// nothing replaced or changed it.
std::string DiskState(const std::string& path);

}  // namespace quillon::test
