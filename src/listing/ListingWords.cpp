/*
 * Splits listing lines into space-separated columns. ListingWord rescans from the line start for
 * each word it is asked for. ListingRest and ListingRestExact return the name from a given column
 * on, with a link's " -> target" cut off. TListingWords finds the first ten words in one pass and
 * hands higher indexes back to ListingWord.
 */
#include "listing/ListingWords.h"

#include "platform/Text.h"

namespace quillon {

namespace {
constexpr auto npos = std::string_view::npos;
}  // namespace

std::string_view ListingWord(std::string_view line, int n) {
    if (n < 0) return {};
    size_t pos = 0;
    for (int i = 0; i < n; ++i) {
        size_t space = line.find(' ', pos);
        if (space == npos) return {};
        pos = line.find_first_not_of(' ', space);
        if (pos == npos) return {};
    }
    size_t space = line.find(' ', pos);
    if (space == npos) return {};
    return line.substr(pos, space - pos);
}

std::string_view ListingRest(std::string_view line, int n) {
    line = line.substr(0, line.find(" ->"));
    size_t pos = 0;
    for (int i = 0; i < n; ++i) {
        size_t space = line.find(' ', pos);
        if (space == npos) return {};
        pos = line.find_first_not_of(' ', space);
        if (pos == npos) return {};
    }
    return line.substr(pos);
}

std::string_view ListingRestExact(std::string_view line, int n) {
    // Running out of spaces means the line has fewer columns than asked for: no name, as with
    // ListingRest, rather than some earlier column taken for the name.
    for (int i = 0; i < n - 1; ++i) {
        size_t space = line.find(' ');
        if (space == npos) return {};
        // Runs of spaces between earlier columns are skipped here, while only one space is dropped
        // before the name: "a  b   name" with n = 2 gives "  name".
        line = TrimLeft(line.substr(space + 1));
    }
    size_t space = line.find(' ');
    if (space == npos) return {};
    line.remove_prefix(space + 1);
    return line.substr(0, line.find(" ->"));
}

TListingWords::TListingWords(std::string_view line) : line_(line) {
    size_t pos = 0;
    while (count_ < kCached) {
        size_t space = line.find(' ', pos);
        if (space == npos) break;
        words_[count_++] = line.substr(pos, space - pos);
        pos = line.find_first_not_of(' ', space);
        if (pos == npos) break;
    }
    // If fewer than ten words were filled, no later word is followed by a space, so higher indexes
    // are known to be empty. With all ten filled, a later word may still exist.
    complete_ = count_ < kCached;
}

std::string_view TListingWords::operator[](int n) const {
    if (n < 0) return {};
    if (n < count_) return words_[n];
    return complete_ ? std::string_view() : ListingWord(line_, n);
}

}  // namespace quillon
