#pragma once
// Texts of the data-connection set-up: the address in a PASV reply, the argument of PORT, and the
// size a server announces in its 150 reply.
#include <optional>
#include <string>
#include <string_view>

namespace quillon {

// The text between the first "(" and the first ")" after it; nullopt without both.
std::optional<std::string> PasvParenthesised(std::string_view reply);

enum class PasvText {
    kEmpty,    // nothing inside the parentheses: the reply is ignored
    kHostile,  // 26 characters or more: no honest server writes that much
    kInvalid,  // the numbers do not read as an address and a port
    kAddress,
};

struct PasvAddress {
    std::string host;  // as the server wrote it, dots for commas
    int port = 0;      // 1..65535
};

// Reads "h1,h2,h3,h4,p1,p2" (blanks around it allowed): host "h1.h2.h3.h4", port p1 * 256 + p2.
PasvText ParsePasvText(std::string_view text, PasvAddress& address);

// "h1,h2,h3,h4,p1,p2" for a dotted address and a port.
std::string PortArgument(std::string_view dottedAddress, int port);

// The size in a reply such as "150 Opening BINARY mode data connection for a.bin (1234 bytes)":
// the text after the last "(" (searched from the next-to-last character back to the fifth) up
// to the first blank; nullopt when there is none or it holds a ".".
std::optional<std::string> SizeFromOpeningReply(std::string_view reply);

}  // namespace quillon
