#pragma once

// What the settings, onboarding and browser-setup tests read back: stored settings through
// the sqlite3 tool, the crash reports that left, and a store that refuses to write settings.

#include <optional>
#include <string>
#include <vector>

#include "tests/coordinator/CoordinatorHarness.hpp"
#include "tests/support/Sqlite3Tool.hpp"

namespace lanternmoss::test {

// The text stored under the key, or none without a row.
inline std::optional<std::string> storedSetting(const CoordinatorHarness& harness, const std::string& key) {
  const Json rows = harness.rows("SELECT value_json FROM app_settings WHERE key = '" + key + "';");
  if (rows.empty()) return std::nullopt;
  return rows.at(0).at("value_json").get<std::string>();
}

// Lets the next launch send crash reports (to the harness's refusing transport).
inline void sendCrashReports(CoordinatorHarness& harness) {
  harness.policy.sentryEnabled = true;
  harness.telemetryConfiguration.sentryDSN = "https://public@crash.example/42";
}

// The bodies of the crash reports handed to the transport so far.
inline std::vector<std::string> crashReports(RecordingHttpTransport& transport) {
  std::vector<std::string> bodies;
  for (const HttpRequest& request : transport.requests())
    if (request.url.find("/envelope/") != std::string::npos) bodies.push_back(request.body);
  return bodies;
}

// From now on every write of a setting fails with "The disk said no".
inline void refuseSettingWrites(const CoordinatorHarness& harness) {
  sqlite3Tool(harness.databasePath(),
              "CREATE TRIGGER refuse_insert BEFORE INSERT ON app_settings BEGIN SELECT RAISE(ABORT, 'The disk said "
              "no'); END; CREATE TRIGGER refuse_update BEFORE UPDATE ON app_settings BEGIN SELECT RAISE(ABORT, 'The "
              "disk said no'); END; CREATE TRIGGER refuse_delete BEFORE DELETE ON app_settings BEGIN SELECT "
              "RAISE(ABORT, 'The disk said no'); END;");
}

}  // namespace lanternmoss::test
