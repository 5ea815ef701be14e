#pragma once

// The check that a session's timeline is one function of its stored inputs: judged again window
// by window from what the store holds, under the rules it ended with, it is what was recorded,
// segment for segment.

#include <string>
#include <vector>

#include "engine/PhonePolicyEngine.hpp"
#include "model/LocaleContext.hpp"
#include "model/Records.hpp"
#include "storage/BucketStore.hpp"

namespace lanternmoss::test {

// Expects (gtest) the session's stored segments, joined where they touch and agree, to equal the
// rebuild of its stored inputs in state, reason, both ends and activity, each window traced by
// its seconds since the session's start.
void expectRebuildGivesBackTheStoredTimeline(BucketStore& store, const std::string& sessionID,
                                             const std::vector<RuleRecord>& rules, const LocaleContext& locale,
                                             const PhonePolicyEngine& phonePolicy);

}  // namespace lanternmoss::test
