// Linked into the test program itself (not the support library, whose unreferenced objects the
// linker would drop). Every test sees the same number and date formats, whatever the locale of the
// machine running the suite; tests about the environment's locale read it explicitly.
#include <gtest/gtest.h>

#include "platform/Locale.h"

namespace quillon::test {
namespace {

class FixedLocale : public ::testing::Environment {
  public:
    void SetUp() override { SetCurrentLocale(LocaleFormats::TestLocale()); }
};

const ::testing::Environment* const kFixedLocale =
    ::testing::AddGlobalTestEnvironment(new FixedLocale);

}  // namespace
}  // namespace quillon::test
