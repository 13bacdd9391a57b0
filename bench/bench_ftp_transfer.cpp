// One download or upload with TFTPclient, for the throughput comparison in scripts/bench-transfer
// (which times this program, curl and lftp on the same server).
//   bench_ftp_transfer get|put HOST PORT USER PASSWORD REMOTE LOCAL
#include <cstdio>
#include <cstdlib>
#include <string>

#include "net/Ftp.h"
#include "platform/PollEventLoop.h"

int main(int argc, char** argv) {
    using namespace quillon;
    // Seven arguments plus the program name are required; exit code 2 marks a usage error, kept
    // apart from the 1 of a failed transfer.
    if (argc != 8) {
        std::fprintf(stderr, "usage: %s get|put HOST PORT USER PASSWORD REMOTE LOCAL\n", argv[0]);
        return 2;
    }
    std::string direction = argv[1];
    PollEventLoop loop;
    TFTPclient ftp(loop);
    ftp.FtpServer = argv[2];
    ftp.Port = static_cast<std::uint16_t>(std::atoi(argv[3]));
    ftp.UserName = argv[4];
    ftp.UserPassword = argv[5];
    ftp.RemoteFile = argv[6];
    ftp.LocalFile = argv[7];
    ftp.UsePasv = true;
    ftp.RestProbeMode = 1;
    // exitCode stays 1 unless a completion callback finds the client successful, so timeouts,
    // connect failures and quits all exit with 1.
    int exitCode = 1;
    bool finished = false;
    ftp.OnFtpError = [&](FtpError, const std::string& text) {
        std::fprintf(stderr, "error: %s\n", text.c_str());
    };
    ftp.OnFtpInfo = [&](FtpInfo info, const std::string&) {
        // Of the info events, only a failed connect ends the wait.
        if (info == fiConnectFailed) finished = true;
    };
    ftp.OnFtpQuit = [&] { finished = true; };
    // The transfer can only start once logged in; if the start already fails, the loop stops
    // instead of waiting for a completion that will not come.
    ftp.OnLoggedIn = [&] {
        if (direction == "get")
            ftp.GetFile(false, false, 0);
        else
            ftp.PutFile(false);
        if (!ftp.Success()) finished = true;
    };
    auto done = [&] {
        exitCode = ftp.Success() ? 0 : 1;
        finished = true;
    };
    ftp.OnFileReceived = done;
    ftp.OnFileStored = done;
    ftp.Connect();
    // Runs until one of the callbacks sets finished or the timeout passes.
    loop.RunUntil([&] { return finished; }, 600000);
    // Bytes and elapsed time are printed only after a successful transfer.
    if (exitCode == 0)
        std::printf("%s %lld bytes in %u ms\n", direction.c_str(),
                    static_cast<long long>(ftp.BytesTransferred), ftp.ElapsedMs);
    return exitCode;
}
