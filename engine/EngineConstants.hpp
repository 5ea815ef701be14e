#pragma once

// The constants the decision engines and the analytics share: reason codes of derived
// states, the labels tied to them, and the camera timing that depends on the sampling mode.
// Keep this file additive: other components compare stored reason texts against these.

#include <cstdint>
#include <string_view>

#include "model/ApplicationIdentity.hpp"
#include "model/Vocabularies.hpp"

namespace lanternmoss {

// Reason codes of derived states, pause and stop reasons, as stored in state segments and
// session events; every component compares against these, never against its own copy.
namespace reason {
// Unknown states: the inputs cannot be judged yet or at all.
inline constexpr std::string_view cameraWarmup = "camera_warmup";
inline constexpr std::string_view cameraMissing = "camera_missing";
inline constexpr std::string_view cameraStale = "camera_stale";
inline constexpr std::string_view activityMissing = "activity_missing";
// Unhealthy camera samples; the first two also reach the engine as camera health values.
inline constexpr std::string_view confidenceLow = "confidence_low";
inline constexpr std::string_view inferenceError = "inference_error";
inline constexpr std::string_view permissionDenied = "permission_denied";
inline constexpr std::string_view unavailable = "unavailable";

inline constexpr std::string_view idleAfk = "idle_afk";
inline constexpr std::string_view personMissing = "person_missing";
inline constexpr std::string_view phoneVisible = "phone_visible";
inline constexpr std::string_view distractingDomain = "distracting_domain";
inline constexpr std::string_view distractingApp = "distracting_app";
inline constexpr std::string_view hardModeAttentionRequired = "hard_mode_attention_required";
inline constexpr std::string_view attentionRequired = "attention_required";
inline constexpr std::string_view studyMaterialVisible = "study_material_visible";
inline constexpr std::string_view neutralMatch = "neutral_match";
inline constexpr std::string_view productiveMatch = "productive_match";
inline constexpr std::string_view strictRequiresProductiveMatch = "strict_requires_productive_match";
inline constexpr std::string_view notDistracting = "not_distracting";

// Pause reasons. Automatic pauses all begin with autoPausePrefix.
inline constexpr std::string_view manual = "manual";
inline constexpr std::string_view sleep = "sleep";
inline constexpr std::string_view screenInactive = "screen_inactive";
inline constexpr std::string_view autoPausePrefix = "auto_pause_";
inline constexpr std::string_view autoPausePersonMissing = "auto_pause_person_missing";
inline constexpr std::string_view autoPausePhoneVisible = "auto_pause_phone_visible";
inline constexpr std::string_view autoPauseDistractingDomain = "auto_pause_distracting_domain";
inline constexpr std::string_view autoPauseDistractingApp = "auto_pause_distracting_app";

// Stop reasons: manual and sleep above, and the inactivity timeout. A session's start event
// has the reason manual.
inline constexpr std::string_view inactiveTimeout = "inactive_timeout";
}  // namespace reason

// The source label phone-distraction time is charged to.
inline constexpr std::string_view kPhoneVisibleSourceLabel = "Phone visible";

// The classification text of a payload snapshot that no rule classified.
inline constexpr std::string_view kUncategorizedClassification = "uncategorized";

// How many recent camera samples of a session the engines are given.
inline constexpr std::int64_t kRecentCameraSampleLimit = 30;

// Seconds between camera and idle samples: 3, 6 or 15.
constexpr double samplingInterval(SamplingMode mode) {
  switch (mode) {
    case SamplingMode::standard:
      return 3;
    case SamplingMode::balanced:
      return 6;
    case SamplingMode::batterySaver:
      return 15;
  }
  return 3;
}

// The nominal duration one camera sample stands for: the sampling interval of the sample's
// own mode. Runs of samples are credited with these instead of the gaps between their
// timestamps.
constexpr double perSampleCredit(SamplingMode mode) { return samplingInterval(mode); }

// Camera timing of a session, in seconds, chosen by the session's sampling mode.
struct CameraTiming {
  double cameraStaleness;  // the newest camera sample is stale when older than this
  double idleFreshness;    // an idle sample counts while at most this old
  double warmUp;           // after the session's start
  double smoothingWindow;  // how old a substitute camera sample may be
  double absenceGrace;     // credited length from which a run without a person is absence
};

constexpr CameraTiming cameraTiming(SamplingMode mode) {
  switch (mode) {
    case SamplingMode::standard:
      return {6, 20, 8, 4, 4};
    case SamplingMode::balanced:
      return {12, 20, 9, 6, 6};
    case SamplingMode::batterySaver:
      return {30, 30, 10, 15, 15};
  }
  return {6, 20, 8, 4, 4};
}

// Confidence thresholds of the camera readings.
inline constexpr double kDisplayAttentionMinConfidence = 0.64;    // absent counts
inline constexpr double kStudyMaterialMinConfidence = 0.45;       // or a kind present
inline constexpr double kCalibratedAttentionMinConfidence = 0.8;  // absent counts as 1.0

// The phone policy the coordinator runs.
inline constexpr double kPhoneConfirmationDuration = 4.0;
inline constexpr std::int64_t kPhoneMinimumSamplesForConfirmation = 2;
inline constexpr double kPhoneMinimumPenaltyDuration = 10.0;
inline constexpr double kPhoneRecoveryDuration = 5.0;

}  // namespace lanternmoss
