#include <gtest/gtest.h>

#include "model/CaptureQualityPresets.hpp"

namespace lanternmoss {
namespace {

using enum CaptureSessionPreset;
using Qualities = std::vector<CameraCaptureQuality>;

TEST(CaptureQualityPresets, CandidatesPutTheChosenResolutionFirst) {
  EXPECT_EQ(sessionPresetCandidates(CameraCaptureQuality::hd720p),
            (std::vector<CaptureSessionPreset>{preset1280x720, preset1920x1080, high, preset640x480, medium}));
  EXPECT_EQ(sessionPresetCandidates(CameraCaptureQuality::hd1080p),
            (std::vector<CaptureSessionPreset>{preset1920x1080, preset1280x720, high, preset640x480, medium}));
}

TEST(CaptureQualityPresets, FixedPresetsHaveTheirResolutionAndDevicePresetsNone) {
  EXPECT_EQ(fixedFrameSize(preset1280x720), (FrameSize{1280, 720}));
  EXPECT_EQ(fixedFrameSize(preset1920x1080), (FrameSize{1920, 1080}));
  EXPECT_EQ(fixedFrameSize(preset640x480), (FrameSize{640, 480}));
  EXPECT_EQ(fixedFrameSize(high), std::nullopt);
  EXPECT_EQ(fixedFrameSize(medium), std::nullopt);
}

FrameSizeRange only(std::uint32_t width, std::uint32_t height) { return {{width, height}, {width, height}, {1, 1}}; }

CameraPixelFormat format(std::uint32_t fourcc, std::vector<FrameSizeRange> sizes) {
  return {fourcc, "format", std::move(sizes)};
}

constexpr std::uint32_t kYuyv = 0x56595559;
constexpr std::uint32_t kMjpg = 0x47504A4D;

TEST(CaptureQualityPresets, SupportedQualitiesFollowTheOfferedFrameSizes) {
  struct Case {
    std::string name;
    std::optional<CameraDeviceCapabilities> device;
    Qualities expected;
  };
  auto device = [](std::vector<CameraPixelFormat> formats) {
    return CameraDeviceCapabilities{"/dev/video0", "Camera", std::move(formats)};
  };
  const std::vector<Case> cases = {
      {"no device", std::nullopt, {}},
      {"device offering nothing", device({}), {}},
      {"format without sizes", device({format(kYuyv, {})}), {}},
      {"1080p alone", device({format(kMjpg, {only(640, 480), only(1920, 1080)})}), {CameraCaptureQuality::hd1080p}},
      {"720p alone", device({format(kYuyv, {only(1280, 720)})}), {CameraCaptureQuality::hd720p}},
      {"both, listed large first",
       device({format(kMjpg, {only(1920, 1080), only(1280, 720)})}),
       {CameraCaptureQuality::hd720p, CameraCaptureQuality::hd1080p}},
      {"both, across two formats",
       device({format(kYuyv, {only(1280, 720)}), format(kMjpg, {only(1920, 1080)})}),
       {CameraCaptureQuality::hd720p, CameraCaptureQuality::hd1080p}},
      {"only other sizes", device({format(kYuyv, {only(640, 480), only(1280, 1024), only(1920, 1200)})}), {}},
      {"continuous range covering both",
       device({format(kYuyv, {{{160, 120}, {3840, 2160}, {1, 1}}})}),
       {CameraCaptureQuality::hd720p, CameraCaptureQuality::hd1080p}},
      {"stepwise range whose steps hit 720p only",
       device({format(kYuyv, {{{320, 240}, {1920, 1080}, {160, 240}}})}),
       {CameraCaptureQuality::hd720p}},
      {"stepwise range that stops short of 1080p",
       device({format(kYuyv, {{{320, 240}, {1600, 900}, {16, 8}}})}),
       {CameraCaptureQuality::hd720p}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(supportedQualities(c.device), c.expected);
  }
}

TEST(CaptureQualityPresets, DevicePresetsNeedOnlySomeFrameSize) {
  const CameraDeviceCapabilities small{"/dev/video0", "Camera", {format(kYuyv, {only(320, 240)})}};
  const CameraDeviceCapabilities empty{"/dev/video0", "Camera", {format(kYuyv, {})}};
  EXPECT_TRUE(canSetSessionPreset(small, high));
  EXPECT_TRUE(canSetSessionPreset(small, medium));
  EXPECT_FALSE(canSetSessionPreset(small, preset640x480));
  EXPECT_FALSE(canSetSessionPreset(empty, high));
  EXPECT_FALSE(canSetSessionPreset(empty, medium));
}

TEST(CaptureQualityPresets, EachPresetAsksTheDeviceForOneFrameSize) {
  const CameraDeviceCapabilities device{
      "/dev/video0",
      "Camera",
      {format(kYuyv, {only(640, 480), only(1280, 720), only(320, 240)}), format(kMjpg, {only(1600, 1200)})}};
  EXPECT_EQ(presetFrameSize(device, preset1280x720), (FrameSize{1280, 720}));
  EXPECT_EQ(presetFrameSize(device, preset1920x1080), std::nullopt);  // not offered
  EXPECT_EQ(presetFrameSize(device, high), (FrameSize{1600, 1200}));  // the largest, in any format
  EXPECT_EQ(presetFrameSize(device, medium), (FrameSize{320, 240}));  // the smallest
  const CameraDeviceCapabilities ranged{"/dev/video0", "Camera", {format(kYuyv, {{{160, 120}, {3840, 2160}, {8, 8}}})}};
  EXPECT_EQ(presetFrameSize(ranged, high), (FrameSize{3840, 2160}));
  EXPECT_EQ(presetFrameSize(ranged, medium), (FrameSize{160, 120}));
  const CameraDeviceCapabilities empty{"/dev/video0", "Camera", {format(kYuyv, {})}};
  EXPECT_EQ(presetFrameSize(empty, high), std::nullopt);
}

TEST(FrameSizeRange, ContainsSizesOnItsStepsWithinItsBounds) {
  const FrameSizeRange range{{100, 100}, {200, 300}, {50, 100}};
  EXPECT_TRUE(range.contains({100, 100}));
  EXPECT_TRUE(range.contains({150, 300}));
  EXPECT_TRUE(range.contains({200, 200}));
  EXPECT_FALSE(range.contains({125, 100}));
  EXPECT_FALSE(range.contains({250, 100}));
  EXPECT_FALSE(range.contains({50, 100}));
  EXPECT_FALSE(range.contains({100, 400}));
  // A driver that reports no step offers every size in the range.
  EXPECT_TRUE((FrameSizeRange{{100, 100}, {200, 200}, {0, 0}}.contains({137, 151})));
}

}  // namespace
}  // namespace lanternmoss
