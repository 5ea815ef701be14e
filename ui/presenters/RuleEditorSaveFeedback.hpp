#pragma once

// The outcome of "Save Rule" as the toast over the rule editor shows it, and the toast's life
// on the main loop: a feedback is shown at once and cleared after its style's time (2.2
// seconds for a success, 4 for an error). A newer feedback cancels the older one's dismissal
// and gets its full time; hiding the screen cancels the dismissal and keeps the feedback.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/MainLoop.hpp"
#include "ui/presenters/NamedColor.hpp"

namespace lanternmoss {

struct RuleEditorSaveFeedback {
  enum class Style { success, error };

  static constexpr std::string_view savedMessage = "Rule saved.";
  static constexpr std::string_view fallbackErrorMessage = "Could not save rule.";

  // New for every feedback, so two toasts with the same text are told apart.
  std::string id{};
  Style style = Style::success;
  std::string message{};

  bool operator==(const RuleEditorSaveFeedback&) const = default;

  // "Rule saved." for a stored rule, else the coordinator's banner (or the fallback when it is
  // blank), with a new random id.
  static RuleEditorSaveFeedback afterSave(bool stored, const std::optional<std::string>& warningBanner);
  static std::string symbol(Style style);
  static NamedColor tint(Style style);
  static double seconds(Style style);
};

class RuleSaveFeedbackTimer {
 public:
  // `changed` runs after every change of the feedback shown.
  RuleSaveFeedbackTimer(MainLoop& loop, std::function<void()> changed = {});
  ~RuleSaveFeedbackTimer();
  RuleSaveFeedbackTimer(const RuleSaveFeedbackTimer&) = delete;
  RuleSaveFeedbackTimer& operator=(const RuleSaveFeedbackTimer&) = delete;

  void show(RuleEditorSaveFeedback feedback);
  // The screen is hidden: the pending dismissal ends; the feedback stays set.
  void cancelDismissal();

  const std::optional<RuleEditorSaveFeedback>& feedback() const { return feedback_; }
  bool hasDismissal() const { return dismissal_ != nullptr; }

 private:
  struct Dismissal {
    std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);
    TimerHandle wait;
  };

  MainLoop& loop_;
  std::function<void()> changed_;
  std::optional<RuleEditorSaveFeedback> feedback_;
  std::unique_ptr<Dismissal> dismissal_;
};

}  // namespace lanternmoss
