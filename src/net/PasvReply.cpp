/*
 * Turns the texts of FTP data-connection set-up into values and back. A PASV reply is first cut
 * down to its parenthesised argument, then split into a host and a port; the opposite direction
 * builds the comma form that PORT sends. A separate helper reads the size a server announces in
 * its 150 reply. No state is kept between calls.
 */
#include "net/PasvReply.h"

#include "platform/Text.h"

namespace quillon {

std::optional<std::string> PasvParenthesised(std::string_view reply) {
    size_t open = reply.find('(');
    if (open == std::string_view::npos) return std::nullopt;
    size_t close = reply.find(')', open + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return std::string(reply.substr(open + 1, close - open - 1));
}

PasvText ParsePasvText(std::string_view text, PasvAddress& address) {
    // The length is checked before trimming, so surrounding blanks count toward the 26-character
    // limit.
    if (text.size() >= 26) return PasvText::kHostile;
    std::string dotted(Trim(text));
    if (dotted.empty()) return PasvText::kEmpty;
    for (char& c : dotted)
        if (c == ',') c = '.';
    size_t dot = std::string::npos;
    // The fourth separator ends the host part; fewer than four gives kInvalid.
    for (int i = 0; i < 4; ++i) {
        dot = dotted.find('.', dot == std::string::npos ? 0 : dot + 1);
        if (dot == std::string::npos) return PasvText::kInvalid;
    }
    std::string_view rest = std::string_view(dotted).substr(dot + 1);
    size_t split = rest.find('.');
    if (split == std::string_view::npos) return PasvText::kInvalid;
    auto high = ParseInt32(rest.substr(0, split));
    auto low = ParseInt32(rest.substr(split + 1));
    if (!high || !low || *high < 0 || *high > 255 || *low < 0 || *low > 255)
        return PasvText::kInvalid;
    int port = *high * 256 + *low;
    if (port == 0) return PasvText::kInvalid;
    address.host = std::string(Trim(std::string_view(dotted).substr(0, dot)));
    address.port = port;
    return PasvText::kAddress;
}

std::string PortArgument(std::string_view dottedAddress, int port) {
    std::string argument(dottedAddress);
    for (char& c : argument)
        if (c == '.') c = ',';
    argument.push_back(',');
    // Only the low 16 bits of port are written: 1025 gives ",4,1".
    argument += std::to_string((port >> 8) & 0xFF);
    argument.push_back(',');
    argument += std::to_string(port & 0xFF);
    return argument;
}

std::optional<std::string> SizeFromOpeningReply(std::string_view reply) {
    if (reply.size() < 6) return std::nullopt;
    // 1-based positions: from the next-to-last character back to the fifth.
    for (size_t i = reply.size() - 2; i >= 4; --i) {
        if (reply[i] != '(') continue;
        std::string_view after = reply.substr(i + 1);
        std::string_view size = after.substr(0, after.find(' '));
        if (size.find('.') != std::string_view::npos) return std::nullopt;
        return std::string(size);
    }
    return std::nullopt;
}

}  // namespace quillon
