// The main function of every test program. Before the first test it marks the process
// (and every process it starts) as a test host, so nothing a test does can send
// telemetry, whatever the configuration it reads says.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "services/TelemetryKeys.hpp"

int main(int argc, char** argv) {
  ::setenv(std::string(lanternmoss::kTestHostMarkerVariable).c_str(), "1", 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
