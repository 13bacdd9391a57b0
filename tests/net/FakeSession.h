#pragma once
// A client logged in to the scripted fake server, for the engine's protocol tests.
#include <string>
#include <utility>
#include <vector>

#include "net/FtpClientHarness.h"
#include "net/PasvReply.h"
#include "support/FakeFtpServer.h"
#include "support/TempDir.h"

namespace quillon::test {

inline std::vector<FakeStep> LoginSteps() {
    using namespace script;
    return {Send("220 fake\r\n"), ExpectThenSend("USER user", "230 ok\r\n"),
            ExpectThenSend("SYST", "215 UNIX\r\n"), ExpectThenSend("PWD", "257 \"/\"\r\n")};
}

inline std::vector<FakeStep> With(std::vector<FakeStep> steps) {
    std::vector<FakeStep> all = LoginSteps();
    all.insert(all.end(), steps.begin(), steps.end());
    return all;
}

// Logs in to the fake server, which then plays `steps`.
struct FakeSession {
    FakeFtpServer server;
    FtpHarness h;
    TempDir dir;
    std::uint16_t dataPort;

    FakeSession() : dataPort(server.OpenDataListener()) {}
    void Start(std::vector<FakeStep> steps) {
        server.Run(With(std::move(steps)));
        h.ftp.Port = server.port();
        h.ftp.UsePasv = true;
        h.ftp.Connect();
        ASSERT_TRUE(h.WaitForEnd()) << server.Describe();
        ASSERT_EQ(h.loggedIn, 1) << server.Describe();
    }
    std::string Pasv() const { return PasvReply(dataPort); }
};

}  // namespace quillon::test
