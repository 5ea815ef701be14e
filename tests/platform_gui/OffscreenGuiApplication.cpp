// Every test of this suite runs with a Qt Gui application (icons and images need one) on Qt's
// offscreen platform; the tests that need a display start their own X server.

#include <QGuiApplication>
#include <memory>

#include "tests/support/QtTestApplication.hpp"

namespace {

std::unique_ptr<QCoreApplication> makeOffscreenGuiApplication(int& argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  return std::make_unique<QGuiApplication>(argc, argv);
}

[[maybe_unused]] const bool chosen = [] {
  lanternmoss::test::QtApplicationEnvironment::setFactory(makeOffscreenGuiApplication);
  return true;
}();

}  // namespace
