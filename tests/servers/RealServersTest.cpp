// The real servers that scripts/test-servers starts: each greets, takes its login, and serves the
// same fixture tree; the proxies reach vsftpd; the fault server misbehaves as each user promises.
// Raw sockets only, so a failure here is the machinery's and not the client's.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/TestServers.h"

namespace quillon::test {
namespace {

namespace fs = std::filesystem;

// Reads the greeting and logs in; reports through gtest and returns false on the first surprise.
bool Login(RawConnection& conn, const TestServer& server, const std::string& user,
           const std::string& password, int expectedPassCode = 230) {
    if (!conn.Connect(server.port)) {
        ADD_FAILURE() << "cannot connect to " << server.name;
        return false;
    }
    auto greeting = conn.ReadReply();
    if (!greeting || greeting->code != 220) {
        ADD_FAILURE() << server.name << ": no 220 greeting";
        return false;
    }
    conn.SendLine("USER " + user);
    auto userReply = conn.ReadReply();
    if (!userReply || userReply->code != 331) {
        ADD_FAILURE() << server.name << ": USER " << user << " not answered with 331";
        return false;
    }
    conn.SendLine("PASS " + password);
    auto passReply = conn.ReadReply();
    if (!passReply || passReply->code != expectedPassCode) {
        ADD_FAILURE() << server.name << ": PASS for " << user << " gave "
                      << (passReply ? passReply->lines.front() : "nothing");
        return false;
    }
    return true;
}

// The port of a 227 reply's "(h1,h2,h3,h4,p1,p2)"; 0 when there is none.
std::uint16_t PasvPort(const std::string& line) {
    // Searches from the last '(' so any text before the numbers does not matter. For
    // "(127,0,0,1,195,80)" the port is 195*256+80 = 50000. The four host numbers must parse for
    // the match to count, but only p1 and p2 make the port.
    auto open = line.rfind('(');
    unsigned h[4], p1, p2;
    if (open == std::string::npos || std::sscanf(line.c_str() + open, "(%u,%u,%u,%u,%u,%u)", &h[0],
                                                 &h[1], &h[2], &h[3], &p1, &p2) != 6) {
        return 0;
    }
    return static_cast<std::uint16_t>(p1 * 256 + p2);
}

// The result of Retrieve: every byte read from the data connection, and the control reply that
// follows it, which is empty when none arrives within the wait.
struct Download {
    std::string bytes;
    std::optional<FtpReply> finalReply;
};

// RETR over PASV on a logged-in connection; the data connection is opened before RETR, so a
// server may answer 125 instead of 150.
std::optional<Download> Retrieve(RawConnection& control, const std::string& path,
                                 int finalReplyTimeoutMs) {
    // Accepts a reply by the class of its code, for example 227/100 = 2 for PASV. For RETR the
    // wanted class is 1, so both 125 and 150 pass.
    auto command = [&](const std::string& line, int wantedClass) -> std::optional<FtpReply> {
        control.SendLine(line);
        auto reply = control.ReadReply();
        if (!reply || reply->code / 100 != wantedClass) {
            ADD_FAILURE() << line << " answered with " << (reply ? reply->lines.back() : "nothing");
            return std::nullopt;
        }
        return reply;
    };
    if (!command("TYPE I", 2)) return std::nullopt;
    auto pasv = command("PASV", 2);
    if (!pasv) return std::nullopt;
    RawConnection data;
    // The port comes from the last line of the PASV reply. The data connection is made before RETR
    // is sent.
    if (!data.Connect(PasvPort(pasv->lines.back()))) {
        ADD_FAILURE() << "no data connection to " << pasv->lines.back();
        return std::nullopt;
    }
    if (!command("RETR " + path, 1)) return std::nullopt;
    Download download;
    // Reads the data connection until it ends, with 10000 as the limit passed to ReadToEnd.
    download.bytes = data.ReadToEnd(10000);
    // proftpd withholds its 226 until the client has closed its end of the data connection.
    data.Close();
    // The fault tests pass a short wait when they expect no final reply, so the missing reply
    // costs 700 instead of 5000.
    download.finalReply = control.ReadReply(finalReplyTimeoutMs);
    return download;
}

// Reads the whole file in binary mode, so it compares byte for byte with what RETR delivers.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test below runs once for each server that RealFtpServers returns.
class RealFtpServer : public testing::TestWithParam<TestServer> {};

TEST_P(RealFtpServer, GreetsAndAcceptsItsLogin) {
    const TestServer& server = GetParam();
    QUILLON_REQUIRE_SERVER(server);
    RawConnection conn;
    ASSERT_TRUE(Login(conn, server, server.user, server.password));
    // A clean QUIT must get 221, not only a closed connection.
    conn.SendLine("QUIT");
    auto bye = conn.ReadReply();
    ASSERT_TRUE(bye.has_value());
    EXPECT_EQ(bye->code, 221);
}

TEST_P(RealFtpServer, ServesTheFixtureFiles) {
    const TestServer& server = GetParam();
    QUILLON_REQUIRE_SERVER(server);
    RawConnection conn;
    ASSERT_TRUE(Login(conn, server, server.user, server.password));
    // Fetches the 1 MiB fixture file and compares it with the copy under ServersDirectory. The 226
    // shows the server finished the transfer normally.
    auto download = Retrieve(conn, "bin/random-1M.bin", 5000);
    ASSERT_TRUE(download.has_value());
    EXPECT_EQ(download->bytes,
              ReadFile(fs::path(ServersDirectory()) / "fixture/bin/random-1M.bin"));
    ASSERT_TRUE(download->finalReply.has_value());
    EXPECT_EQ(download->finalReply->code, 226);
}

// gtest parameter names may hold only letters, digits and underscores, so every other character is
// dropped, for example "a-b 1" becomes "ab1".
INSTANTIATE_TEST_SUITE_P(All, RealFtpServer, testing::ValuesIn(RealFtpServers()),
                         [](const testing::TestParamInfo<TestServer>& info) {
                             std::string name;
                             for (char c : info.param.name) {
                                 // The cast to unsigned char keeps bytes above 127 from reaching
                                 // isalnum as negative values.
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             }
                             return name;
                         });

TEST(RealServers, EveryRootHoldsTheManifestTree) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    const auto manifest = FixtureManifest();
    ASSERT_FALSE(manifest.empty()) << "no fixture-manifest.tsv in " << ServersDirectory();

