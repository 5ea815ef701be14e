#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <iostream>
#include <stdexcept>
#include <string>

#include "platform/video/V4l2FrameSource.hpp"
#include "support/harness/Process.hpp"
#include "support/harness/TemporaryFolder.hpp"

namespace lanternmoss {
namespace {

namespace fs = std::filesystem;

CameraDeviceCapabilities deviceAt(const fs::path& node) {
  return {node.string(), "Camera", {{0x56595559, "YUYV", {{{640, 480}, {640, 480}, {1, 1}}}}}};
}

// A node of the null device: it opens, but is no camera.
bool makeNullNode(const fs::path& node, mode_t mode) {
  return ::mknod(node.c_str(), S_IFCHR | mode, ::makedev(1, 3)) == 0 && ::chmod(node.c_str(), mode) == 0;
}

TEST(V4l2FrameSource, AMachineWithoutCameraNodesHasNoDevice) {
  test::TemporaryFolder folder;
  V4l2FrameSource source(folder.path());
  EXPECT_EQ(source.defaultDevice(), std::nullopt);
  EXPECT_THROW(source.startRunning(), FrameSourceError);
  EXPECT_FALSE(source.isRunning());
}

TEST(V4l2FrameSource, ANodeThatIsNoCameraIsNoInput) {
  test::TemporaryFolder folder;
  const fs::path node = folder.path() / "video0";
  if (!makeNullNode(node, 0666)) GTEST_SKIP() << "cannot create device nodes here";
  V4l2FrameSource source(folder.path());
  EXPECT_EQ(source.defaultDevice(), std::nullopt);
  EXPECT_FALSE(source.openInput(deviceAt(node), FrameSize{640, 480}));
  EXPECT_TRUE(source.frameRateRanges().empty());
}

TEST(V4l2FrameSource, WhatIsNoDeviceNodeIsNoCameraAndOpeningItSaysWhy) {
  test::TemporaryFolder folder;
  test::writeFileBytes(folder.path() / "video0", "not a camera");
  fs::create_directory(folder.path() / "video1");
  V4l2FrameSource source(folder.path());
  EXPECT_EQ(source.defaultDevice(), std::nullopt);
  // A file opens but answers no camera's questions.
  EXPECT_FALSE(source.openInput(deviceAt(folder.path() / "video0"), FrameSize{640, 480}));
  struct Case {
    fs::path node;
    std::string reason;
  };
  for (const Case& c : {Case{folder.path() / "video1", "Is a directory"},
                        Case{folder.path() / "video2", "No such file or directory"}}) {
    try {
      source.openInput(deviceAt(c.node), std::nullopt);
      FAIL() << "opened " << c.node;
    } catch (const FrameSourceError& error) {
      EXPECT_EQ(std::string(error.what()), "Could not open the camera " + c.node.string() + ": " + c.reason);
    }
  }
  EXPECT_THROW(source.startRunning(), FrameSourceError);
  EXPECT_FALSE(source.isRunning());
  source.stopRunning();  // stopping what never ran is harmless
  source.closeInput();
}

TEST(V4l2FrameSource, ANodeTheUserMayNotOpenFailsWithTheSystemsReason) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to create device nodes and to become another user";
  test::TemporaryFolder folder;
  fs::permissions(folder.path(), fs::perms(0755));
  const fs::path node = folder.path() / "video0";
  ASSERT_TRUE(makeNullNode(node, 0600));
  const test::ProcessResult nobody = test::runForked([&] {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) throw std::runtime_error("cannot become nobody");
    V4l2FrameSource source(folder.path());
    try {
      source.openInput(deviceAt(node), std::nullopt);
    } catch (const FrameSourceError& error) {
      std::cout << error.what() << std::flush;
    }
  });
  ASSERT_EQ(nobody.exitStatus, 0) << nobody.output;
  EXPECT_EQ(nobody.output, "Could not open the camera " + node.string() + ": Permission denied");
}

}  // namespace
}  // namespace lanternmoss
