/*
 * Checks three parsing helpers against tables: DetectServerType on SYST texts, MatchesNoProxyHost
 * on host patterns and PathFromPwdReply on 257 replies. One client object is also built to see
 * IsNoProxyHost switch its FirewallType to fwNone on a match.
 */
#include <gtest/gtest.h>

#include "net/Ftp.h"
#include "net/ServerDetection.h"
#include "platform/PollEventLoop.h"

namespace quillon::test {
namespace {

// Several texts match more than one rule and take the later one's type: 'BSD-44 L8' ends as UNIX
// and 'UNIX VMS' as VMS UCX, while empty or unknown text gives ftpstDefault.
TEST(DetectServerType, RulesInOrderLaterMatchesWin) {
    struct Case {
        const char* text;
        TFTPServerType type;
    } cases[] = {
        {"UNIX TYPE: L8", ftpstUNIX},
        {"WINDOWS_NT", ftpstWin2K},
        {"WINDOWS_NT VERSION 3.51", ftpstWin2K},
        {"BSD", ftpstBSD},
        {"BSD-44 L8", ftpstUNIX},
        {"OS/2", ftpstOS2},
        {"CLIX", ftpstClix},
        {"ULTRIX", ftpstULTRIX},
        {"MVS IS THE OPERATING SYSTEM OF THIS SERVER", ftpstMVS},
        {"QVT", ftpstQVT},
        {"NCSA", ftpstNCSA},
        {"CHAMELEON", ftpstChameleon},
        {"REDHAT UNIX", ftpstRedhat},
        {"MACOS PETER'S SERVER", ftpstMacOS},
        {"PBD3", ftpstMacOS},
        {"NETWARE", ftpSTNetware},
        {"VMS MULTINET V4.3", ftpstVmsMultinet},
        {"VMS", ftpstVmsUcx},
        {"VM/CMS", ftpstVM},
        {"VM/VPS", ftpstVMVPS},
        {"UNIX VMS", ftpstVmsUcx},
        {"", ftpstDefault},
        {"PLAN9", ftpstDefault},
    };
    for (const auto& c : cases) EXPECT_EQ(DetectServerType(c.text), c.type) << c.text;
}

TEST(NoProxyHost, MatchingRules) {
    // Matching is case sensitive. '*.corp' matches 'ftp.corp.example' as well, 'dev*ignored'
    // matches 'development' though it lacks 'ignored', and neither that nor the bare '*' matches
    // 'xdev' or 'other'.
    std::vector<std::string> entries = {"exact.example.org", "*.corp", "dev*ignored", "*"};
    struct Case {
        const char* host;
        bool matches;
    } cases[] = {
        {"exact.example.org", true},
        {"EXACT.example.org", false},
        {"ftp.corp", true},
        {"ftp.corp.example", true},  // a suffix pattern matches in the middle too
        {"development", true},
        {"xdev", false},
        {"Dev", false},
        {"other", false},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchesNoProxyHost(entries, c.host), c.matches) << c.host;

    PollEventLoop loop;
    TFTPclient ftp(loop);
    ftp.NoProxyHost = {"abc*"};
    ftp.FirewallType = fwUserHost;
    // A miss leaves FirewallType as it was; a match sets it to fwNone, so the check changes the
    // client's settings.
    EXPECT_FALSE(ftp.IsNoProxyHost("xabc.example"));
    EXPECT_EQ(ftp.FirewallType, fwUserHost);
    EXPECT_TRUE(ftp.IsNoProxyHost("abc.example"));
    EXPECT_EQ(ftp.FirewallType, fwNone);
}

TEST(PwdReply, PathBetweenTheFirstTwoQuotes) {
    struct Case {
        std::string reply, path;
    } cases[] = {
        {"257 \"/pub\" is current directory", "/pub"},
        {"257 \"/\"", "/"},
        {"257 /no/quotes", ""},
        {"257 \"unterminated", ""},
        {"257 \"/a\"b\" odd", "/a"},
        {"257 \"\" empty", ""},
        {"257 \"" + std::string(998, 'x') + "\"", std::string(998, 'x')},
        {"257 \"" + std::string(999, 'x') + "\"", ""},  // the closing quote lies past the window
    };
    // The path lies between the first two quotes, and the closing quote must fall within a limited
    // window: 998 x's are found, while 999 give an empty path, as do missing quotes.
    for (const auto& c : cases)
        EXPECT_EQ(PathFromPwdReply(c.reply), c.path) << c.reply.substr(0, 40);
}

}  // namespace
}  // namespace quillon::test
