// Every test of this suite runs with a QCoreApplication, created on the main thread
// before the first test.

#include "tests/support/QtTestApplication.hpp"

namespace {

[[maybe_unused]] const auto* const registered =
    ::testing::AddGlobalTestEnvironment(new lanternmoss::test::QtApplicationEnvironment);

}  // namespace
