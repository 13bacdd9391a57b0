#pragma once
// File-system services the program needs, with 64-bit sizes throughout.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace quillon {

bool FileExists(const std::string& path);       // exists and is not a directory
bool DirectoryExists(const std::string& path);  // follows symbolic links
// Size in bytes, or -1 when the file cannot be read.
std::int64_t FileSize(const std::string& path);

std::optional<std::time_t> GetFileModTime(const std::string& path);
bool SetFileModTime(const std::string& path, std::time_t when);

// The "normal attributes" of a file: on this system, the owner may write it.
bool ResetFileAttributes(const std::string& path);

// Bytes available to the user on the file system holding path, or -1.
std::int64_t FreeDiskSpace(const std::string& path);

// Creates a new empty file with a unique name in directory, named prefix + random characters +
// ".tmp", and returns its path; empty on failure.
std::string CreateUniqueTempFile(const std::string& directory, const std::string& prefix);
// The system's temporary directory with a trailing "/".
std::string TempDirectory();

// Creates the directory and its missing parents.
bool CreateDirectories(const std::string& path, unsigned mode, std::string& errorText);

bool DeleteFile(const std::string& path);
// Reads a whole file; false on failure, with errno telling why (ENOENT: there is no such file).
bool ReadWholeFile(const std::string& path, std::string& contents);

// Replaces path with contents without ever leaving a half-written file: the data goes to a
// temporary file in the same folder, is flushed to disk, and is renamed over the old file, and the
// folder is flushed so that the rename lasts too. A
// symbolic link is followed, so the link itself survives. mode applies when the file is created; an
// existing file keeps its permissions unless forceMode is set.
bool WriteFileAtomically(const std::string& path, std::string_view contents, unsigned mode,
                         bool forceMode, std::string& errorText);

}  // namespace quillon
