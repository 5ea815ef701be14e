#pragma once

// A launched coordinator with shorthand for the watcher inputs and the rows they leave.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/coordinator/CoordinatorHarness.hpp"

namespace lanternmoss::test {

// A harness with shorthand for the inputs and the rows they leave.
struct Intake {
  // `prepare` sets the harness up before the launch.
  explicit Intake(const std::function<void(CoordinatorHarness&)>& prepare = {})
      : coordinator(launched(harness, prepare)) {}

  static SessionCoordinator& launched(CoordinatorHarness& harness,
                                      const std::function<void(CoordinatorHarness&)>& prepare) {
    if (prepare) prepare(harness);
    return harness.launch();
  }

  CoordinatorHarness harness;
  SessionCoordinator& coordinator;

  std::int64_t rows(std::string_view bucket) const {
    return harness.rows("SELECT COUNT(*) AS n FROM bucket_events WHERE bucket_id = '" + std::string(bucket) + "';")
        .at(0)
        .at("n")
        .get<std::int64_t>();
  }
  // The stored times of the bucket's rows, oldest row first.
  std::vector<Date> times(std::string_view bucket) const {
    std::vector<Date> out;
    for (const Json& row :
         harness.rows("SELECT ts FROM bucket_events WHERE bucket_id = '" + std::string(bucket) + "' ORDER BY id;"))
      out.push_back(row.at("ts").get<double>());
    return out;
  }
  void front(const std::string& bundleID, const std::string& name = "App", std::int32_t pid = 1,
             std::optional<std::string> title = std::nullopt, std::optional<Date> observedAt = std::nullopt) {
    coordinator.applyFrontmostAppSnapshot(
        {bundleID, name, pid, std::move(title), observedAt.value_or(harness.clock().now())});
  }
  void page(const std::string& browser, const std::string& domain, std::int64_t sequence = 1,
            std::optional<std::string> title = std::nullopt, std::optional<std::string> href = std::nullopt,
            const std::string& scheme = "https") {
    coordinator.applyBrowserDomainEvent({browser, domain, scheme, std::move(href), std::move(title), 0, sequence});
  }
  std::size_t logLines(const std::string& text) const {
    const std::vector<std::string> lines = harness.log().lines();
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
  }
  void pauseAs(const std::string& reason) {
    coordinator.store().pauseSession(coordinator.live.currentSession.get()->id, reason, harness.clock().now());
    coordinator.reloadFromStore();
  }
};

inline constexpr std::string_view kApps = "raw.frontmost_app";
inline constexpr std::string_view kPages = "raw.browser_domain";
inline constexpr std::string_view kIdle = "raw.idle";
inline constexpr std::string_view kCamera = "raw.camera";

}  // namespace lanternmoss::test
