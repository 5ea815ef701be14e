// Linked into every suite that uses Qt's event loop, timers, sockets or D-Bus (as the object
// library lm_test_qt_application): each of its tests runs with a QCoreApplication, created on
// the main thread before the first test.

#include "tests/support/QtTestApplication.hpp"

namespace {

[[maybe_unused]] const auto* const registered =
    ::testing::AddGlobalTestEnvironment(new lanternmoss::test::QtApplicationEnvironment);

}  // namespace
