// The engines take shortcuts on the inputs they meet at every evaluation: a camera history
// handed over oldest first is read backwards instead of sorted, repeated samples are found
// without a set when ids are in order, and plain ASCII rule values skip the Unicode machinery.
// Each shortcut must give exactly what the full path gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "engine/CameraSamples.hpp"
#include "engine/PhonePolicyEngine.hpp"
#include "engine/RuleResolution.hpp"
#include "engine/StateEngine.hpp"

namespace lanternmoss {
namespace {

CameraEventRecord sample(std::int64_t id, Date timestamp, bool person = true, bool phone = false,
                         CameraHealth health = CameraHealth::ok) {
  CameraEventRecord record;
  record.id = id;
  record.timestamp = timestamp;
  record.payload.person = person;
  record.payload.phone = phone;
  record.payload.health = health;
  record.payload.displayAttention = DisplayAttention::onDisplay;
  return record;
}

std::vector<std::int64_t> ids(const std::vector<const CameraEventRecord*>& records) {
  std::vector<std::int64_t> result;
  for (const CameraEventRecord* record : records) result.push_back(record->id);
  return result;
}

// What the engines promise: lists whose first record is older than the second are sorted
// stably, newest first; every other list is taken as given.
std::vector<std::int64_t> reference(std::vector<CameraEventRecord> samples) {
  if (samples.size() >= 2 && samples[0].timestamp < samples[1].timestamp)
    std::stable_sort(samples.begin(), samples.end(),
                     [](const auto& lhs, const auto& rhs) { return lhs.timestamp > rhs.timestamp; });
  std::vector<std::int64_t> result;
  for (const CameraEventRecord& record : samples) result.push_back(record.id);
  return result;
}

TEST(CameraHistoryOrder, MatchesAStableNewestFirstSortForEveryShapeOfList) {
  const std::vector<std::vector<CameraEventRecord>> lists{
      {},
      {sample(1, 10)},
      {sample(3, 30), sample(2, 20), sample(1, 10)},
      {sample(1, 10), sample(2, 20), sample(3, 30)},
      // Oldest first with equal times: each group keeps its order.
      {sample(1, 10), sample(2, 20), sample(3, 20), sample(4, 20), sample(5, 30), sample(6, 30)},
      {sample(1, 10), sample(2, 10), sample(3, 20)},
      // Oldest first at the front only: a real sort.
      {sample(1, 10), sample(2, 30), sample(3, 20), sample(4, 20), sample(5, 5)},
      // Not oldest first at the front: left as it is, however disordered.
      {sample(1, 20), sample(2, 20), sample(3, 30), sample(4, 10)},
      {sample(1, 30), sample(2, 10), sample(3, 20)},
  };
  for (const auto& list : lists) EXPECT_EQ(ids(orderedNewestFirst(list)), reference(list));
}

// A session's recent samples in the order a caller might hand them over.
std::vector<CameraEventRecord> randomHistory(std::mt19937& random, bool oldestFirst) {
  std::vector<CameraEventRecord> history;
  Date t = 1000;
  const int count = static_cast<int>(random() % 12);
  for (int i = 0; i < count; ++i) {
    t += random() % 4 == 0 ? 0 : 3;  // now and then two samples share a time
    const bool person = random() % 5 != 0;
    history.push_back(sample(i + 1, t, person, person && random() % 3 == 0,
                             random() % 7 == 0 ? CameraHealth::confidenceLow : CameraHealth::ok));
  }
  if (!history.empty() && random() % 4 == 0) history.push_back(history[random() % history.size()]);  // a repeat
  if (!oldestFirst) std::reverse(history.begin(), history.end());
  return history;
}

TEST(CameraHistoryOrder, EnginesJudgeAnOldestFirstHistoryAsItsSortedCopy) {
  std::mt19937 random(7);
  FocusSessionRecord session;
  session.startedAt = 0;
  session.cameraTrackingEnabled = true;
  session.phoneDetectionEnabled = true;
  session.requiresAttentionForFocus = true;
  const PhonePolicyEngine policy;
  for (int round = 0; round < 400; ++round) {
    StateEngineInput input;
    input.session = session;
    input.cameraHistory = randomHistory(random, true);
    if (!input.cameraHistory.empty() && random() % 2 == 0) input.camera = input.cameraHistory.back();
    input.now = (input.cameraHistory.empty() ? 1000 : input.cameraHistory.back().timestamp) + 1;
    input.frontmostApp = BucketEventRecord<FrontmostAppEventPayload>{1, BucketID::rawFrontmostApp, {}, 990, {}};

    // The same history already in the order the engines judge it in.
    StateEngineInput sorted = input;
    std::vector<CameraEventRecord>& history = sorted.cameraHistory;
    if (history.size() >= 2 && history[0].timestamp < history[1].timestamp)
      std::stable_sort(history.begin(), history.end(),
                       [](const auto& lhs, const auto& rhs) { return lhs.timestamp > rhs.timestamp; });
    EXPECT_EQ(policy.evaluate(input.now, input.cameraHistory), policy.evaluate(input.now, sorted.cameraHistory));
    input.phonePolicy = policy.evaluate(input.now, input.cameraHistory);
    sorted.phonePolicy = input.phonePolicy;
    EXPECT_EQ(StateEngine::evaluate(input), StateEngine::evaluate(sorted)) << "round " << round;
  }
}

TEST(AsciiRuleValues, NormaliseAndCompareAsTheUnicodePathDoes) {
  EXPECT_EQ(normalizedAppFamilyName("Papa's Paleteria To Go"), "papa s paleteria to go");
  EXPECT_EQ(normalizedAppFamilyName("  League--of__Legends!! "), "league of legends");
  EXPECT_EQ(normalizedAppFamilyName("***"), "");
  EXPECT_EQ(normalizedAppFamilyName("Ünïcode Game 2"), "ünïcode game 2");

  RuleRecord rule;
  rule.kind = RuleKind::domain;
  rule.matchType = RuleMatchType::suffix;
  rule.matchValue = "YouTube.com";
  EXPECT_TRUE(domainMatches("www.youtube.COM", rule));
  EXPECT_TRUE(domainMatches("youtube.com", rule));
  EXPECT_FALSE(domainMatches("notyoutube.com", rule));
  EXPECT_FALSE(domainMatches("tube.com", rule));
  rule.matchValue = "BÜCHER.de";
  EXPECT_TRUE(domainMatches("shop.bücher.DE", rule));
  rule.matchType = RuleMatchType::exact;
  rule.matchValue = "Example.ORG";
  EXPECT_TRUE(domainMatches("example.org", rule));
  EXPECT_FALSE(domainMatches("www.example.org", rule));

  // The Kelvin sign folds to an ASCII k, so a mixed pair still goes the Unicode way.
  RuleRecord bundle{"user",
                    RuleKind::bundleID,
                    RuleMatchType::exact,
                    "com.\xE2\x84\xAA"
                    "ite.app",
                    RuleClassification::distracting,
                    true};
  FrontmostAppEventPayload app;
  app.bundleID = "com.kite.app";
  app.appName = "Kite";
  EXPECT_EQ(resolveActivity(app, std::nullopt, {bundle}, LocaleContext{}).appClassification,
            RuleClassification::distracting);
}

TEST(AsciiRuleValues, RuleKeysTrimAndLowercaseEveryValue) {
  const auto key = [](std::string value) {
    return ruleKey(RuleRecord{"id", RuleKind::bundleID, RuleMatchType::exact, std::move(value),
                              RuleClassification::neutral, true});
  };
  EXPECT_EQ(key("com.Adobe.Reader"), "bundle_id|exact|com.adobe.reader");
  EXPECT_EQ(key("  com.Adobe.Reader\n"), "bundle_id|exact|com.adobe.reader");
  EXPECT_EQ(key("\tÀ.b "), "bundle_id|exact|à.b");

  // A user's rule in other letter case and with blanks around it keeps the overlay out.
  const std::vector<RuleRecord> rules{RuleRecord{"mine", RuleKind::bundleID, RuleMatchType::exact, " COM.ADOBE.READER ",
                                                 RuleClassification::neutral, true}};
  const std::vector<RuleRecord> overlaid = applySessionModeOverlays(rules, FocusSessionMode::mixedStudy);
  EXPECT_EQ(std::count_if(overlaid.begin(), overlaid.end(),
                          [](const RuleRecord& rule) { return rule.matchValue == "com.adobe.Reader"; }),
            0);
}

}  // namespace
}  // namespace lanternmoss
