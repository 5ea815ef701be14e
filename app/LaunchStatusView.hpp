#pragma once

// The main window's content while start-up runs or after it failed: the wordmark, a progress
// indicator or a warning, the message, and in the failed state the button that opens the
// support folder.

#include <QWidget>
#include <functional>

#include "ui/presenters/LaunchPresentation.hpp"

class QLabel;
class QPushButton;

namespace lanternmoss {

class ActivityIndicator;

class LaunchStatusView : public QWidget {
  Q_OBJECT

 public:
  LaunchStatusView(std::function<void()> onOpenSupportFolder, QWidget* parent = nullptr);

  void setPresentation(const LaunchStatusPresentation& presentation);
  const LaunchStatusPresentation& presentation() const { return presentation_; }

 Q_SIGNALS:
  // The view became visible: the start task belongs to it.
  void shown();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  LaunchStatusPresentation presentation_;
  QWidget* warning_ = nullptr;
  ActivityIndicator* progress_ = nullptr;
  QLabel* errorTitle_ = nullptr;
  QLabel* message_ = nullptr;
  QPushButton* openFolder_ = nullptr;
};

}  // namespace lanternmoss
