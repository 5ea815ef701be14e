// What the program's process maps: OpenCV's video input, and the media framework behind it
// (some two hundred libraries, about 50 MiB resident), serves only the tests' and benchmarks'
// video files; the camera is captured through V4L2 itself.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace lanternmoss {
namespace {

TEST(ApplicationLibraries, NoVideoFileInputIsMappedIntoTheProgram) {
  std::ifstream maps("/proc/self/maps");
  ASSERT_TRUE(maps);
  int lines = 0;
  for (std::string line; std::getline(maps, line); ++lines)
    for (const char* library : {"libopencv_videoio", "libavcodec", "libavformat", "libgstreamer"})
      EXPECT_EQ(line.find(library), std::string::npos) << line;
  EXPECT_GT(lines, 0);
}

}  // namespace
}  // namespace lanternmoss
