#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "coordinator/LiveNotificationContent.hpp"

namespace lanternmoss {
namespace {

StateEngineDecision decisionOf(SessionState state, std::string reason, bool autoPause = false) {
  StateEngineDecision decision;
  decision.state = state;
  decision.reason = std::move(reason);
  decision.shouldAutoPause = autoPause;
  return decision;
}

std::string kindText(const std::optional<LiveNotificationKind>& kind) {
  return kind ? std::string(rawValue(*kind)) : "none";
}

TEST(LiveNotificationContent, TheKindFollowsAnAutomaticPauseFirstThenTheState) {
  struct Case {
    SessionState state;
    std::string reason;
    bool autoPause;
    std::string kind;
  };
  const std::vector<Case> cases = {
      {SessionState::attentionRequired, "hard_mode_attention_required", false, "attention_required"},
      {SessionState::phoneDistraction, "phone_visible", false, "phone_visible"},
      {SessionState::digitalDistraction, "distracting_domain", false, "distracting"},
      {SessionState::digitalDistraction, "distracting_app", false, "distracting"},
      {SessionState::digitalDistraction, "auto_pause_distracting_app", false, "none"},  // not asked to pause
      {SessionState::digitalDistraction, "other", false, "none"},
      {SessionState::away, "idle_afk", false, "away"},
      {SessionState::away, "person_missing", false, "away"},
      {SessionState::away, "auto_pause_person_missing", false, "away"},
      {SessionState::away, "sleep", false, "none"},
      {SessionState::neutral, "strict_requires_productive_match", false, "none"},
      {SessionState::focused, "productive_match", false, "none"},
      {SessionState::unknown, "camera_missing", false, "none"},
      // An automatic pause names its own kind, whatever the state.
      {SessionState::focused, "auto_pause_phone_visible", true, "phone_visible"},
      {SessionState::focused, "auto_pause_person_missing", true, "away"},
      {SessionState::neutral, "auto_pause_distracting_domain", true, "distracting"},
      {SessionState::unknown, "auto_pause_distracting_app", true, "distracting"},
      {SessionState::neutral, "auto_pause_other", true, "none"},  // falls through to the state
      {SessionState::attentionRequired, "auto_pause_other", true, "attention_required"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kindText(liveNotificationKind(decisionOf(c.state, c.reason, c.autoPause))), c.kind) << c.reason;
}

TEST(LiveNotificationContent, TheCooldownHoldsASessionsNoticeForNinetySeconds) {
  const std::optional<std::string> session = "S1";
  const Date last = 1000;
  EXPECT_TRUE(isWithinLiveNotificationCooldown("S1", last + 89, last, session, false));
  EXPECT_TRUE(isWithinLiveNotificationCooldown("S1", last + 89.999, last, session, false));
  EXPECT_FALSE(isWithinLiveNotificationCooldown("S1", last + 90, last, session, false));
  EXPECT_FALSE(isWithinLiveNotificationCooldown("S1", last + 5, last, session, true));  // bypass
  EXPECT_FALSE(isWithinLiveNotificationCooldown("S2", last + 5, last, session, false));  // another session
  EXPECT_FALSE(isWithinLiveNotificationCooldown("S1", last + 5, std::nullopt, session, false));
  EXPECT_FALSE(isWithinLiveNotificationCooldown("S1", last + 5, last, std::nullopt, false));
}

TEST(LiveNotificationContent, BodiesByKindWithTheirAutomaticPauseForms) {
  const StateEngineDecision plain = decisionOf(SessionState::away, "idle_afk");
  const StateEngineDecision pausing = decisionOf(SessionState::away, "auto_pause_person_missing", true);
  EXPECT_EQ(liveNotificationBody(LiveNotificationKind::phoneVisible, plain),
            "A phone is visible right now. Focus time will resume when it leaves the camera frame.");
  EXPECT_EQ(liveNotificationBody(LiveNotificationKind::phoneVisible, pausing),
            "A phone stayed visible long enough that the session was paused.");
  EXPECT_EQ(liveNotificationBody(LiveNotificationKind::attentionRequired, pausing),
            "Look back at the display to keep this session counting as focused time.");
  EXPECT_EQ(liveNotificationBody(LiveNotificationKind::distracting, pausing),
            "A distracting app or site is active. Switch back to your intended work to keep focus time moving.");
  EXPECT_EQ(liveNotificationBody(LiveNotificationKind::away, plain),
            "Lanternmoss cannot confirm desk presence right now.");
  EXPECT_EQ(liveNotificationBody(LiveNotificationKind::away, pausing),
            "No trusted person was visible for long enough, so Lanternmoss paused the session. Return to the desk, "
            "then resume when ready.");
}

TEST(LiveNotificationContent, TheTargetOfADistractingNotice) {
  StateEngineDecision domain = decisionOf(SessionState::digitalDistraction, "distracting_domain");
  EXPECT_EQ(liveNotificationSubtitle(domain), std::nullopt);  // the payload names no domain
  domain.payload.domain = ActivityClassificationSnapshot{"  news.example ", "distracting", "example"};
  EXPECT_EQ(liveNotificationSubtitle(domain), (RuleTarget{RuleKind::domain, "example", "news.example"}));
  domain.payload.domain->matchValue.reset();  // no match value: matched on its label
  EXPECT_EQ(liveNotificationSubtitle(domain), (RuleTarget{RuleKind::domain, "  news.example ", "news.example"}));
  domain.reason = "auto_pause_distracting_domain";
  EXPECT_EQ(liveNotificationSubtitle(domain)->kind, RuleKind::domain);

  StateEngineDecision app = decisionOf(SessionState::digitalDistraction, "distracting_app");
  app.payload.app = ActivityClassificationSnapshot{"Arcade · loginwindow", "distracting", std::nullopt};
  EXPECT_EQ(liveNotificationSubtitle(app), std::nullopt);  // never by the name alone
  app.payload.app->matchValue = "com.arcade.Game";
  EXPECT_EQ(liveNotificationSubtitle(app),
            (RuleTarget{RuleKind::bundleID, "com.arcade.Game", "Arcade · Lock Screen"}));
  app.reason = "auto_pause_distracting_app";
  EXPECT_TRUE(liveNotificationSubtitle(app));

  app.reason = "phone_visible";  // other reasons carry no target, whatever the payload holds
  EXPECT_EQ(liveNotificationSubtitle(app), std::nullopt);
}

}  // namespace
}  // namespace lanternmoss
