#pragma once

// The live hero's controls column: above the session buttons either the settings variant (the
// settings line and the source line, each always one line tall, so the column keeps its
// height when one is absent) or the state variant (the state pill and the source line). The
// buttons stand in a row, or stacked when the row does not fit; the column is aligned leading
// or trailing as the hero places it.

#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/presenters/HomeStatePresentation.hpp"
#include "ui/presenters/LiveSessionDetails.hpp"

class QLabel;
class QVBoxLayout;

namespace lanternmoss {

class FitBox;
class SessionControlButton;
class SessionRequests;
class StatePill;

class SessionControlsColumn : public QWidget {
  Q_OBJECT

 public:
  enum class Variant { settings, state };

  static constexpr int kSettingsMaximumWidth = 340;
  static constexpr int kStateMaximumWidth = 320;
  static constexpr double kButtonCornerRadius = 22;

  SessionControlsColumn(Variant variant, std::shared_ptr<SessionRequests> requests, QWidget* parent = nullptr);

  // Leading (beside nothing, below the clock) or trailing (beside the clock); `bounded` takes
  // the variant's maximum width, else the column may be as wide as it is given.
  void setPlacement(Qt::Alignment alignment, bool bounded);
  void setContent(const LiveSessionDetails& details, const HomeStatePresentation& presentation);

  Variant variant() const { return variant_; }
  Qt::Alignment alignment() const { return alignment_; }
  QLabel* settingsLabel() const { return settings_; }
  QLabel* sourceLabel() const { return source_; }
  StatePill* pill() const { return pill_; }
  const std::vector<SessionControlButton*>& buttons() const { return buttons_; }
  FitBox* buttonBox() const { return buttonBox_; }

 private:
  Variant variant_;
  std::shared_ptr<SessionRequests> requests_;
  Qt::Alignment alignment_ = Qt::AlignLeft;
  QVBoxLayout* column_ = nullptr;
  QLabel* settings_ = nullptr;
  QLabel* source_ = nullptr;
  StatePill* pill_ = nullptr;
  FitBox* buttonBox_ = nullptr;
  std::vector<SessionControlButton*> buttons_;
};

}  // namespace lanternmoss
