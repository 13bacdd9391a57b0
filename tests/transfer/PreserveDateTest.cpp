// A downloaded file takes the listed date; a date that cannot be read leaves it alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>

#include "support/TempDir.h"
#include "transfer/PreserveDate.h"

namespace quillon::test {
namespace {

// The result of stat is not checked; on failure st stays zeroed and 0 is returned.
std::time_t ModifiedAt(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mtime;
}

TEST(PreserveDate, ListedDatesAreSetAndUnreadableOnesIgnored) {
    TempDir dir;
    const std::string file = dir.Write("f.bin", "x");
    const LocaleFormats fmt = LocaleFormats::TestLocale();
    ASSERT_TRUE(PreserveRemoteDate(file, "03/04/21 10:30 AM", fmt));
    // Expected time is local time: tm_year counts from 1900 (121 is 2021) and tm_mon from zero (2
    // is March), so "03/04/21" reads month first under TestLocale; tm_isdst -1 lets mktime decide
    // daylight saving.
    std::tm expected{};
    expected.tm_year = 121;
    expected.tm_mon = 2;
    expected.tm_mday = 4;
    expected.tm_hour = 10;
    expected.tm_min = 30;
    expected.tm_isdst = -1;
    EXPECT_EQ(ModifiedAt(file), std::mktime(&expected));

    // Each refused date must leave the time already set untouched.
    const std::time_t before = ModifiedAt(file);
    for (const char* unreadable : {"", "Jan 1 2020", "13/45/21 99:99 PM", "garbage"}) {
        EXPECT_FALSE(PreserveRemoteDate(file, unreadable, fmt)) << unreadable;
        EXPECT_EQ(ModifiedAt(file), before) << unreadable;
    }
    // A date that parses still fails when the file does not exist.
    EXPECT_FALSE(PreserveRemoteDate(dir.File("missing"), "03/04/21 10:30 AM", fmt));
}

}  // namespace
}  // namespace quillon::test
