#include "coordinator/LiveNotificationContent.hpp"

#include "engine/EngineConstants.hpp"
#include "model/FormattingSourceNames.hpp"

namespace lanternmoss {

namespace {

bool isDomainReason(std::string_view cause) {
  return cause == reason::distractingDomain || cause == reason::autoPauseDistractingDomain;
}

bool isAppReason(std::string_view cause) {
  return cause == reason::distractingApp || cause == reason::autoPauseDistractingApp;
}

}  // namespace

std::optional<LiveNotificationKind> liveNotificationKind(const StateEngineDecision& decision) {
  const std::string_view cause = decision.reason;
  switch (decision.state) {
    case SessionState::attentionRequired:
      return LiveNotificationKind::attentionRequired;
    case SessionState::digitalDistraction:
      if (cause == reason::distractingDomain || cause == reason::distractingApp)
        return LiveNotificationKind::distracting;
      return std::nullopt;
    case SessionState::phoneDistraction:
      return LiveNotificationKind::phoneVisible;
    case SessionState::away:
      if (cause == reason::idleAfk || cause == reason::personMissing || cause == reason::autoPausePersonMissing)
        return LiveNotificationKind::away;
      return std::nullopt;
    case SessionState::focused:
    case SessionState::neutral:
    case SessionState::unknown:
      return std::nullopt;
  }
  return std::nullopt;
}

std::string liveNotificationTitle(LiveNotificationKind kind, const StateEngineDecision& decision) {
  if (decision.shouldAutoPause) return "Session auto-paused";
  switch (kind) {
    case LiveNotificationKind::phoneVisible:
      return "Phone visible";
    case LiveNotificationKind::attentionRequired:
      return "Attention required";
    case LiveNotificationKind::distracting:
      return "Distracting app or site";
    case LiveNotificationKind::away:
      return "Away from desk";
  }
  return {};
}

std::string liveNotificationBody(LiveNotificationKind kind) {
  switch (kind) {
    case LiveNotificationKind::phoneVisible:
      return "A phone is visible right now. Focus time will resume when it leaves the camera frame.";
    case LiveNotificationKind::attentionRequired:
      return "Look back at the display to keep this session counting as focused time.";
    case LiveNotificationKind::distracting:
      return "A distracting app or site is active. Switch back to your intended work to keep focus time moving.";
    case LiveNotificationKind::away:
      return "Lanternmoss cannot confirm desk presence right now.";
  }
  return {};
}

std::optional<RuleTarget> liveNotificationSubtitle(const StateEngineDecision& decision) {
  const DerivedStatePayload& payload = decision.payload;
  if (isDomainReason(decision.reason)) {
    if (!payload.domain) return std::nullopt;
    return RuleTarget{RuleKind::domain, payload.domain->matchValue.value_or(payload.domain->label),
                      normalizedSourceLabel(payload.domain->label)};
  }
  if (isAppReason(decision.reason)) {
    if (!payload.app || !payload.app->matchValue) return std::nullopt;
    return RuleTarget{RuleKind::bundleID, *payload.app->matchValue, normalizedSourceLabel(payload.app->label)};
  }
  return std::nullopt;
}

bool isWithinLiveNotificationCooldown(const std::string& sessionID, Date now, std::optional<Date> lastNotificationAt,
                                      const std::optional<std::string>& lastNotificationSessionID, bool bypass) {
  if (bypass || lastNotificationSessionID != sessionID || !lastNotificationAt) return false;
  return now - *lastNotificationAt < kLiveNotificationCooldown;
}

std::string liveNotificationKey(const std::string& sessionID, LiveNotificationKind kind, std::int64_t segmentID) {
  return sessionID + ":" + std::string(rawValue(kind)) + ":" + std::to_string(segmentID);
}

}  // namespace lanternmoss
