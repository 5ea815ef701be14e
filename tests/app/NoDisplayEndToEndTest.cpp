// The program where no display server takes it: it says why in the user's words and ends.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/harness/Process.hpp"
#include "tests/app/PrivateDesktop.hpp"
#include "tests/app/ShellDriver.hpp"

namespace lanternmoss {
namespace {

// The program itself, with neither server there: it ends at once with that sentence, not with
// Qt's abort.
TEST(DisplayPlatform, TheProgramWithNoDisplayToGoToEndsSayingWhy) {
  const test::PrivateDesktop folders(":4242");
  const test::ProcessResult ran = test::runProcess(
      {test::shellProgram()},
      {{"WAYLAND_DISPLAY", "lm-no-compositor"}, {"XDG_SESSION_TYPE", "wayland"}, {"QT_QPA_PLATFORM", std::nullopt}});
  EXPECT_EQ(ran.exitStatus, 1) << ran.output;
  EXPECT_NE(ran.output.find("Lanternmoss cannot open its windows: the X server at :4242 refused Lanternmoss's "
                            "connection, and no Wayland compositor answers at lm-no-compositor. Start Lanternmoss "
                            "from within your desktop session."),
            std::string::npos)
      << ran.output;
}

}  // namespace
}  // namespace lanternmoss
