#include "tests/coordinator/StoredTimelineRebuild.hpp"

#include <gtest/gtest.h>

#include "coordinator/SegmentRebuild.hpp"

namespace lanternmoss::test {

void expectRebuildGivesBackTheStoredTimeline(BucketStore& store, const std::string& sessionID,
                                             const std::vector<RuleRecord>& rules, const LocaleContext& locale,
                                             const PhonePolicyEngine& phonePolicy) {
  const FocusSessionRecord session = store.requireSession(sessionID);
  const std::vector<StateSegmentRecord> recorded = store.stateSegments(sessionID);
  const auto events = [&]<class P>(BucketID bucket, P) { return store.bucketEvents<P>(bucket, sessionID, false, {}); };
  const std::vector<StateSegmentReplacement> judged =
      rebuildSegmentsFromEvents(session, recorded, rules, events(BucketID::rawFrontmostApp, FrontmostAppEventPayload{}),
                                events(BucketID::rawBrowserDomain, BrowserDomainEventPayload{}),
                                events(BucketID::rawCamera, CameraEventPayload{}),
                                events(BucketID::rawIdle, IdleEventPayload{}), locale, phonePolicy);
  std::vector<StateSegmentReplacement> joined;
  for (const StateSegmentRecord& segment : recorded)
    appendSegmentReplacement({segment.state, segment.startedAt, segment.endedAt, segment.reason, segment.payload},
                             joined);
  ASSERT_EQ(judged.size(), joined.size());
  for (std::size_t i = 0; i < joined.size(); ++i) {
    SCOPED_TRACE("window at " + std::to_string(joined[i].startedAt - session.startedAt));
    EXPECT_EQ(judged[i].state, joined[i].state);
    EXPECT_EQ(judged[i].reason, joined[i].reason);
    EXPECT_EQ(judged[i].startedAt, joined[i].startedAt);
    EXPECT_EQ(judged[i].endedAt, joined[i].endedAt);
    EXPECT_EQ(judged[i].payload.activitySignature(), joined[i].payload.activitySignature());
  }
}

}  // namespace lanternmoss::test
