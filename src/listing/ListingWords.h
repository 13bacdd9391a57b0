#pragma once
// Splitting listing lines into columns. Lines are split on the space character only (tabs belong
// to the words), and runs of spaces count as one.
#include <array>
#include <string_view>

namespace quillon {

// Word n (from 0) of a line. A word is only returned when a space follows it, so the last word of a
// line comes back empty, and so does word 0 of a line that starts with a space. The result points
// into `line`.
std::string_view ListingWord(std::string_view line, int n);
// The rest of the line from the start of word n, inner spaces kept; a symbolic link's " -> target"
// is cut off first. Empty when the line has fewer words.
std::string_view ListingRest(std::string_view line, int n);
// For servers that show names with leading spaces: the text after the single space that follows
// word n-1, so the name's own leading spaces survive. " -> target" is cut off as above.
std::string_view ListingRestExact(std::string_view line, int n);

// ListingWord for every n of one line, found in a single pass: a layout asks for up to ten words,
// several of them more than once, and a scan from the start for each would dominate the parse of a
// long listing.
class TListingWords {
  public:
    explicit TListingWords(std::string_view line);
    // Same result as ListingWord(line, n).
    std::string_view operator[](int n) const;

  private:
    static constexpr int kCached = 10;
    std::string_view line_;
    std::array<std::string_view, kCached> words_{};
    int count_ = 0;
    bool complete_ = false;
};

}  // namespace quillon
