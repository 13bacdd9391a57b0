/*
 * Checks the extension swap on transfer targets. Each rule is a "local,remote" pair: an upload
 * turns a matching local extension into the remote one, a download does the reverse, and only the
 * first matching rule applies. Matching ignores case while the base name keeps its own case. An
 * empty local part matches names without an extension, so Makefile gains .txt and a.c does not,
 * and an empty remote part strips the extension.
 */
#include "transfer/RenameRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillon::test {
namespace {

TEST(RenameRules, TheFirstMatchingRuleSwapsTheExtension) {
    struct Case {
        const char* name;
        bool upload;
        std::vector<std::string> rules;
        bool enabled;
        const char* result;
    } cases[] = {
        {"index.htm", true, {".htm,.html"}, true, "index.html"},
        {"/home/u/index.html", false, {".htm,.html"}, true, "/home/u/index.htm"},
        {"INDEX.HTM", true, {".htm,.html"}, true, "INDEX.html"},
        {"index.html", true, {".htm,.html"}, true, "index.html"},
        {"index.htm", true, {".htm,.html", ".htm,.shtml"}, true, "index.html"},
        {"index.htm", true, {".htm,.html"}, false, "index.htm"},
        {"index.htm", true, {}, true, "index.htm"},
        {"a.tar.gz", true, {".gz,.tgz"}, true, "a.tar.tgz"},
        {"Makefile", true, {".mk,.make"}, true, "Makefile"},
        {"Makefile", true, {",.txt"}, true, "Makefile.txt"},
        {"a.c", true, {",.txt"}, true, "a.c"},
        {"/site.old/README", false, {".txt,.old/README"}, true, "/site.old/README"},
        {"报告.TXT", false, {".text,.txt"}, true, "报告.text"},
        {"a.b", true, {".b"}, true, "a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApplyRenameRules(c.name, c.upload, c.rules, c.enabled), c.result)
            << c.name << (c.upload ? " up" : " down");
}

// Only the first comma splits, so the remote part may itself hold commas; with no comma the remote
// part is empty.
TEST(RenameRules, ARuleSplitsAtItsFirstComma) {
    TRenameRule rule = ParseRenameRule(".a,.b,c");
    EXPECT_EQ(rule.local, ".a");
    EXPECT_EQ(rule.remote, ".b,c");
    EXPECT_EQ(ParseRenameRule(".a").remote, "");
}

}  // namespace
}  // namespace quillon::test
