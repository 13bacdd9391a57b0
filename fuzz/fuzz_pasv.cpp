// PASV replies and 150 replies as a hostile server may write them: the parsers must never crash
// and what they accept must be a usable address.
#include <arpa/inet.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "net/PasvReply.h"

using namespace quillon;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string_view reply(reinterpret_cast<const char*>(data), size);
    if (auto text = PasvParenthesised(reply)) {
        if (text->size() >= reply.size()) abort();
        PasvAddress address;
        if (ParsePasvText(*text, address) == PasvText::kAddress) {
            if (address.port < 1 || address.port > 65535) abort();
            if (text->size() >= 26) abort();
            // Whatever the host text is, it becomes a PORT-style argument without trouble.
            (void)PortArgument(address.host, address.port);
        }
    }
    if (auto sizeText = SizeFromOpeningReply(reply)) {
        if (sizeText->find('.') != std::string::npos || sizeText->find(' ') != std::string::npos)
            abort();
    }
    return 0;
}
