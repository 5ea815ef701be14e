#pragma once

#include <string>

#include "Watchers/bridge/SafariBridge.hpp"
#include "tests/support/FakeClock.hpp"

namespace lanternmoss::test {

// base64 of "lanternmoss-bridge-test-key"; printable, so openssl's -hmac can take it.
inline const std::string kTestKeyText = "lanternmoss-bridge-test-key";
inline const std::string kTestSecret = "bGFudGVybm1vc3MtYnJpZGdlLXRlc3Qta2V5";
// base64 of "another-key".
inline const std::string kOtherSecret = "YW5vdGhlci1rZXk=";

inline SafariBridge::DomainEvent sampleEvent() {
  return {.browser = "Safari",
          .domain = "docs.example.com",
          .urlScheme = "https",
          .href = "https://docs.example.com/guide/start",
          .pageTitle = "Getting started",
          .emittedAt = 1717171717.25,
          .sequence = 42};
}

}  // namespace lanternmoss::test
