/*
 * Decides by shape alone whether a log word is a link. IsUrlWord first refuses any word that is
 * short, has doubled or edge dots, or has a character outside printable ASCII or in the excluded
 * set. It then accepts one of the prefixed forms, a mail address or a dotted IPv4 address.
 */
#include "ui/UrlRecognition.h"

namespace quillon {
namespace {

// A word holding any of these characters is never a link.
constexpr std::string_view kExcluded = ";*<>{}[]|\\()^!";

// A prefixed form: the prefix, a minimum length and a dot somewhere at or after a position, so that
// "www." alone or "http://x" without a host name does not count.
bool HasPrefixedShape(std::string_view word, std::string_view prefix, size_t minLength,
                      size_t firstDotPos) {
    if (word.substr(0, prefix.size()) != prefix) return false;
    if (word.size() < minLength) return false;
    return word.find('.', firstDotPos) != std::string_view::npos;
}

bool IsMailAddress(std::string_view word) {
    constexpr std::string_view kMailto = "mailto:";
    if (word.substr(0, kMailto.size()) == kMailto) word.remove_prefix(kMailto.size());
    if (word.size() < 6) return false;
    size_t at = word.find('@');
    if (at == std::string_view::npos || at == 0) return false;
    size_t dot = word.find('.');
    return dot != std::string_view::npos && dot >= 3;
}

}  // namespace

bool IsDottedIPv4(std::string_view word) {
    int parts = 0;
    size_t pos = 0;
    while (true) {
        size_t end = word.find('.', pos);
        std::string_view part =
            word.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        // At most three digits, so value stays at or below 999 and cannot overflow.
        if (part.empty() || part.size() > 3) return false;
        int value = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        if (value > 255) return false;
        ++parts;
        if (end == std::string_view::npos) break;
        pos = end + 1;
    }
    return parts == 4;
}

bool IsUrlWord(std::string_view word) {
    if (word.size() < 6) return false;
    if (word.find("..") != std::string_view::npos) return false;
    if (word.front() == '.' || word.back() == '.') return false;
    for (char c : word) {
        // The range '!' to '~' excludes blanks, control characters and non-ASCII bytes.
        if (c < '!' || c > '~') return false;
        if (kExcluded.find(c) != std::string_view::npos) return false;
    }
    return HasPrefixedShape(word, "www.", 6, 5) || HasPrefixedShape(word, "news:", 8, 6) ||
           HasPrefixedShape(word, "http://", 10, 8) || HasPrefixedShape(word, "ftp://", 9, 7) ||
           IsMailAddress(word) || IsDottedIPv4(word) || HasPrefixedShape(word, "ftp.", 6, 5);
}

}  // namespace quillon
