#include "ui/presenters/RuleEditorSaveFeedback.hpp"

#include "model/FormattingUnicode.hpp"
#include "platform/Uuid.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

RuleEditorSaveFeedback RuleEditorSaveFeedback::afterSave(bool stored, const std::optional<std::string>& warningBanner) {
  if (stored) return {makeUuid(), Style::success, std::string(savedMessage)};
  const bool hasText = warningBanner && !trimmingWhitespaceAndNewlines(*warningBanner).empty();
  return {makeUuid(), Style::error, hasText ? *warningBanner : std::string(fallbackErrorMessage)};
}

std::string RuleEditorSaveFeedback::symbol(Style style) {
  return style == Style::success ? "checkmark.circle.fill"_symbol : "exclamationmark.triangle.fill"_symbol;
}

NamedColor RuleEditorSaveFeedback::tint(Style style) {
  return style == Style::success ? NamedColor::green : NamedColor::red;
}

double RuleEditorSaveFeedback::seconds(Style style) { return style == Style::success ? 2.2 : 4; }

RuleSaveFeedbackTimer::RuleSaveFeedbackTimer(MainLoop& loop, std::function<void()> changed)
    : loop_(loop), changed_(std::move(changed)) {}

RuleSaveFeedbackTimer::~RuleSaveFeedbackTimer() {
  changed_ = nullptr;
  cancelDismissal();
}

void RuleSaveFeedbackTimer::show(RuleEditorSaveFeedback feedback) {
  cancelDismissal();
  const double seconds = RuleEditorSaveFeedback::seconds(feedback.style);
  feedback_ = std::move(feedback);
  dismissal_ = std::make_unique<Dismissal>();
  // Only the latest feedback's wait can clear the toast: every earlier one was cancelled.
  dismissal_->wait = loop_.after(seconds, [this, cancelled = dismissal_->cancelled] {
    if (*cancelled) return;
    dismissal_.reset();
    feedback_.reset();
    if (changed_) changed_();
  });
  if (changed_) changed_();
}

void RuleSaveFeedbackTimer::cancelDismissal() {
  if (!dismissal_) return;
  *dismissal_->cancelled = true;
  loop_.cancel(dismissal_->wait);
  dismissal_.reset();
}

}  // namespace lanternmoss
