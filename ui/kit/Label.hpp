#pragma once

// A plain-text label in one of the interface's fonts and named colours.

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

#include "ui/kit/QuickFrames.hpp"
#include "ui/kit/TickingText.hpp"
#include "ui/presenters/NamedColor.hpp"

namespace lanternmoss {

// Plain text (never rich text, so data shows as it is), in `font` and the colour; wraps when
// `wraps` (a WrappingLabel, which also breaks a word longer than its line).
QLabel* makeLabel(const QString& text, const QFont& font, NamedColor color, QWidget* parent, bool wraps = false);
void setLabelColor(QLabel& label, const QColor& color);

// A label of one line of plain text (makeLabel's), painted in frames too.
class OneLineLabel : public QLabel, public PaintsInFrames {
 public:
  using QLabel::QLabel;

  bool paintInFrame(QPainter& painter) override;
  // Shows a new text, drawn at once into the window's buffer over a copy of what lay beneath the
  // label at Qt's last paint of it (QuickFrames), where it can be: Qt would paint again everything
  // beneath the label too (its card, the toolbar, the window's backdrop), which for a clock's
  // next second costs many times the text itself. Elsewhere Qt repaints it as for setText.
  void showTick(const QString& text);
  const QuickFrames& tickFrames() const { return tickFrames_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  PlainLineText plain_;
  // Kept only once the label ticks.
  bool ticks_ = false;
  QuickFrames tickFrames_{*this, [this](QPainter& painter, const QRect&) { return paintInFrame(painter); }};
};

}  // namespace lanternmoss
