#pragma once
#include <string>

namespace quillon {

// Code the program uses for a SOCKS request the proxy refused.
inline constexpr int kSocksRequestRefused = 1027;
// Code used when a peer sends a text line longer than the client accepts.
inline constexpr int kLineTooLong = 10040;

// The user-visible text of a Windows Sockets error number (see platform/SocketErrors.h).
std::string SocketErrorText(int code);

}  // namespace quillon
