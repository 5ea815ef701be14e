#pragma once

// The "Attention Checks" card: the two switches (the second only with checks on), the hint
// while checks are off, the status and baseline rows, the baseline buttons and the
// explanations.

#include <string>
#include <string_view>

namespace lanternmoss {

class SessionView;

struct AttentionChecksPresentation {
  static constexpr std::string_view enableLabel = "Enable attention checks";
  static constexpr std::string_view requireLabel = "Require attention during new sessions";
  static constexpr std::string_view hint =
      "Enable attention checks to require on-screen attention during new sessions.";
  static constexpr std::string_view statusLabel = "Status";
  static constexpr std::string_view baselineLabel = "Baseline";
  static constexpr std::string_view setBaselineTitle = "Set Baseline";
  static constexpr std::string_view clearBaselineTitle = "Clear Baseline";
  static constexpr std::string_view technicalTitle = "Technical Details";

  bool checksOn = false;
  bool requiresAttention = false;
  bool requireEnabled = false;
  bool showsHint = false;
  std::string status{};
  std::string baseline{};
  bool setBaselineEnabled = false;
  bool clearBaselineEnabled = false;
  std::string detail{};
  std::string signalDetail{};

  bool operator==(const AttentionChecksPresentation&) const = default;

  static AttentionChecksPresentation make(const SessionView& coordinator);
};

}  // namespace lanternmoss
