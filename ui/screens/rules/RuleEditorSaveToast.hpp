#pragma once

// The toast over the rule editor's top-right corner that reports a save: the style's symbol
// in its tint and the message (at most two lines) on a rounded, outlined, shadowed surface.
// It slides in from the top with a fade, and out the same way.

#include <QWidget>
#include <optional>

#include "ui/kit/Palette.hpp"
#include "ui/presenters/RuleEditorSaveFeedback.hpp"

class QLabel;
class QVariantAnimation;

namespace lanternmoss {

class SymbolBadge;

class RuleEditorSaveToast : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kInset = 20;
  static constexpr double kCornerRadius = 16;
  static constexpr int kMaximumWidth = 320;

  explicit RuleEditorSaveToast(QWidget* parent);

  // Shows the feedback (none: slides out). Placed at the parent's top-right corner.
  void setFeedback(const std::optional<RuleEditorSaveFeedback>& feedback);
  const std::optional<RuleEditorSaveFeedback>& feedback() const { return feedback_; }
  QLabel& message() const { return *message_; }
  // Keeps the corner when the parent's size changes.
  void place();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void animateTo(double shown);

  Appearance appearance_;
  std::optional<RuleEditorSaveFeedback> feedback_;
  SymbolBadge* symbol_ = nullptr;
  QLabel* message_ = nullptr;
  QVariantAnimation* animation_ = nullptr;
  // 0 hidden above its place, 1 in place.
  double shown_ = 0;
};

}  // namespace lanternmoss
