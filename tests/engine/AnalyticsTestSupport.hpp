#pragma once

// Small builders for the analytics suites: records as the store would hand them over.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/Iso8601.hpp"
#include "model/Records.hpp"

namespace lanternmoss::test {

inline Date iso(std::string_view text) {
  const std::optional<Date> date = parseIso8601(text);
  EXPECT_TRUE(date.has_value()) << text;
  return date.value_or(0);
}

// 2024-05-06 09:00:00 UTC, a Monday: the base of the tests that count in seconds.
inline constexpr Date kMonday9 = 1714986000;

inline StateSegmentRecord segment(std::int64_t id, SessionState state, Date start, Date end,
                                  std::string reason = "productive_match", DerivedStatePayload payload = {}) {
  return {id, "S", state, start, end, std::move(reason), std::move(payload)};
}

inline ActivityClassificationSnapshot classified(std::string label, std::optional<std::string> matchValue,
                                                 std::string classification = "distracting") {
  return {std::move(label), std::move(classification), std::move(matchValue)};
}

inline DerivedStatePayload appPayload(std::string label, std::optional<std::string> bundleID) {
  DerivedStatePayload payload;
  payload.app = classified(label, std::move(bundleID));
  payload.sourceLabel = std::move(label);
  return payload;
}

inline DerivedStatePayload domainPayload(std::string domain, std::string browser = "Safari",
                                         std::optional<std::string> bundleID = "com.apple.Safari") {
  DerivedStatePayload payload;
  payload.app = classified(std::move(browser), std::move(bundleID), "neutral");
  payload.domain = classified(domain, domain);
  payload.sourceLabel = std::move(domain);
  return payload;
}

inline DerivedStatePayload sourcePayload(std::string sourceLabel) {
  DerivedStatePayload payload;
  payload.sourceLabel = std::move(sourceLabel);
  return payload;
}

inline FocusSessionRecord sessionRecord(std::string id, Date start, std::optional<Date> end,
                                        SessionStatus status = SessionStatus::stopped) {
  FocusSessionRecord session;
  session.id = std::move(id);
  session.startedAt = start;
  session.endedAt = end;
  session.status = status;
  session.createdAt = start;
  session.updatedAt = end.value_or(start);
  return session;
}

inline BucketEventRecord<FrontmostAppEventPayload> appEvent(std::int64_t id, Date at, std::string bundleID,
                                                            std::string name) {
  return {id, BucketID::rawFrontmostApp, "S", at, {std::move(bundleID), std::move(name), 100, std::nullopt}};
}

inline BucketEventRecord<BrowserDomainEventPayload> pageEvent(std::int64_t id, Date at, std::string domain) {
  return {id, BucketID::rawBrowserDomain, "S", at, {"Safari", std::move(domain), "https", std::nullopt}};
}

inline BucketEventRecord<SessionEventPayload> lifecycleEvent(std::int64_t id, Date at, SessionLifecycleEvent event,
                                                             std::string reason) {
  SessionEventPayload payload;
  payload.event = event;
  payload.reason = std::move(reason);
  return {id, BucketID::rawSession, "S", at, std::move(payload)};
}

}  // namespace lanternmoss::test
