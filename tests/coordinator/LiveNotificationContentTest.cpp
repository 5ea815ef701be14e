#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "coordinator/LiveNotificationContent.hpp"

namespace lanternmoss {
namespace {

StateEngineDecision contentDecisionOf(SessionState state, std::string reason, bool autoPause = false) {
  StateEngineDecision decision;
  decision.state = state;
  decision.reason = std::move(reason);
  decision.shouldAutoPause = autoPause;
  return decision;
}

TEST(LiveNotificationContent, TheKindFollowsTheStateAndForSomeStatesTheReason) {
  using K = LiveNotificationKind;
  struct Case {
    SessionState state;
    std::string reason;
    std::optional<K> kind;
  };
  const std::vector<Case> cases{
      {SessionState::attentionRequired, "attention_away", K::attentionRequired},
      {SessionState::phoneDistraction, "phone_visible", K::phoneVisible},
      {SessionState::phoneDistraction, "auto_pause_phone_visible", K::phoneVisible},
      {SessionState::digitalDistraction, "distracting_domain", K::distracting},
      {SessionState::digitalDistraction, "distracting_app", K::distracting},
      {SessionState::digitalDistraction, "strict_requires_productive_match", std::nullopt},
      {SessionState::digitalDistraction, "auto_pause_distracting_domain", std::nullopt},
      {SessionState::away, "idle_afk", K::away},
      {SessionState::away, "person_missing", K::away},
      {SessionState::away, "auto_pause_person_missing", K::away},
      {SessionState::away, "sleep", std::nullopt},
      {SessionState::away, "screen_inactive", std::nullopt},
      {SessionState::neutral, "strict_requires_productive_match", std::nullopt},
      {SessionState::focused, "productive_app", std::nullopt},
      {SessionState::unknown, "manual", std::nullopt},
      // Reasons are exact snake_case texts.
      {SessionState::away, "Idle_AFK", std::nullopt},
      {SessionState::digitalDistraction, "distracting_domain ", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(liveNotificationKind(contentDecisionOf(c.state, c.reason)), c.kind)
        << rawValue(c.state) << " / \"" << c.reason << "\"";
  }
}

TEST(LiveNotificationContent, TitleBodyAndKeyName) {
  using K = LiveNotificationKind;
  struct Case {
    K kind;
    std::string title;
    std::string body;
    std::string keyPart;
  };
  const std::vector<Case> cases{
      {K::phoneVisible, "Phone visible",
       "A phone is visible right now. Focus time will resume when it leaves the camera frame.", "phone_visible"},
      {K::attentionRequired, "Attention required",
       "Look back at the display to keep this session counting as focused time.", "attention_required"},
      {K::distracting, "Distracting app or site",
       "A distracting app or site is active. Switch back to your intended work to keep focus time moving.",
       "distracting"},
      {K::away, "Away from desk", "Lanternmoss cannot confirm desk presence right now.", "away"},
  };
  for (const Case& c : cases) {
    const StateEngineDecision plain = contentDecisionOf(SessionState::away, "idle_afk");
    const StateEngineDecision pausing = contentDecisionOf(SessionState::away, "idle_afk", true);
    EXPECT_EQ(liveNotificationTitle(c.kind, plain), c.title);
    EXPECT_EQ(liveNotificationTitle(c.kind, pausing), "Session auto-paused");
    EXPECT_EQ(liveNotificationBody(c.kind), c.body);
    EXPECT_EQ(liveNotificationKey("S-1", c.kind, 42), "S-1:" + c.keyPart + ":42");
  }
  EXPECT_EQ(liveNotificationKey("a:b", LiveNotificationKind::away, -7), "a:b:away:-7");
}

TEST(LiveNotificationContent, TheCooldownHoldsOnlyASecondNoticeOfTheSameSessionForNinetySeconds) {
  const Date last = 1'000.0;
  struct Case {
    std::string session;
    Date now;
    std::optional<Date> lastAt;
    std::optional<std::string> lastSession;
    bool bypass;
    bool held;
  };
  const std::vector<Case> cases{
      {"A", last + 89, last, "A", false, true},          {"A", last + 89.999, last, "A", false, true},
      {"A", last + 90, last, "A", false, false},         {"A", last + 600, last, "A", false, false},
      {"A", last + 1, last, "A", true, false},           {"B", last + 1, last, "A", false, false},
      {"A", last + 1, last, "a", false, false},  // ids compare exactly
      {"A", last + 1, last, std::nullopt, false, false}, {"A", last + 1, std::nullopt, "A", false, false},
      {"A", last - 5, last, "A", false, true},  // a clock that went back still counts as within
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isWithinLiveNotificationCooldown(c.session, c.now, c.lastAt, c.lastSession, c.bypass), c.held)
        << c.session << " at +" << (c.now - last) << " bypass " << c.bypass;
  }
}

TEST(LiveNotificationContent, ADomainIsAlwaysATargetAnAppOnlyWithAMatchValue) {
  const auto withPayload = [](std::string reason, std::optional<ActivityClassificationSnapshot> app,
                              std::optional<ActivityClassificationSnapshot> domain) {
    StateEngineDecision decision = contentDecisionOf(SessionState::digitalDistraction, std::move(reason));
    decision.payload.app = std::move(app);
    decision.payload.domain = std::move(domain);
    return decision;
  };
  const ActivityClassificationSnapshot matchedDomain{"  news.example.org ", "distracting", "example.org"};
  const ActivityClassificationSnapshot unmatchedDomain{"video.example.net", "distracting", std::nullopt};
  const ActivityClassificationSnapshot matchedApp{"loginwindow", "distracting", "com.example.chat"};
  const ActivityClassificationSnapshot unmatchedApp{"Chat", "distracting", std::nullopt};

  struct Case {
    std::string name;
    StateEngineDecision decision;
    std::optional<RuleTarget> target;
  };
  const std::vector<Case> cases{
      {"domain with match value", withPayload("distracting_domain", matchedApp, matchedDomain),
       RuleTarget{RuleKind::domain, "example.org", "news.example.org"}},
      {"domain matched on its label", withPayload("auto_pause_distracting_domain", std::nullopt, unmatchedDomain),
       RuleTarget{RuleKind::domain, "video.example.net", "video.example.net"}},
      {"domain reason without a domain", withPayload("distracting_domain", matchedApp, std::nullopt), std::nullopt},
      {"app with match value", withPayload("distracting_app", matchedApp, matchedDomain),
       RuleTarget{RuleKind::bundleID, "com.example.chat", "Lock Screen"}},
      {"paused app with match value", withPayload("auto_pause_distracting_app", matchedApp, std::nullopt),
       RuleTarget{RuleKind::bundleID, "com.example.chat", "Lock Screen"}},
      {"app without match value", withPayload("distracting_app", unmatchedApp, matchedDomain), std::nullopt},
      {"app reason without an app", withPayload("distracting_app", std::nullopt, matchedDomain), std::nullopt},
      {"other reason", withPayload("phone_visible", matchedApp, matchedDomain), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(liveNotificationSubtitle(c.decision), c.target) << c.name;
}

}  // namespace
}  // namespace lanternmoss
