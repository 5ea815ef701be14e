#include "coordinator/LiveInputRules.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/EngineConstants.hpp"

namespace lanternmoss {

std::optional<std::string_view> browserNameInFront(std::string_view frontmostBundleID) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> browsers{{
      {"com.apple.Safari", "Safari"},
      {"com.google.Chrome", "Chrome"},
      {"com.openai.atlas", "Chrome"},
  }};
  for (const auto& [bundleID, name] : browsers)
    if (bundleID == frontmostBundleID) return name;
  return std::nullopt;
}

Date latestDate(Date a, Date b, Date c, std::initializer_list<Date> later) {
  Date result = std::max(a, b);
  if (c >= result) result = c;
  for (const Date date : later)
    if (date >= result) result = date;
  return result;
}

std::optional<std::string> warningLabelForDecision(const StateEngineDecision& decision) {
  const std::string& cause = decision.reason;
  if (cause == reason::personMissing || cause == reason::autoPausePersonMissing) return "Person Missing";
  if (cause == reason::idleAfk) return "Away";
  if (cause == reason::phoneVisible || cause == reason::autoPausePhoneVisible) return "Phone Visible";
  if (cause == reason::distractingDomain || cause == reason::autoPauseDistractingDomain) return "Distracting Domain";
  if (cause == reason::distractingApp || cause == reason::autoPauseDistractingApp) return "Distracting App";
  if (cause == reason::strictRequiresProductiveMatch) return "Needs Productive Rule";
  return std::nullopt;
}

}  // namespace lanternmoss