    std::map<std::string, FixtureEntry> expected;
    // The manifest is keyed by path, so the walk below can look up each file it finds.
    for (const auto& entry : manifest) expected[entry.path] = entry;
    // What the client's listing tests rely on.
    struct Required {
        const char* path;
        char type;
    };
    for (const Required& r : {Required{"hello.txt", 'f'},
                              {"empty.bin", 'f'},
                              {"old.txt", 'f'},
                              {"dir1/sub/deep.txt", 'f'},
                              {"bin/random-1M.bin", 'f'},
                              {"名称 with space.txt", 'f'},
                              {"目录 dir", 'd'},
                              {"link.txt", 'l'},
                              {"upload", 'd'}}) {
        // Checks the count before using operator[], because operator[] on a missing path would
        // insert an empty entry and change expected.size(), which the walk compares against later.
        ASSERT_EQ(expected.count(r.path), 1u) << r.path;
        EXPECT_EQ(expected[r.path].type, r.type) << r.path;
    }
    // These keys all appear in the required list above, so operator[] finds them and does not
    // insert new entries.
    EXPECT_EQ(expected["empty.bin"].size, 0u);
    EXPECT_EQ(expected["bin/random-1M.bin"].size, 1048576u);
    EXPECT_EQ(expected["link.txt"].target, "hello.txt");
    EXPECT_EQ(expected["old.txt"].mtime, 1583298360);  // 2020-03-04 05:06:00 UTC

