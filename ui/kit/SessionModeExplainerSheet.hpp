#pragma once

// The sheet that explains one session mode (560 by 560): the mode's tile and title, a summary
// card, four short sections, and Close or "Use <mode>". It never changes the mode itself: the
// host chose it before opening the sheet and decides what either button does.

#include <functional>

#include "ui/kit/ModalSheet.hpp"
#include "ui/presenters/SessionModeExplainerPresentation.hpp"

class QAbstractButton;

namespace lanternmoss {

class SessionModeExplainerSheet : public ModalSheet {
  Q_OBJECT

 public:
  static constexpr int kWidth = 560;
  static constexpr int kHeight = 560;

  SessionModeExplainerSheet(FocusSessionMode mode, std::function<void()> onContinue, std::function<void()> onDismiss,
                            QWidget* parent = nullptr);

  const SessionModeExplainerPresentation& presentation() const { return presentation_; }
  QAbstractButton* closeButton() const { return close_; }
  QAbstractButton* continueButton() const { return continue_; }
  QAbstractButton* closeGlyph() const { return closeGlyph_; }

 private:
  SessionModeExplainerPresentation presentation_;
  QAbstractButton* close_ = nullptr;
  QAbstractButton* continue_ = nullptr;
  QAbstractButton* closeGlyph_ = nullptr;
};

}  // namespace lanternmoss
