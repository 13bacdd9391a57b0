// The LIST output of the real test servers, read back by the parser: every entry of the fixture
// tree must come out with its name, kind and size, and no line but a "total" line may be rejected.
// The listings are fetched with plain FTP commands so the test does not depend on the program's
// own FTP client.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "listing/Parser.h"
#include "support/TestServers.h"

namespace quillon::test {
namespace {

// Just enough of an FTP session to log in and list folders.
class ListingSession {
  public:
    explicit ListingSession(const TestServer& server) : server_(server) {}

    bool LogIn() {
        if (!control_.Connect(server_.port) || Reply() != 220) return false;
        if (Command("USER " + server_.user) != 331 || Command("PASS " + server_.password) != 230)
            return false;
        if (Command("TYPE A") != 200 || Command("PWD") != 257) return false;
        size_t open = lastReply_.find('"'), close = lastReply_.find('"', open + 1);
        if (close == std::string::npos) return false;
        home_ = lastReply_.substr(open + 1, close - open - 1);
        return true;
    }

    // The raw LIST output of a folder given relative to the login folder.
    bool List(const std::string& folder, std::string& output) {
        std::string path = home_;
        if (!folder.empty()) path += (path.ends_with('/') ? "" : "/") + folder;
        if (Command("CWD " + path) != 250 || Command("PASV") != 227) return false;
        int h1, h2, h3, h4, p1, p2;
        size_t open = lastReply_.find('(');
        if (open == std::string::npos ||
            std::sscanf(lastReply_.c_str() + open, "(%d,%d,%d,%d,%d,%d)", &h1, &h2, &h3, &h4, &p1,
                        &p2) != 6)
            return false;
        RawConnection data;
        if (!data.Connect(static_cast<std::uint16_t>(p1 * 256 + p2))) return false;
        int code = Command("LIST");
        if (code != 150 && code != 125) return false;
        output = data.ReadToEnd(10000);
        // proftpd sends its final reply only once the client has closed its side as well.
        data.Close();
        return Reply() == 226;
    }

    const std::string& LastReply() const { return lastReply_; }

  private:
    int Command(const std::string& line) {
        if (!control_.SendLine(line)) return -1;
        return Reply();
    }

    int Reply() {
        auto reply = control_.ReadReply(10000);
        if (!reply) return -1;
        lastReply_.clear();
        for (const auto& line : reply->lines) lastReply_ += line + "\n";
        return reply->code;
    }

    const TestServer& server_;
    RawConnection control_;
    std::string lastReply_;
    std::string home_;
};

using ServerFunction = const TestServer& (*)();

class RealServerListing : public testing::TestWithParam<ServerFunction> {};

TEST_P(RealServerListing, EveryFixtureEntryIsReadBack) {
    const TestServer& server = GetParam()();
    QUILLON_REQUIRE_SERVER(server);
    // Folder ("" for the top) -> name -> entry.
    std::map<std::string, std::map<std::string, FixtureEntry>> folders;
    folders[""];
    for (const FixtureEntry& entry : FixtureManifest()) {
        size_t slash = entry.path.rfind('/');
        std::string folder = slash == std::string::npos ? "" : entry.path.substr(0, slash);
        folders[folder][entry.path.substr(slash + 1)] = entry;
        if (entry.type == 'd') folders[entry.path];  // empty folders are listed too
    }
    ASSERT_GT(folders[""].size(), 0u) << "no fixture manifest in " << ServersDirectory();

    ListingSession ftp(server);
    ASSERT_TRUE(ftp.LogIn()) << server.name << ": " << ftp.LastReply();
    const LocaleFormats locale = LocaleFormats::TestLocale();
    TListingParser parser(SystemClock(), locale);
    for (const auto& [folder, expected] : folders) {
        SCOPED_TRACE(server.name + " folder \"" + folder + "\"");
        std::string output;
        ASSERT_TRUE(ftp.List(folder, output)) << ftp.LastReply();

        std::map<std::string, TListingEntry> listed;
        std::istringstream lines(output);
        std::string line;
        while (std::getline(lines, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;  // the FTP client never passes empty lines on
            TListingEntry entry;
            if (!parser.ParseListingLine(ftpstUNIX, line, entry)) {
                EXPECT_TRUE(line.starts_with("total ")) << "rejected: " << line;
                continue;
            }
            if (entry.Name != "." && entry.Name != "..") listed[entry.Name] = entry;
        }

        for (const auto& [name, want] : expected) {
            SCOPED_TRACE(name);
            auto found = listed.find(name);
            ASSERT_TRUE(found != listed.end()) << "not in the listing:\n" << output;
            const TListingEntry& got = found->second;
            EXPECT_EQ(got.IsDir, want.type == 'd');
            EXPECT_EQ(got.IsLink, want.type == 'l');
            if (want.type != 'd') {
                EXPECT_EQ(got.SizeText, std::to_string(want.size));
            }
            // The day must be right, year included; servers differ in showing local or UTC time.
            auto date = ParseDateTime(got.DateText, locale);
            ASSERT_TRUE(date.has_value()) << got.DateText;
            DateTime day = LocalDateTime(static_cast<std::time_t>(want.mtime));
            std::int64_t apart = DaysFromCivil(date->year, date->month, date->day) -
                                 DaysFromCivil(day.year, day.month, day.day);
            EXPECT_LE(std::abs(apart), 1) << got.DateText;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, RealServerListing,
                         testing::Values(&Vsftpd, &PureFtpd, &Proftpd, &Pyftpdlib),
                         [](const testing::TestParamInfo<ServerFunction>& info) {
                             std::string name = info.param().name;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
}  // namespace quillon::test
