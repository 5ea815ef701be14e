#pragma once

// A push button in the bordered or the bordered-prominent look: a title with an optional
// leading symbol on a rounded rectangle. Bordered, its fill is the tint (or gray) at a low
// opacity and its label the tint (red when destructive, else the primary colour); prominent,
// it is filled with the tint (red when destructive) and labelled in white. Disabled it fades.

#include <QAbstractButton>
#include <optional>
#include <string>

#include "ui/kit/Palette.hpp"
#include "ui/kit/Typography.hpp"

namespace lanternmoss {

class BorderedButton : public QAbstractButton {
  Q_OBJECT

 public:
  enum class ControlSize { small, large };

  struct Look {
    bool prominent = false;
    bool destructive = false;
    std::optional<NamedColor> tint;
    ControlSize controlSize = ControlSize::large;
    double cornerRadius = 16;
    std::optional<std::string> symbolName;
    QFont font = Typography::font(TextStyle::body, FontWeight::medium);
    // Above and below the label; none takes the control size's own.
    std::optional<int> verticalPadding;

    bool operator==(const Look&) const = default;
  };

  BorderedButton(const QString& title, Look look, QWidget* parent = nullptr);

  void setLook(Look look);
  const Look& look() const { return look_; }
  // The label's and the fill's colours as drawn (before fading when disabled).
  QColor labelColor() const;
  QColor fillColor() const;
  QColor borderColor() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Appearance appearance_;
  Look look_;
};

}  // namespace lanternmoss
