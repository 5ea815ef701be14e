#pragma once

// A home screen laid out offscreen over a real coordinator (a temporary database, a fake
// clock, the harness's manual loop running the hero's tasks), with the onboarding finished.

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "tests/coordinator/CoordinatorHarness.hpp"
#include "ui/screens/home/HomeScreen.hpp"

namespace lanternmoss::test {

class HomeScreenFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    harness.launch();
    coordinator().interface.showsFirstOpenOnboarding.set(false);
  }
  SessionCoordinator& coordinator() { return harness.coordinator(); }

  static void settle() {
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
  }
  std::unique_ptr<HomeScreen> show(int width = 900) {
    auto screen = std::make_unique<HomeScreen>(coordinator().shared_from_this(), coordinator().shared_from_this(),
                                               &harness.loop());
    screen->resize(width, 1400);
    screen->show();
    settle();
    return screen;
  }
  void refresh(HomeScreen& screen) {
    screen.refresh();
    settle();
  }

  CoordinatorHarness harness;
};

}  // namespace lanternmoss::test
