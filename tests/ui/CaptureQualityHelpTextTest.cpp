#include <gtest/gtest.h>

#include <vector>

#include "tests/support/FakeCameraDeviceProbe.hpp"
#include "ui/presenters/CaptureQualityHelpText.hpp"

namespace lanternmoss {
namespace {

CameraDeviceCapabilities cameraOffering(std::vector<FrameSize> sizes) {
  CameraPixelFormat format;
  format.fourcc = 0x56595559;  // YUYV
  for (FrameSize size : sizes) format.frameSizes.push_back({size, size});
  return {"/dev/video0", "Test camera", {format}};
}

TEST(CaptureQualityHelpText, SaysWhichQualitiesTheDefaultCameraOffers) {
  test::FakeCameraDeviceProbe probe;
  EXPECT_EQ(cameraCaptureQualityHelpText(probe),
            "Lanternmoss could not confirm 720p or 1080p support for the current default camera.");
  probe.setDevices({cameraOffering({{640, 480}})});
  EXPECT_EQ(cameraCaptureQualityHelpText(probe),
            "Lanternmoss could not confirm 720p or 1080p support for the current default camera.");
  probe.setDevices({cameraOffering({{1920, 1080}})});
  EXPECT_EQ(cameraCaptureQualityHelpText(probe),
            "This computer's current default camera only exposes 1080p to Lanternmoss right now.");
  probe.setDevices({cameraOffering({{1280, 720}})});
  EXPECT_EQ(cameraCaptureQualityHelpText(probe),
            "This computer's current default camera only exposes 720p to Lanternmoss right now.");
  probe.setDevices({cameraOffering({{1280, 720}, {1920, 1080}})});
  EXPECT_EQ(
      cameraCaptureQualityHelpText(probe),
      "Choose between 720p and 1080p when this computer supports both. Changes apply the next time the camera starts.");
  // Only the default (first) camera counts.
  probe.setDevices({cameraOffering({{640, 480}}), cameraOffering({{1280, 720}, {1920, 1080}})});
  EXPECT_EQ(cameraCaptureQualityHelpText(probe),
            "Lanternmoss could not confirm 720p or 1080p support for the current default camera.");
}

}  // namespace
}  // namespace lanternmoss
