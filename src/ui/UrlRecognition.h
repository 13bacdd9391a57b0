#pragma once
// Which words of a log line are shown as links: web and FTP addresses, news and mail addresses and
// dotted IPv4 addresses, told apart by their shape alone (nothing is looked up).
#include <string_view>

namespace quillon {

// True when the whole word has one of the recognised link shapes.
bool IsUrlWord(std::string_view word);

// True for four dot-separated parts of one to three decimal digits, each 0 to 255.
bool IsDottedIPv4(std::string_view word);

}  // namespace quillon
