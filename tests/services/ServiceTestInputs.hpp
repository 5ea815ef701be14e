#pragma once

// Inputs the services' tests share.

#include <cstddef>

#include "model/Iso8601.hpp"
#include "services/ChallengeWireTypes.hpp"
#include "tests/support/FakeHttpServer.hpp"

namespace lanternmoss::test {

inline const Date kSessionStart = *parseIso8601("2025-03-01T12:00:00Z");

// A completed 25-minute session's verified result.
inline ChallengeVerifiedResult sampleVerifiedResult() {
  return {.verificationLevel = "lanternmoss_app",
          .completed = true,
          .title = "Deep work",
          .startedAt = kSessionStart,
          .endedAt = kSessionStart + 1500,
          .durationSeconds = 1500,
          .focusSeconds = 1200,
          .focusPercent = 0.8,
          .distractionSeconds = 60,
          .interruptions = 2,
          .appVersion = "1.4.0"};
}

inline FakeHttpReply delayed(FakeHttpReply reply, double seconds) {
  reply.delaySeconds = seconds;
  return reply;
}

inline FakeHttpReply cutOff(FakeHttpReply reply, std::size_t bytes) {
  reply.cutOffAfter = bytes;
  return reply;
}

}  // namespace lanternmoss::test
