#include <gtest/gtest.h>

#include "Watchers/camera/CameraInferenceSnapshot.hpp"
#include "model/Json.hpp"

namespace lanternmoss {
namespace {

CameraInferenceSnapshot sampleWithAttention() {
  CameraInferenceSnapshot snapshot;
  snapshot.sampledAt = 1772353800.5;
  snapshot.person = true;
  snapshot.phone = true;
  snapshot.personConfidence = 0.91;
  snapshot.phoneConfidence = 0.7;
  snapshot.health = CameraHealth::confidenceLow;
  snapshot.samplingMode = SamplingMode::balanced;
  snapshot.attention = AttentionInferenceSnapshot{.headPose = HeadPose::down,
                                                  .headPoseConfidence = 0.8,
                                                  .displayAttention = DisplayAttention::down,
                                                  .displayAttentionConfidence = 0.75,
                                                  .mode = AttentionMode::calibrated,
                                                  .evidence = "pitch=21",
                                                  .metrics = {}};
  return snapshot;
}

TEST(CameraSamplePayload, StoresEveryReadingWithWhatASampleKeepsOfItsAttention) {
  EXPECT_EQ(encodeJsonText(cameraEventPayload(sampleWithAttention(), AttentionMode::calibrated)),
            R"({"person":true,"phone":true,"studyMaterialVisible":false,"studyMaterialConfidence":0,)"
            R"("personConf":0.91,"phoneConf":0.7,"health":"confidence_low","samplingMode":"balanced",)"
            R"("headPose":"down","headPoseConf":0.8,"displayAttention":"down","displayAttentionConf":0.75,)"
            R"("attentionMode":"calibrated","attentionEvidence":"pitch=21"})");

  CameraInferenceSnapshot withoutAttention = sampleWithAttention();
  withoutAttention.attention.reset();
  EXPECT_EQ(encodeJsonText(cameraEventPayload(withoutAttention, AttentionMode::disabled)),
            R"({"person":true,"phone":true,"studyMaterialVisible":false,"studyMaterialConfidence":0,)"
            R"("personConf":0.91,"phoneConf":0.7,"health":"confidence_low","samplingMode":"balanced",)"
            R"("attentionMode":"disabled"})");
}

TEST(CameraSamplePayload, ReadsBackAsTheSnapshotOfItsReadingsWithoutAttention) {
  const CameraInferenceSnapshot original = sampleWithAttention();
  const CameraInferenceSnapshot readBack =
      cameraInferenceSnapshot(cameraEventPayload(original, AttentionMode::calibrated), 1772353900.25);
  CameraInferenceSnapshot expected = original;
  expected.sampledAt = 1772353900.25;
  expected.attention.reset();
  EXPECT_EQ(readBack, expected);
}

}  // namespace
}  // namespace lanternmoss
