// The clients' tests talk to a loopback fake server through the Qt transport, which needs
// an application object; every test of this suite runs with one.

#include "tests/support/QtTestApplication.hpp"

namespace {

[[maybe_unused]] const auto* const registered =
    ::testing::AddGlobalTestEnvironment(new lanternmoss::test::QtApplicationEnvironment);

}  // namespace
