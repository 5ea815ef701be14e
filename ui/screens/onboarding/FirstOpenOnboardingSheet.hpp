#pragma once

// The privacy introduction shown once over the main window on the first open: what is and is
// not tracked, how focus states work, what stays on this computer, and one "Got it" button
// that Return presses too. It never closes itself and answers no Escape: its presenter hides
// it once completing the onboarding has lowered the coordinator's flag.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

class QScrollArea;

namespace lanternmoss {

class BorderedButton;
class SessionRequests;
class SessionView;
class WarningBannerStrip;

class FirstOpenOnboardingSheet : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 780;
  static constexpr int kPadding = 24;
  static constexpr int kSpacing = 20;
  static constexpr int kBodyMaximumHeight = 460;

  // `onContinue` runs once per press of "Got it" or of Return.
  explicit FirstOpenOnboardingSheet(std::function<void()> onContinue, QWidget* parent = nullptr);

  // The sheet over the session: continuing completes the onboarding, and a failure to do so
  // is shown in the sheet, which stays.
  static FirstOpenOnboardingSheet* make(const SessionView& view, SessionRequests& requests, QWidget* parent = nullptr);

  // A failed completion, shown above the footer; none hides it.
  void setFailure(const std::optional<std::string>& message);

  BorderedButton* continueButton() const { return continue_; }
  QScrollArea* body() const { return body_; }
  WarningBannerStrip* failureStrip() const { return failure_; }

  QSize sizeHint() const override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void()> onContinue_;
  QScrollArea* body_ = nullptr;
  WarningBannerStrip* failure_ = nullptr;
  BorderedButton* continue_ = nullptr;
};

}  // namespace lanternmoss
