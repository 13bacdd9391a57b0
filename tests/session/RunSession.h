#pragma once
// A controller on the standalone loop, answering through RecordingUi, with a local folder of its
// own: the fixture of the queue-run tests against real servers.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Files.h"
#include "platform/PollEventLoop.h"
#include "session/MainForm.h"
#include "session/PaneSelection.h"
#include "session/RecordingUi.h"
#include "support/TempDir.h"
#include "support/TestServers.h"

namespace quillon::test {

// n pseudo-random bytes at remote, a path under the fault server's root (its folders exist);
// returns remote.
inline std::string ServeOnFaultServer(const std::string& remote, size_t n) {
    std::string data(n, '\0');
    unsigned state = 12345;
    for (char& c : data) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 16);
    }
    std::string error;
    EXPECT_TRUE(WriteFileAtomically(ServerRoot(Pyftpdlib()) + remote, data, 0644, false, error))
        << error;
    return remote;
}

inline std::string ServedByFaultServer(const std::string& remote) {
    std::string data;
    EXPECT_TRUE(ReadWholeFile(ServerRoot(Pyftpdlib()) + remote, data));
    return data;
}

struct RunSession {
    TempDir home;
    TempDir local;
    PollEventLoop loop;
    RecordingUi ui;
    Settings settings;
    TfrmMain main{loop, ui, settings, nullptr, nullptr, home.path()};

    RunSession() {
        settings.retry = 1;
        settings.delay = 10;
        settings.usePasv = true;
        settings.path = local.path();
        main.Start();
    }
    // Logs in (as the given user, else the server's own) and waits for the first listing.
    bool Connect(const TestServer& s = Vsftpd(), const std::string& user = "",
                 const std::string& password = "") {
        main.ServerTextEdited(s.host + ":" + (user.empty() ? s.user : user) + ":" +
                              (password.empty() ? s.password : password) + ":" +
                              std::to_string(s.port));
        main.btnConnectClick();
        return Idle();
    }
    bool Idle(std::uint32_t ms = 30000) {
        return loop.RunUntil([&] { return main.State == ssIdle || main.State == ssDisconnected; },
                             ms) &&
               main.State == ssIdle;
    }
    void SelectRemote(const std::vector<std::string>& names) { SelectNamed(main, true, names); }
    std::string Log() const {
        std::string text;
        for (const auto& [line, colour] : ui.log) text += line + "\n";
        return text;
    }
};

}  // namespace quillon::test
