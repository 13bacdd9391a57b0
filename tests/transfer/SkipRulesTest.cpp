// The skip list, the skipped-entry line and the case rule of target names.
#include <gtest/gtest.h>

#include "transfer/SkipRules.h"

namespace quillon::test {
namespace {

TEST(SkipRules, TheListSkipsOnlyWhenEnabled) {
    Settings settings;
    // "*.*" would skip anything, yet with the list disabled nothing is skipped.
    settings.skipList = {"*.tmp", "thumbs.db", "*.*"};
    settings.skipEnabled = false;
    EXPECT_FALSE(CheckSkip(settings, "a.tmp")) << "a list not in force skips nothing";
    settings.skipEnabled = true;
    // Patterns match the whole name without regard to case, so "a.tmpx" escapes "*.tmp".
    settings.skipList = {"*.tmp", "thumbs.db"};
    struct Case {
        const char* name;
        bool skipped;
    } cases[] = {{"a.tmp", true},
                 {"A.TMP", true},
                 {"Thumbs.db", true},
                 {"a.tmpx", false},
                 {"keep.txt", false}};
    for (const Case& c : cases) EXPECT_EQ(CheckSkip(settings, c.name), c.skipped) << c.name;
    settings.skipList = {"*.*"};
    EXPECT_TRUE(CheckSkip(settings, "no-extension")) << "\"*.*\" matches every name";
}

TEST(SkipRules, SkippedLineAndNameCase) {
    // The kind text follows the fixed prefix with no space, then a colon, a space and the path.
    EXPECT_EQ(SkipEntryLine("文件", "/pub/a.tmp"), "跳过文件: /pub/a.tmp");
    EXPECT_EQ(SkipEntryLine("空目录", "/home/u/empty/"), "跳过空目录: /home/u/empty/");
    // Rule 0 keeps the name, 1 upper-cases it and 2 lower-cases it, touching only the last path
    // part, or the whole string when there is no slash; any other rule, such as 7, keeps it.
    struct Case {
        int rule;
        const char* path;
        const char* expected;
    } cases[] = {
        {0, "/Home/U/Report.TXT", "/Home/U/Report.TXT"},
        {1, "/Home/U/Report.txt", "/Home/U/REPORT.TXT"},
        {2, "/Home/U/Report.TXT", "/Home/U/report.txt"},
        {2, "Name.TXT", "name.txt"},
        {7, "/Home/U/Report.TXT", "/Home/U/Report.TXT"},
    };
    for (const Case& c : cases) EXPECT_EQ(ApplyNameCase(c.path, c.rule), c.expected) << c.path;
}

}  // namespace
}  // namespace quillon::test