    const std::string reference =
        ReadFile(fs::path(ServersDirectory()) / "fixture/bin/random-1M.bin");
    for (const auto& server : RealFtpServers()) {
        SCOPED_TRACE(server.name);
        const fs::path root = ServerRoot(server);
        std::set<std::string> seen;
        // Walks each server's root independently; SCOPED_TRACE names the server in any failure.
        for (auto it = fs::recursive_directory_iterator(root); it != fs::end(it); ++it) {
            const std::string path = it->path().lexically_relative(root).generic_string();
            // Other tests upload here.
            if (path.rfind("upload/", 0) == 0) continue;
            seen.insert(path);
            auto found = expected.find(path);
            if (found == expected.end()) {
                ADD_FAILURE() << "not in the manifest: " << path;
                continue;
            }
            const FixtureEntry& want = found->second;
            // symlink_status describes the link itself rather than its target, so link.txt is
            // judged as a symlink.
            const auto status = it->symlink_status();
            if (want.type == 'l') {
                EXPECT_TRUE(fs::is_symlink(status)) << path;
                EXPECT_EQ(fs::read_symlink(it->path()).string(), want.target) << path;
            } else if (want.type == 'd') {
                EXPECT_TRUE(fs::is_directory(status)) << path;
                // A link that stands where a directory should be is not descended into.
                if (fs::is_symlink(status)) it.disable_recursion_pending();
            } else {
                EXPECT_TRUE(fs::is_regular_file(status)) << path;
                EXPECT_EQ(fs::file_size(it->path()), want.size) << path;
            }
        }
        // Every found path that is not in the manifest has already failed above, so equal sizes
        // mean no manifest entry is missing.
        EXPECT_EQ(seen.size(), expected.size());
        EXPECT_EQ(ReadFile(root / "bin/random-1M.bin"), reference);
    }
}

TEST(RealServers, Socks4ProxyConnectsToVsftpd) {
    QUILLON_REQUIRE_SERVER(Socks4Proxy());
    QUILLON_REQUIRE_SERVER(Vsftpd());
    struct Case {
        std::uint16_t port;
        unsigned char status;  // 90 granted, 91 refused
    };
    // Asking the proxy for vsftpd's port must be granted. Port 1 is expected to be refused.
    for (const Case& c : {Case{Vsftpd().port, 90}, Case{1, 91}}) {
        SCOPED_TRACE(c.port);
        RawConnection conn;
        ASSERT_TRUE(conn.Connect(Socks4Proxy().port));
        // VN 4, CD 1 (CONNECT), port, IPv4 127.0.0.1, empty user id ending in NUL
        const std::string request = {
            4, 1, static_cast<char>(c.port >> 8), static_cast<char>(c.port & 0xff), 127, 0, 0,
            1, 0};
        ASSERT_TRUE(conn.Send(request));
        // A SOCKS4 reply is always 8 bytes: a zero version byte, the status, then a port and an
        // address.
        const std::string reply = conn.ReadBytes(8);
        ASSERT_EQ(reply.size(), 8u);
        EXPECT_EQ(reply[0], 0);
        EXPECT_EQ(static_cast<unsigned char>(reply[1]), c.status);
        // Only a granted connection goes on to relay vsftpd's greeting through the proxy.
        if (c.status == 90) {
            auto banner = conn.ReadReply();
            ASSERT_TRUE(banner.has_value());
            EXPECT_EQ(banner->lines.front(), "220 (vsFTPd 3.0.3)");
        }
    }
}

TEST(RealServers, FtpProxyLogsIntoTheServerNamedInUser) {
    QUILLON_REQUIRE_SERVER(FtpProxy());
    QUILLON_REQUIRE_SERVER(Vsftpd());
    RawConnection conn;
    // Logs in with the proxy's own user and password. SYST answered with 215 shows that commands
    // reach the server behind the proxy.
    ASSERT_TRUE(Login(conn, FtpProxy(), FtpProxy().user, FtpProxy().password));
    conn.SendLine("SYST");
    auto syst = conn.ReadReply();
    ASSERT_TRUE(syst.has_value());
    EXPECT_EQ(syst->code, 215);
}

// ---- the fault server

TEST(FaultServer, ControlConnectionFaults) {
    QUILLON_REQUIRE_SERVER(Pyftpdlib());
    struct Case {
        const char* user;
        int passCode;
        const char* command;  // then sent, unless null
        int replyCode;        // to the command, or unsolicited after PASS; 0: nothing comes
        bool closes;
    };
    // "f421pass" gets 421 for PASS and is then closed. "f421now" gets 230, then an unsolicited
    // 421. "f421next" gets 421 for PWD. "silent" never answers PWD, yet the connection stays open.
    const Case cases[] = {
        {"ok", 230, "PWD", 257, false},       {"f421pass", 421, nullptr, 0, true},
        {"f421now", 230, nullptr, 421, true}, {"f421next", 230, "PWD", 421, true},
        {"silent", 230, "PWD", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        RawConnection conn;
        // passCode lets the "f421pass" case expect 421 from Login instead of 230.
        ASSERT_TRUE(Login(conn, Pyftpdlib(), c.user, "pw", c.passCode));
        if (c.command) conn.SendLine(c.command);
        if (c.replyCode != 0) {
            auto reply = conn.ReadReply();
            ASSERT_TRUE(reply.has_value());
            EXPECT_EQ(reply->code, c.replyCode);
        } else if (!c.closes) {
            // When no reply is expected and the connection stays open, nothing may arrive for 500.
            EXPECT_TRUE(conn.QuietFor(500));
        }
        if (c.closes) {
            EXPECT_TRUE(conn.WaitClosed(2000));
        } else {
            // A brief wait only, to confirm the connection is still open.
            EXPECT_FALSE(conn.WaitClosed(100));
        }
    }
}

TEST(FaultServer, DataConnectionFaults) {
    QUILLON_REQUIRE_SERVER(Pyftpdlib());
    // The size of bin/random-1M.bin, as the manifest test requires.
    constexpr std::size_t kWhole = 1048576;
    struct Case {
        const char* user;
        std::size_t bytes;
        int finalCode;  // 0: no final reply
    };
    // "half426" sends half the file and then 426. "half226" sends half and still reports 226.
    // "halfsilent" sends half and no final reply. "no226" sends the whole file but no final reply.
    const Case cases[] = {
        {"ok", kWhole, 226},           {"half426", kWhole / 2, 426}, {"half226", kWhole / 2, 226},
        {"halfsilent", kWhole / 2, 0}, {"no226", kWhole, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        RawConnection conn;
        ASSERT_TRUE(Login(conn, Pyftpdlib(), c.user, "pw"));
        auto download = Retrieve(conn, "bin/random-1M.bin", c.finalCode ? 5000 : 700);
        ASSERT_TRUE(download.has_value());
        EXPECT_EQ(download->bytes.size(), c.bytes);
        if (c.finalCode) {
            ASSERT_TRUE(download->finalReply.has_value());
            EXPECT_EQ(download->finalReply->code, c.finalCode);
        } else {
            EXPECT_FALSE(download->finalReply.has_value());
        }
    }
}

TEST(FaultServer, LongPasvReplyAfterRefusedEpsv) {
    QUILLON_REQUIRE_SERVER(Pyftpdlib());
    RawConnection conn;
    ASSERT_TRUE(Login(conn, Pyftpdlib(), "longpasv", "pw"));
    // This user refuses EPSV with 500, so a client must fall back to PASV.
    conn.SendLine("EPSV");
    auto epsv = conn.ReadReply();
    ASSERT_TRUE(epsv.has_value());
    EXPECT_EQ(epsv->code, 500);
    conn.SendLine("PASV");
    auto pasv = conn.ReadReply();
    ASSERT_TRUE(pasv.has_value());
    EXPECT_EQ(pasv->code, 227);
    // Even with padding over 5000 characters, PasvPort still finds the numbers after the last '('
    // and the data port accepts.
    EXPECT_GT(pasv->lines.front().size(), 5000u);
    RawConnection data;
    EXPECT_TRUE(data.Connect(PasvPort(pasv->lines.front())));
}

TEST(FaultServer, LongReplyLineArrivesInPieces) {
    QUILLON_REQUIRE_SERVER(Pyftpdlib());
    RawConnection conn;
    ASSERT_TRUE(Login(conn, Pyftpdlib(), "longreply", "pw"));
    const auto started = std::chrono::steady_clock::now();
    conn.SendLine("PWD");
    auto reply = conn.ReadReply();
    ASSERT_TRUE(reply.has_value());
    // The reply must take at least 250 ms, which shows it arrived in pieces rather than in one
    // write.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(250));
    // However long, it is one line, with code 257 and the quoted root directory inside it.
    ASSERT_EQ(reply->lines.size(), 1u);
    EXPECT_EQ(reply->code, 257);
    EXPECT_GE(reply->lines.front().size(), 100000u);
    EXPECT_NE(reply->lines.front().find("\"/\""), std::string::npos);
}

TEST(FaultServer, JunkLines) {
    QUILLON_REQUIRE_SERVER(Pyftpdlib());
    struct Case {
        const char* user;
        bool realReplyFollows;
    };
    for (const Case& c : {Case{"junk", false}, Case{"junkfirst", true}}) {
        SCOPED_TRACE(c.user);
        RawConnection conn;
        ASSERT_TRUE(Login(conn, Pyftpdlib(), c.user, "pw"));
        conn.SendLine("PWD");
        auto first = conn.ReadLine();
        ASSERT_TRUE(first.has_value());
        // The explicit length of 6 is needed: the first byte is NUL, so a plain C string would end
        // before it starts.
        EXPECT_EQ(*first, std::string("\x00\x01\x02\xff\xfe\xfd", 6));
        std::vector<std::string> rest;
        while (auto line = conn.ReadLine(500)) rest.push_back(*line);
        ASSERT_FALSE(rest.empty());
        // Only "junkfirst" ends with the real 257 reply; "junk" sends junk alone.
        const bool endsWithReply = rest.back().rfind("257 ", 0) == 0;
        EXPECT_EQ(endsWithReply, c.realReplyFollows) << rest.back();
    }
}

}  // namespace
}  // namespace quillon::test
