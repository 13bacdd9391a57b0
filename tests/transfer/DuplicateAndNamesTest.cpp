// The duplicate rule of downloads and uploads, and the names that may be joined to a folder.
#include <gtest/gtest.h>

#include <string>

#include "transfer/DuplicateRule.h"
#include "transfer/SafeNames.h"

namespace quillon::test {
namespace {

// Going by the case names, the first field picks the mode (9 stands outside the known ones), the
// second an answer given for all, then an interrupted batch, resume support and a script, then two
// sizes. Mode 4 with 10 against 20 resumes, while 20 against 20 skips.
TEST(DuplicateRule, ModesAnswersBatchesAndScripts) {
    using A = TDuplicateAction;
    struct Case {
        const char* name;
        TDuplicateInput input;
        A expected;
    } cases[] = {
        {"ask", {0, 0, false, false, false, 10, 20}, A::Ask},
        {"ask, skip all given", {0, 1, false, false, false, 10, 20}, A::Skip},
        {"ask, replace all given", {0, 2, false, false, false, 10, 20}, A::Overwrite},
        {"ask, in a script", {0, 0, false, false, true, 10, 20}, A::Overwrite},
        {"resume", {1, 0, false, true, false, 10, 20}, A::Resume},
        {"resume where the target cannot be resumed asks",
         {1, 0, false, false, false, 20, 20},
         A::Ask},
        {"resume where the target cannot be resumed, in a script, overwrites",
         {1, 0, false, false, true, 20, 20},
         A::Overwrite},
        {"overwrite", {2, 0, false, false, false, 10, 20}, A::Overwrite},
        {"skip", {3, 0, false, false, false, 10, 20}, A::Skip},
        {"resume when smaller: smaller", {4, 0, false, false, false, 10, 20}, A::Resume},
        {"resume when smaller: as large", {4, 0, false, false, false, 20, 20}, A::Skip},
        {"an interrupted batch resumes", {3, 0, true, true, false, 10, 20}, A::Resume},
        {"an interrupted batch without REST follows the mode",
         {3, 0, true, false, false, 10, 20},
         A::Skip},
        {"replace all wins over the batch", {1, 2, true, true, false, 10, 20}, A::Overwrite},
        {"a mode from a hand-edited file asks", {9, 0, false, false, false, 10, 20}, A::Ask},
    };
    // Each failure message ends with the case name, since the table has no other index.
    for (const Case& c : cases) EXPECT_EQ(DuplicateAction(c.input), c.expected) << c.name;
}

TEST(SafeNames, OnlyPlainNamesAreJoined) {
    struct Case {
        std::string name;
        // Names that start with dots or hold a backslash are still plain names; only the exact
        // names "." and "..", an empty name, any '/' and a NUL byte are refused.
        const char* joined;  // null: refused
    } cases[] = {
        {"file.txt", "/home/u/dl/file.txt"},
        {"with space and 文字", "/home/u/dl/with space and 文字"},
        {"..hidden", "/home/u/dl/..hidden"},
        {"back\\slash", "/home/u/dl/back\\slash"},
        {"", nullptr},
        {".", nullptr},
        {"..", nullptr},
        {"../x", nullptr},
        {"a/b", nullptr},
        {"/etc/passwd", nullptr},
        {std::string("nul\0byte", 8), nullptr},
    };
    for (const Case& c : cases) {
        // The folder here ends in a slash and the later call omits it; both must give exactly one
        // separator before the name.
        const auto joined = ChildPath("/home/u/dl/", c.name);
        if (c.joined)
            EXPECT_EQ(joined, std::optional<std::string>(c.joined)) << c.name;
        else
            EXPECT_FALSE(joined) << c.name;
    }
    EXPECT_EQ(ChildPath("/home/u/dl", "f"), std::optional<std::string>("/home/u/dl/f"));
    // The log line for a refused name shows the name in double quotes.
    EXPECT_NE(UnsafeNameLine("../x").find("\"../x\""), std::string::npos);
}

}  // namespace
}  // namespace quillon::test
