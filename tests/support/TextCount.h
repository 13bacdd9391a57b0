#pragma once
// How often a part occurs in a text (a log, a program's output), overlapping occurrences counted.
#include <cstddef>
#include <string>

namespace quillon::test {

inline std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

}  // namespace quillon::test
