#pragma once
// Reading the server family from the text of a SYST reply, and the firewall bypass list.
#include <string>
#include <string_view>
#include <vector>

#include "net/ServerType.h"

namespace quillon {

// The family named by an upper-cased SYST text. Words are tested in a fixed order and a later
// match overrides an earlier one ("BSD ... L8" is UNIX); ftpstDefault when nothing matches.
TFTPServerType DetectServerType(std::string_view systText);

// Whether host is on the no-proxy list. Case-sensitive; an entry matches when it equals host;
// or it starts with "*" and the rest occurs anywhere in host (a lone "*" matches nothing); or it
// holds "*" after its first character and the part before the "*" starts host.
bool MatchesNoProxyHost(const std::vector<std::string>& entries, std::string_view host);

}  // namespace quillon
