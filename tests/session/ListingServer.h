#pragma once
// A scripted server that logs a session in, starts it in one directory and lists that directory
// once over a passive data connection; then it waits for the session's QUIT.
#include <string>
#include <vector>

#include "support/FakeFtpServer.h"

namespace quillon::test {

// listing: the LIST reply's lines, each ending in "\r\n".
inline void ServeLoginAndListing(FakeFtpServer& server, const std::string& directory,
                                 const std::string& listing) {
    using namespace script;
    const std::uint16_t data = server.OpenDataListener();
    server.Run({Send("220 hi\r\n"), ExpectThenSend("USER *", "230 ok\r\n"),
                ExpectThenSend("SYST", "215 UNIX\r\n"), ExpectThenSend("REST 100", "500 no\r\n"),
                ExpectThenSend("PWD", "257 \"" + directory + "\"\r\n"),
                ExpectThenSend("TYPE A", "200 ok\r\n"), ExpectThenSend("PASV", PasvReply(data)),
                AcceptData(), ExpectThenSend("LIST", "150 here\r\n"), SendData(listing),
                CloseData(), Send("226 done\r\n"), Expect("QUIT")});
}

}  // namespace quillon::test
