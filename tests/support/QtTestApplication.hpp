#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class QCoreApplication;

namespace lanternmoss::test {

// Qt's event loop, timers, sockets and D-Bus need an application object. A suite that
// uses them registers this once, so every test runs with one created on the main thread:
//   [[maybe_unused]] const auto* const registered =
//       ::testing::AddGlobalTestEnvironment(new test::QtApplicationEnvironment);
class QtApplicationEnvironment : public ::testing::Environment {
 public:
  // What SetUp creates; a suite of widgets makes it a QApplication. Set before the tests run.
  using Factory = std::unique_ptr<QCoreApplication> (*)(int& argc, char** argv);
  static void setFactory(Factory factory);

  QtApplicationEnvironment();
  ~QtApplicationEnvironment() override;

  void SetUp() override;
  void TearDown() override;

 private:
  int argc_ = 1;
  char name_[16] = "lanternmoss";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QCoreApplication> application_;
};

// Runs the calling thread's Qt events until `done` answers true or `seconds` have passed;
// whether `done` answered true.
bool processQtEventsUntil(const std::function<bool()>& done, double seconds = 10);

}  // namespace lanternmoss::test
