#pragma once
// A scripted server that logs a session in, starts it in one directory and lists that directory
// once over a passive data connection; then it waits for the session's QUIT.
#include <string>
#include <vector>

#include "support/FakeFtpServer.h"

namespace quillon::test {

// The steps of a login that starts in directory; a server that takes REST is asked to forget
// the probe's offset.
inline std::vector<FakeStep> LoginSteps(const std::string& directory, bool takesRest = false) {
    using namespace script;
    std::vector<FakeStep> steps{Send("220 hi\r\n"), ExpectThenSend("USER *", "230 ok\r\n"),
                                ExpectThenSend("SYST", "215 UNIX\r\n")};
    if (takesRest) {
        steps.push_back(ExpectThenSend("REST 100", "350 ok\r\n"));
        steps.push_back(ExpectThenSend("REST 0", "350 ok\r\n"));
    } else {
        steps.push_back(ExpectThenSend("REST 100", "500 no\r\n"));
    }
    steps.push_back(ExpectThenSend("PWD", "257 \"" + directory + "\"\r\n"));
    return steps;
}

// listing: the LIST reply's lines, each ending in "\r\n".
inline void ServeLoginAndListing(FakeFtpServer& server, const std::string& directory,
                                 const std::string& listing) {
    using namespace script;
    const std::uint16_t data = server.OpenDataListener();
    std::vector<FakeStep> steps = LoginSteps(directory);
    for (FakeStep& step : std::vector<FakeStep>{
             ExpectThenSend("TYPE A", "200 ok\r\n"), ExpectThenSend("PASV", PasvReply(data)),
             AcceptData(), ExpectThenSend("LIST", "150 here\r\n"), SendData(listing), CloseData(),
             Send("226 done\r\n"), Expect("QUIT")})
        steps.push_back(std::move(step));
    server.Run(std::move(steps));
}

}  // namespace quillon::test
