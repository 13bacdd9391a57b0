// Arbitrary bytes as server replies: split into lines as the control connection does and handed to
// the reply handler in every state the client can wait in, with the login options chosen by the
// first bytes. Nothing may crash, and the waiting tail of text stays bounded.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "net/Ftp.h"
#include "net/LineSplitter.h"
#include "platform/PollEventLoop.h"

using namespace quillon;

namespace {
// Puts the client straight into any waiting state, as a reply sequence would.
struct StatefulClient : TFTPclient {
    using TFTPclient::SetCommandState;
    using TFTPclient::TFTPclient;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static constexpr CommandStates kStates[] = {csGreeting,
                                                csUser,
                                                csPass,
                                                csAcct,
                                                csSyst,
                                                csInitialCwd,
                                                csPwd,
                                                csType,
                                                csPasv,
                                                csPort,
                                                csRest,
                                                csTransfer,
                                                csRnfr,
                                                csRnto,
                                                csCwd,
                                                csMkdRmd,
                                                csDele,
                                                csQuit,
                                                csChmod,
                                                csRaw,
                                                csRestProbe,
                                                csRestReset,
                                                csFirewallGreeting,
                                                csFirewallUser,
                                                csFirewallPass,
                                                csIdle,
                                                csNothing};
    if (size < 2) return 0;
    static PollEventLoop loop;
    {
        StatefulClient ftp(loop);
        std::uint8_t options = data[0];
        ftp.ServerDetect = options & 1;
        ftp.AskPassword = options & 2;
        ftp.FirewallType = static_cast<TFirewallType>((options >> 2) % 7);
        ftp.RestProbeMode = (options >> 5) % 3;
        ftp.Retry = 2;
        ftp.InitialDirectory = (options & 0x80) ? "/start" : "";
        ftp.SetCommandState(kStates[data[1] % (sizeof kStates / sizeof kStates[0])]);
        if (ftp.CommandState() == csIdle) ftp.SendCommand("CWD deferred", csCwd);

        std::string pending;
        std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
        // Feed in two pieces so lines that span reads are exercised too.
        size_t cut = text.size() / 2;
        for (std::string_view piece : {text.substr(0, cut), text.substr(cut)}) {
            SplitResult result = SplitLines(pending, piece, TCustomQuillSocket::kMaxLineLength,
                                            [&](const std::string& line) {
                                                ftp.HandleReply(line);
                                                return true;
                                            });
            if (pending.size() > TCustomQuillSocket::kMaxLineLength) abort();
            if (result == SplitResult::kTooLong) break;
        }
        loop.ProcessEvents(0);
    }
    // Completions posted by the client must be harmless once it is gone.
    loop.ProcessEvents(0);
    return 0;
}
