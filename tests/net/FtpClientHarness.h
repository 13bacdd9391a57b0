#pragma once
// A TFTPclient on a standalone loop with every event recorded, for the engine's tests.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "net/Ftp.h"
#include "platform/PollEventLoop.h"

namespace quillon::test {

struct FtpHarness {
    std::vector<std::pair<FtpInfo, std::string>> infos;
    std::vector<std::pair<FtpError, std::string>> errors;
    std::vector<std::string> commands;  // fiCommand texts, as shown to the user
    int loggedIn = 0, quits = 0;
    // Completion events, in the order they came.
    std::vector<std::string> completions;
    std::vector<bool> completionSuccess;
    PollEventLoop loop;
    TFTPclient ftp{loop};

    FtpHarness() {
        ftp.OnFtpInfo = [this](FtpInfo info, const std::string& text) {
            infos.emplace_back(info, text);
            if (info == fiCommand) commands.push_back(text);
        };
        ftp.OnFtpError = [this](FtpError error, const std::string& text) {
            errors.emplace_back(error, text);
        };
        ftp.OnLoggedIn = [this] { ++loggedIn; };
        auto completion = [this](const char* name) {
            return [this, name] {
                completions.push_back(name);
                completionSuccess.push_back(ftp.Success());
            };
        };
        ftp.OnFileReceived = completion("received");
        ftp.OnFileStored = completion("stored");
        ftp.OnListingDone = completion("listed");
        ftp.OnDirectoryChanged = completion("changed");
        ftp.OnDirectoryCreated = completion("created");
        ftp.OnDirectoryDeleted = completion("removed");
        ftp.OnFileDeleted = completion("deleted");
        ftp.OnFileRenamed = completion("renamed");
        ftp.OnFileCHMOD = completion("chmod");
        ftp.OnRawCommand = completion("raw");
        ftp.OnFtpQuit = [this] { ++quits; };
        ftp.FtpServer = "127.0.0.1";
        ftp.UserName = "user";
        ftp.UserPassword = "secret";
        ftp.RestProbeMode = 2;  // most tests do not care about the REST probe
        ftp.Timeout = 5;
    }

    int Count(FtpInfo info) const {
        int n = 0;
        for (const auto& entry : infos) n += entry.first == info;
        return n;
    }
    std::vector<std::string> Texts(FtpInfo info) const {
        std::vector<std::string> texts;
        for (const auto& entry : infos)
            if (entry.first == info) texts.push_back(entry.second);
        return texts;
    }
    // Runs the loop until the login ends one way or the other.
    bool WaitForEnd(std::uint32_t ms = 10000) {
        return loop.RunUntil(
            [this] { return loggedIn > 0 || quits > 0 || Count(fiConnectFailed) > 0; }, ms);
    }
    bool Wait(const std::function<bool()>& done, std::uint32_t ms = 10000) {
        return loop.RunUntil(done, ms);
    }
    // Runs the loop until the next completion event (or the session ends); returns its name.
    std::string WaitForCompletion(std::uint32_t ms = 60000) {
        size_t before = completions.size();
        int quitsBefore = quits;
        if (!loop.RunUntil([&] { return completions.size() > before || quits > quitsBefore; }, ms))
            return "timeout";
        return completions.size() > before ? completions.back() : "quit";
    }
    bool LastSucceeded() const { return !completionSuccess.empty() && completionSuccess.back(); }
};

}  // namespace quillon::test
