// Every test of this suite runs with a widget application on Qt's offscreen platform (made by
// the shared Qt environment the coordinator harness registers), in the light scheme unless a
// test says otherwise, with animations as jumps. The process is a test host: the application
// object built here never builds a coordinator of its own.

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "app/TestHost.hpp"
#include "tests/support/QtTestApplication.hpp"
#include "ui/kit/Accessibility.hpp"
#include "ui/kit/PaintThreads.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/kit/SpringAnimation.hpp"

namespace {

std::unique_ptr<QCoreApplication> makeOffscreenApplication(int& argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  lanternmoss::markProcessAsTestHost();
  lanternmoss::Palette::setAppearanceOverride(lanternmoss::Appearance::light);
  lanternmoss::SpringAnimation::setMotionReduced(true);
  auto application = std::make_unique<QApplication>(argc, argv);
  // As the program does before it makes any window: whatever a test paints first, the raster
  // engine's large blends go to one kept pooled thread.
  lanternmoss::keepOnePaintThread();
  lanternmoss::accessibility::install();
  return application;
}

[[maybe_unused]] const bool chosen = [] {
  lanternmoss::test::QtApplicationEnvironment::setFactory(makeOffscreenApplication);
  return true;
}();

}  // namespace
