#include "engine/ReasonTitles.hpp"

#include <unordered_map>

#include "engine/EngineConstants.hpp"

namespace lanternmoss {

std::optional<std::string_view> titleForReason(std::string_view code) {
  static const std::unordered_map<std::string_view, std::string_view> titles{
      {reason::activityMissing, "Waiting for activity"},
      {reason::cameraWarmup, "Camera setup"},
      {reason::idleAfk, "Away from the computer"},
      {reason::hardModeAttentionRequired, "Attention required"},
      {reason::personMissing, "Person missing"},
      {reason::autoPausePersonMissing, "Person missing"},
      {reason::phoneVisible, "Phone visible"},
      {reason::autoPausePhoneVisible, "Phone visible"},
      {reason::strictRequiresProductiveMatch, "Needs productive rule"},
      {reason::neutralMatch, "Neutral app or site"},
      {reason::cameraMissing, "Waiting for camera"},
      {reason::cameraStale, "Waiting for camera"},
      {reason::permissionDenied, "Camera permission denied"},
      {reason::unavailable, "Camera unavailable"},
      {reason::inferenceError, "Camera inference error"},
      {reason::confidenceLow, "Low camera confidence"},
      {reason::distractingDomain, "Distracting website"},
      {reason::autoPauseDistractingDomain, "Distracting website"},
      {reason::distractingApp, "Distracting app"},
      {reason::autoPauseDistractingApp, "Distracting app"},
  };
  const auto found = titles.find(code);
  if (found == titles.end()) return std::nullopt;
  return found->second;
}

}  // namespace lanternmoss
