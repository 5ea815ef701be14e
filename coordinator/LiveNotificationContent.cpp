#include "coordinator/LiveNotificationContent.hpp"

#include "engine/EngineConstants.hpp"
#include "model/FormattingSourceNames.hpp"

namespace lanternmoss {

std::optional<LiveNotificationKind> liveNotificationKind(const StateEngineDecision& decision) {
  const std::string& cause = decision.reason;
  if (decision.shouldAutoPause) {
    if (cause == reason::autoPausePhoneVisible) return LiveNotificationKind::phoneVisible;
    if (cause == reason::autoPausePersonMissing) return LiveNotificationKind::away;
    if (cause == reason::autoPauseDistractingDomain || cause == reason::autoPauseDistractingApp)
      return LiveNotificationKind::distracting;
  }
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

bool isWithinLiveNotificationCooldown(std::string_view sessionID, Date now, std::optional<Date> lastNotificationAt,
                                      const std::optional<std::string>& lastNotificationSessionID, bool bypass) {
  if (bypass || !lastNotificationSessionID || *lastNotificationSessionID != sessionID || !lastNotificationAt)
    return false;
  return now - *lastNotificationAt < kLiveNotificationCooldown;
}

std::string liveNotificationBody(LiveNotificationKind kind, const StateEngineDecision& decision) {
  switch (kind) {
    case LiveNotificationKind::phoneVisible:
      return decision.shouldAutoPause
                 ? "A phone stayed visible long enough that the session was paused."
                 : "A phone is visible right now. Focus time will resume when it leaves the camera frame.";
    case LiveNotificationKind::attentionRequired:
      return "Look back at the display to keep this session counting as focused time.";
    case LiveNotificationKind::distracting:
      return "A distracting app or site is active. Switch back to your intended work to keep focus time moving.";
    case LiveNotificationKind::away:
      return decision.shouldAutoPause ? "No trusted person was visible for long enough, so Lanternmoss paused the "
                                        "session. Return to the desk, then resume when ready."
                                      : "Lanternmoss cannot confirm desk presence right now.";
  }
  return {};
}

std::optional<RuleTarget> liveNotificationSubtitle(const StateEngineDecision& decision) {
  const std::string& cause = decision.reason;
  if (cause == reason::distractingDomain || cause == reason::autoPauseDistractingDomain) {
    const std::optional<ActivityClassificationSnapshot>& domain = decision.payload.domain;
    if (!domain) return std::nullopt;
    return RuleTarget{RuleKind::domain, domain->matchValue.value_or(domain->label),
                      normalizedSourceLabel(domain->label)};
  }
  if (cause == reason::distractingApp || cause == reason::autoPauseDistractingApp) {
    const std::optional<ActivityClassificationSnapshot>& app = decision.payload.app;
    // An application is never targeted by its name alone.
    if (!app || !app->matchValue) return std::nullopt;
    return RuleTarget{RuleKind::bundleID, *app->matchValue, normalizedSourceLabel(app->label)};
  }
  return std::nullopt;
}

}  // namespace lanternmoss
