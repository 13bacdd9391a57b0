#include <gtest/gtest.h>

#include "session/ServerText.h"

namespace quillon::test {
namespace {

TEST(HostText, FieldsFromTheServerBox) {
    struct Case {
        const char* text;
        QuickConnectFields expected;
    } cases[] = {
        {"ftp.example.org", {"ftp.example.org", "u0", "p0", "21", ""}},
        {"host:2121", {"host", "u0", "p0", "2121", ""}},
        {"host: 2121 ", {"host", "u0", "p0", "2121", ""}},
        {"host:alice:secret", {"host", "alice", "secret", "21", ""}},
        {"host:alice:secret:2121", {"host", "alice", "secret", "2121", ""}},
        {"host:a:b:c:d", {"host", "u0", "p0", "21", ""}},  // too many colons: fields stay
        {"host/pub/incoming", {"host", "u0", "p0", "21", "/pub/incoming"}},
        {"host|pub", {"host", "u0", "p0", "21", "pub"}},
        {"host|pub/x:2121", {"host", "u0", "p0", "2121", "pub/x"}},
        {"名称.example:21", {"名称.example", "u0", "p0", "21", ""}},
    };
    for (const auto& c : cases) {
        QuickConnectFields fields{"typed", "u0", "p0", "21", ""};
        EXPECT_EQ(ApplyHostText(c.text, fields), HostTextResult::kOk) << c.text;
        EXPECT_EQ(fields, c.expected) << c.text;
    }
}

TEST(HostText, LongerThan1024CharactersIsRefused) {
    QuickConnectFields fields{"x", "", "", "21", ""};
    std::string exact(1024, 'h');
    EXPECT_EQ(ApplyHostText(exact, fields), HostTextResult::kOk);
    EXPECT_EQ(fields.server, exact);
    std::string longer = std::string(1020, 'h') + "/dirs";  // the directory part counts too
    EXPECT_EQ(ApplyHostText(longer, fields), HostTextResult::kTooLong);
    EXPECT_TRUE(fields.server.empty());
    EXPECT_EQ(ApplyHostText(std::string(1025, 'h') + ":21", fields), HostTextResult::kTooLong);
}

TEST(FtpUrl, LoginPortAndStartDirectory) {
    struct Case {
        const char* text;
        FtpUrl expected;
    } cases[] = {
        {"ftp://bob:pw@host:2121/pub/", {{"host", "bob", "pw", "2121", "/pub/"}, false, ""}},
        {"ftp://host", {{"host", "", "", "21", ""}, false, ""}},
        {"ftp://host/pub/dir", {{"host", "", "", "21", "/pub/dir/"}, false, ""}},
        {"ftp://host/pub/file.zip", {{"host", "", "", "21", "/pub/"}, true, "/pub/file.zip"}},
        {"ftp://host/my%20dir/", {{"host", "", "", "21", "/my dir/"}, false, ""}},
        {"ftp://host/a%2/b%zz/c%41/", {{"host", "", "", "21", "/a%2/b%zz/cA/"}, false, ""}},
        {"ftp://host/my%20file.tar.gz", {{"host", "", "", "21", "/"}, true, "/my file.tar.gz"}},
        {"ftp://alice@host/", {{"host", "alice", "", "21", "/"}, false, ""}},
        {"ftp://u:p@ss@host/", {{"ss@host", "u", "p", "21", "/"}, false, ""}},
        {"see ftp://host:21/x/", {{"host", "", "", "21", "/x/"}, false, ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseFtpUrl(c.text), c.expected) << c.text;
}

TEST(PercentDecode, Table) {
    EXPECT_EQ(PercentDecode("a%20b"), "a b");
    EXPECT_EQ(PercentDecode("%e5%90%8d"), "名");
    EXPECT_EQ(PercentDecode("100%"), "100%");
    EXPECT_EQ(PercentDecode("%%41"), "%A");
    EXPECT_EQ(PercentDecode("%4"), "%4");
}

}  // namespace
}  // namespace quillon::test
