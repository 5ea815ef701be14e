#pragma once

// The main window's toolbar status: the session controls (away from the home screen), the
// state pill and the elapsed time, on a rounded bar at least 250 by 44 and as tall as its
// controls whether it shows them or not. Each control hands its action to the owner, which
// runs it on the session.

#include <QImage>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "ui/kit/Palette.hpp"
#include "ui/presenters/ToolbarStatusPresentation.hpp"

class QHBoxLayout;
class QPainter;

namespace lanternmoss {

class SessionControlButton;
class SessionTimerText;
class StatePill;

class ToolbarStatusSummary : public QWidget {
  Q_OBJECT

 public:
  static constexpr QSize kMinimumSize{250, 44};
  static constexpr int kTimerMinimumWidth = 82;

  // What a control does when it is clicked.
  using ActionHandler = std::function<void(SessionAction)>;

  explicit ToolbarStatusSummary(ActionHandler onAction, QWidget* parent = nullptr);

  void setPresentation(const ToolbarStatusPresentation& presentation);
  // The session's elapsed time, handed over each second apart from the presentation.
  void showElapsed(const std::string& text);
  const ToolbarStatusPresentation& presentation() const { return presentation_; }

  StatePill& pill() const { return *pill_; }
  SessionTimerText& timer() const { return *timer_; }
  // The buttons shown, left to right.
  std::vector<SessionControlButton*> controls() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void paintSurface(QPainter& painter) const;
  ActionHandler onAction_;
  Appearance appearance_;
  ToolbarStatusPresentation presentation_;
  bool hasPresentation_ = false;
  QWidget* controlBar_ = nullptr;
  QHBoxLayout* controlLayout_ = nullptr;
  std::vector<SessionControlButton*> buttons_;
  StatePill* pill_ = nullptr;
  SessionTimerText* timer_ = nullptr;
  // Its surface, drawn once per size and corner.
  QImage surface_;
  double surfaceRadius_ = -1;
};

}  // namespace lanternmoss
