/*
 * Tests the asynchronous host lookup on a PollEventLoop. Results arrive through a callback only
 * while the loop runs, and failures carry Windows Sockets error numbers. Cancelling, replacing or
 * destroying a running lookup keeps its callback from firing, and the errno to Windows Sockets
 * mapping is checked on its own.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/HostLookup.h"
#include "platform/PollEventLoop.h"
#include "platform/SocketErrors.h"

namespace quillon::test {
namespace {

// Runs one lookup to completion on a fresh loop, waiting up to a limit of 10000 for the result,
// and fails the test if the callback already ran inside Start.
std::optional<LookupResult> LookUp(const std::string& host) {
    PollEventLoop loop;
    HostLookup lookup(loop);
    std::optional<LookupResult> result;
    bool calledInsideStart = false;
    lookup.Start(host, [&](const LookupResult& r) { result = r; });
    calledInsideStart = result.has_value();
    EXPECT_FALSE(calledInsideStart) << "the callback must come later, on the loop";
    loop.RunUntil([&] { return result.has_value(); }, 10000);
    return result;
}

TEST(HostLookup, ResolvesLocalhostWithoutBlockingTheLoop) {
    auto result = LookUp("localhost");
    ASSERT_TRUE(result);
    ASSERT_EQ(result->error, 0);
    ASSERT_FALSE(result->addresses.empty());
    EXPECT_EQ(result->addresses[0].s_addr, htonl(INADDR_LOOPBACK));
}

TEST(HostLookup, FailuresCarrySocketErrorNumbers) {
    struct Case {
        std::string host;
        int error;
    } cases[] = {
        {"no-such-host.invalid", kWsaHostNotFound},
        {std::string(1025, 'a'), kWsaNameTooLong},
        {"", kWsaHostNotFound},
    };
    // A 1025-character name reports that the name is too long, and an empty name reports that the
    // host was not found.
    for (const auto& c : cases) {
        auto result = LookUp(c.host);
        ASSERT_TRUE(result) << c.host.size();
        // A resolver without network may answer "try again" for unknown names.
        if (c.error == kWsaHostNotFound && result->error == kWsaTryAgain) continue;
        EXPECT_EQ(result->error, c.error) << "host of " << c.host.size() << " characters";
        EXPECT_TRUE(result->addresses.empty());
    }
}

TEST(HostLookup, CancelledLookupNeverCallsBack) {
    PollEventLoop loop;
    HostLookup lookup(loop);
    bool called = false;
    lookup.Start("localhost", [&](const LookupResult&) { called = true; });
    lookup.Cancel();
    EXPECT_FALSE(lookup.Busy());
    // RunUntil with a predicate that never holds returns false once its limit passes, so the loop
    // runs for that whole time with no callback allowed.
    EXPECT_FALSE(loop.RunUntil([] { return false; }, 200));
    EXPECT_FALSE(called);
}

TEST(HostLookup, NewerLookupReplacesTheRunningOne) {
    PollEventLoop loop;
    HostLookup lookup(loop);
    int firstCalls = 0, secondCalls = 0;
    lookup.Start("localhost", [&](const LookupResult&) { ++firstCalls; });
    lookup.Start("127.0.0.1", [&](const LookupResult&) { ++secondCalls; });
    loop.RunUntil([&] { return secondCalls > 0; }, 5000);
    // After the second callback, further loop time must not deliver the first lookup's callback
    // late.
    EXPECT_FALSE(loop.RunUntil([] { return false; }, 100));
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(secondCalls, 1);
}

TEST(HostLookup, DestroyedWhileRunningIsSafe) {
    PollEventLoop loop;
    bool called = false;
    {
        HostLookup lookup(loop);
        lookup.Start("localhost", [&](const LookupResult&) { called = true; });
    }
    EXPECT_FALSE(loop.RunUntil([] { return false; }, 200));
    EXPECT_FALSE(called);
}

TEST(SocketErrors, ErrnoMapsToWindowsSocketsNumbers) {
    struct Case {
        int error, wsa;
    } cases[] = {
        {0, 0},
        {ECONNREFUSED, 10061},
        {ETIMEDOUT, 10060},
        {EHOSTUNREACH, 10065},
        {ENETUNREACH, 10051},
        {ECONNRESET, 10054},
        {EADDRINUSE, 10048},
        {EAGAIN, 10035},
        {EWOULDBLOCK, 10035},
        {EINPROGRESS, 10035},
        {ENOTSOCK, 10038},
    };
    // EAGAIN, EWOULDBLOCK and EINPROGRESS all map to 10035, and 0 stays 0.
    for (const auto& c : cases) EXPECT_EQ(WinsockErrorFromErrno(c.error), c.wsa) << c.error;
}

}  // namespace
}  // namespace quillon::test
