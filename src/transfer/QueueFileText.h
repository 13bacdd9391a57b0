#pragma once
// Reading queue files of any kind from disk as text, with bounded memory whatever the file holds.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

// Far beyond any real queue; a bigger file is refused rather than read.
inline constexpr size_t kMaxQueueFileBytes = 16u << 20;
// Longer than any path the system accepts, so a longer line cannot be an entry.
inline constexpr size_t kMaxQueueLineBytes = 32u << 10;

enum class TQueueFileRead { Read, Missing, Failed };

// Reads the whole file. Missing when there is nothing at path; Failed (with errorText) when it
// cannot be read or is too big.
TQueueFileRead ReadQueueFileText(const std::string& path, std::string& contents,
                                 std::string& errorText);

// The lines of a text, split at LF with one CR before it dropped, so files written with CR LF
// read the same. A last line without LF counts.
std::vector<std::string_view> QueueFileLines(std::string_view text);

// A piece of a hostile text, short enough for a log line.
std::string Excerpt(std::string_view text);

}  // namespace quillon
