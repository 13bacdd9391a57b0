#include <gtest/gtest.h>

#include "platform/Paths.h"

using namespace quillon;

TEST(IncludeTrailingSeparator, Table) {
    EXPECT_EQ(IncludeTrailingSeparator("/home/u"), "/home/u/");
}
