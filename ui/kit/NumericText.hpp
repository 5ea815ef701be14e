#pragma once

// A one-line label whose changed characters roll when its text changes, as a counter's digits
// do, counting up: the old character rises out of its place while the new one rises into it
// from below, over about 0.3 s, and the characters that stay keep still. Characters are
// matched from the end, so "9" to "10" rolls the units and brings the tens in. The first text,
// a text changed while the label cannot be seen (AmbientMotion) and every change with motion
// reduced show at once. The roll starts when the new text is first painted, so any way of
// setting the text (setText, setTickingText) rolls; its frames come on the ambient frames'
// beat and draw only the characters that move.

#include <QLabel>
#include <QStaticText>
#include <QString>
#include <utility>
#include <vector>

#include "ui/kit/AmbientFrames.hpp"
#include "ui/kit/QuickFrames.hpp"
#include "ui/kit/TickingText.hpp"

namespace lanternmoss {

class NumericText : public QLabel {
  Q_OBJECT

 public:
  static constexpr int kRollMilliseconds = 300;

  // One character as drawn at a moment of a roll.
  struct Glyph {
    QChar character;
    // Leaving (of the old text) or staying and entering (of the new one).
    bool leaving = false;
    // Its position in its own text.
    int index = 0;
    // How far below its resting place, in lines: 0 at rest, negative above.
    double lift = 0;
    double opacity = 1;

    bool operator==(const Glyph&) const = default;
  };

  // The characters of a roll from `from` to `to` at `progress` (0 to 1, already eased), the
  // new text's from its last character back, each followed by the old one it replaces.
  static std::vector<Glyph> glyphs(const QString& from, const QString& to, double progress);

  explicit NumericText(QWidget* parent = nullptr);

  bool isRolling() const;
  // The text the last change rolled from, also once the roll is over; empty when that change
  // showed at once.
  const QString& lastRollFrom() const { return lastRollFrom_; }
  // The roll's clock, for a test that looks at one moment of it.
  AmbientAnimation& roll() const { return *roll_; }
  // Sets the text as setText does, but where the characters before the first that changes keep
  // their places (a clock's next second), only the rest is drawn again: QLabel draws its whole
  // text again for any new one, and with it everything beneath the label. A change that does
  // not roll is drawn at once into the window over a copy of what lies beneath (QuickFrames).
  void setTextDrawingChanges(const QString& text);
  // The next painted text rolls from `previous`, as if it had been shown: for a label that
  // takes over from another one showing the same value.
  void rollFrom(const QString& previous);
  // What a frame of the roll draws again: the characters that move, in the label's
  // coordinates; empty while nothing rolls.
  QRect rollArea() const { return isRolling() ? rollArea_ : QRect(); }
  const QuickFrames& rollFrames() const { return rollFrames_; }
  // The changes drawn at once, without a roll.
  const QuickFrames& tickFrames() const { return tickFrames_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // Where the characters of a roll to `current` stand.
  struct Placement {
    QFont font;
    double newLeft = 0;
    double oldLeft = 0;
    double baseline = 0;
    double line = 0;
    double x(const Glyph& glyph, const QString& from, const QString& to) const;
  };
  Placement place(const QString& current) const;
  // A text's advance in the label's font, kept for the texts a tick asks for again (the last
  // second's, the next one's).
  double advance(const QString& text) const;
  // The text now shown becomes the one painted: a roll from the one before where `rolls`.
  void takeShownText(bool rolls);
  // A frame of the roll, with the painter at the label's origin, or the text at rest; false where
  // only QLabel can paint the text.
  bool paintRoll(QPainter& painter);
  QRect movingArea() const;
  // What a change from `from` to `to` draws again: from the first character that changes (with
  // any ink reaching back over it) to the end, or all of it where the characters before it move.
  QRect changedArea(const QString& from, const QString& to) const;
  // Where each character of the roll from `from_` to `current` is drawn, laid out once per roll
  // rather than at every frame.
  struct RollLayout {
    QString from;
    QString to;
    QFont font;
    QRect contents;
    int margin = 0;
    Qt::Alignment alignment;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    double top = 0;
    double line = 0;
    std::vector<double> x;
    std::vector<QStaticText> characters;
  };
  const RollLayout& rollLayout(const QString& current);

  QString shown_;
  QString from_;
  QString lastRollFrom_;
  QRect rollArea_;
  RollLayout rollLayout_;
  PlainLineText plain_;
  AmbientAnimation* roll_ = nullptr;
  // The roll's frames, drawn over a copy of what lies beneath the moving characters.
  QuickFrames rollFrames_{*this, [this](QPainter& painter, const QRect&) { return paintRoll(painter); }};
  // A change that does not roll, drawn over a copy of what lies beneath the whole label; kept
  // only once the text has changed so.
  bool ticks_ = false;
  QuickFrames tickFrames_{*this, [this](QPainter& painter, const QRect&) { return paintRoll(painter); }};
  mutable QFont advancesFont_;
  mutable QString advancesFontKey_;
  mutable std::vector<std::pair<QString, double>> advances_;
};

}  // namespace lanternmoss
