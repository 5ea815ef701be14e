#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>

#include "platform/CameraDeviceProbe.hpp"
#include "support/harness/TemporaryFolder.hpp"
#include "tests/support/FakeCameraDeviceProbe.hpp"

namespace lanternmoss {
namespace {

namespace fs = std::filesystem;

CameraDeviceCapabilities camera(std::string path, std::vector<FrameSize> sizes) {
  CameraDeviceCapabilities device{std::move(path), "Test Camera", {}};
  CameraPixelFormat format{0x56595559 /* YUYV */, "YUYV 4:2:2", {}};
  for (FrameSize size : sizes) format.frameSizes.push_back({size, size, {1, 1}});
  device.formats.push_back(format);
  return device;
}

bool machineHasVideoNodes() {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/dev", error))
    if (entry.path().filename().string().rfind("video", 0) == 0) return true;
  return false;
}

TEST(V4l2CameraDeviceProbe, MachineWithoutVideoNodesHasNoDevicesAndNoQualities) {
  if (machineHasVideoNodes()) GTEST_SKIP() << "this machine has video device nodes";
  const V4l2CameraDeviceProbe probe;
  EXPECT_TRUE(probe.captureDevices().empty());
  EXPECT_EQ(probe.defaultDevice(), std::nullopt);
  EXPECT_TRUE(probe.supportedQualities().empty());
}

TEST(V4l2CameraDeviceProbe, MissingFolderAndNonDeviceNodesAreNotCameras) {
  test::TemporaryFolder folder;
  for (const char* name : {"video0", "video", "videoX", "video1a"}) std::ofstream(folder.path() / name) << "x";
  fs::create_directory(folder.path() / "video2");
  EXPECT_TRUE(V4l2CameraDeviceProbe(folder.path()).captureDevices().empty());
  EXPECT_TRUE(V4l2CameraDeviceProbe(folder.path() / "absent").supportedQualities().empty());
}

TEST(V4l2CameraDeviceProbe, CharacterDeviceThatIsNotACameraIsLeftOut) {
  test::TemporaryFolder folder;
  // The null device opens fine but answers no video query.
  const fs::path node = folder.path() / "video0";
  if (::mknod(node.c_str(), S_IFCHR | 0600, ::makedev(1, 3)) != 0) GTEST_SKIP() << "cannot create device nodes here";
  const V4l2CameraDeviceProbe probe(folder.path());
  EXPECT_TRUE(probe.captureDevices().empty());
  EXPECT_TRUE(probe.supportedQualities().empty());
}

TEST(FakeCameraDeviceProbe, DefaultDeviceIsTheFirstAndDecidesTheQualities) {
  test::FakeCameraDeviceProbe probe;
  EXPECT_EQ(probe.defaultDevice(), std::nullopt);
  EXPECT_TRUE(probe.supportedQualities().empty());

  probe.setDevices({camera("/dev/video0", {{1920, 1080}}), camera("/dev/video2", {{1280, 720}, {1920, 1080}})});
  ASSERT_TRUE(probe.defaultDevice().has_value());
  EXPECT_EQ(probe.defaultDevice()->path, "/dev/video0");
  EXPECT_EQ(probe.supportedQualities(), std::vector<CameraCaptureQuality>{CameraCaptureQuality::hd1080p});

  probe.setDevices({camera("/dev/video2", {{1280, 720}, {1920, 1080}})});
  EXPECT_EQ(probe.supportedQualities(),
            (std::vector<CameraCaptureQuality>{CameraCaptureQuality::hd720p, CameraCaptureQuality::hd1080p}));
}

}  // namespace
}  // namespace lanternmoss
