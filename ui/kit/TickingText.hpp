#pragma once

// Texts that change every second or so (a clock, a running duration) in a label: its size held
// while the text's shape holds, and each change drawn as no more than the characters it changes.

#include <QFont>
#include <QGlyphRun>
#include <QLabel>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTextLayout>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace lanternmoss {

// Sets a one-line text that changes every second or so (a clock, a running duration). Qt lays
// the whole window out again at every new text of a label, unless the label's size is fixed;
// so the label's size is fixed at what its text needs (at least `minimum`), and only a text
// that needs another size changes it. Returns whether the size changed. A OneLineLabel or a
// NumericText draws its new text straight into the window where it can (see showTick).
bool setTickingText(QLabel& label, const QString& text, QSize minimum = QSize(0, 0));

// What a ticking text's change draws again. The length of the start two texts share; and how far
// left of its own place the ink of a character of either text from `first` on may reach in the
// font: 0, or the most negative left bearing among them (the change is drawn from its first
// character, widened by this for the old characters' ink and the new ones').
qsizetype sharedStart(const QString& from, const QString& to);
// Whether, in the font (its key given), every text of `text`'s shape (its digits made any digits)
// puts each character where `text` puts it: digits of one advance, none kerned with a neighbour.
// Such a text takes the advance of its shape, measured once.
bool digitsKeepTheirPlaces(const QString& fontKey, const QFont& font, const QString& text);
// The text with its digits all made 0.
QString tickShape(QString text);
double inkReachingLeft(const QFont& font, const QString& from, const QString& to, qsizetype first);
// Sets the label's text without QLabel's own update of its whole contents: the caller draws the
// change, or asks for it.
void setTextHoldingUpdate(QLabel& label, const QString& text);

// A label's one line of plain text painted as QLabel places, clips and colours it, laid out once
// per text and font where QLabel lays it out again at every paint: a label under an animation (a
// clock's digits rolling beside it, the pulse's glow beneath it) is painted many times a second
// with the same text. Anything else a label can show, and a disabled label (the style may etch
// its text), is QLabel's to paint.
class PlainLineText {
 public:
  PlainLineText();
  ~PlainLineText();
  PlainLineText(const PlainLineText&) = delete;
  PlainLineText& operator=(const PlainLineText&) = delete;

  // Whether the label shows nothing but one line of plain text, which `paint` paints as QLabel.
  static bool paints(const QLabel& label);
  // The label's text, with the painter at the label's origin.
  void paint(QPainter& painter, const QLabel& label);
  // Where, in the label, its text starts, and its character `index` starts, the text laid out as
  // it is now.
  double textLeft(const QLabel& label);
  std::optional<double> characterLeft(const QLabel& label, int index);

  // A ticking text's next one, drawn at once. The label takes `text` without QLabel's update of
  // its whole contents, and this says what to draw again: `area`, from the first column of pixels
  // the ink of the old or the new characters from the first that changes reaches to the end (the
  // whole label where the characters before it move, or where QLabel paints the label); and
  // `shows`, what the area then shows over what lies beneath (the characters whose ink reaches
  // into it, where they stand, the font and the pen), so that a frame drawn before is known again.
  struct Tick {
    QRect area;
    QString shows;
  };
  Tick takeTick(QLabel& label, const QString& text);

 private:
  void layOut(const QLabel& label);
  // Takes `shown`, a text of the shape of the one laid out (its next second), into the run
  // without shaping it, where its font lets it; whether it did.
  bool takeNewDigits(const QString& shown);
  QRectF area(const QLabel& label) const;
  // Where the laid-out line's top stands in the label, as QLabel aligns it.
  double textTop(const QLabel& label) const;
  // A character of the laid-out text, where it stands and the columns of pixels its ink covers
  // (none where `first` > `last`).
  struct Ink {
    QChar character;
    double x = 0;
    int first = 1;
    int last = 0;
    bool any() const { return first <= last; }
  };
  std::vector<Ink> inks(const QLabel& label, qsizetype from, int ratio, int dpi);
  // What the line shows from `column` on: the painter's font, pen and clip, and each character
  // whose ink reaches that far, with where it stands.
  QString shownFrom(const QLabel& label, const std::vector<Ink>& inks, int column) const;

  QString text_;
  QFont font_;
  QString fontKey_;
  int inkFont_ = -1;
  // The line as QLabel lays it out (fallback fonts included), shaped once per text and font.
  std::unique_ptr<QTextLayout> layout_;
  // Where the line is one run of glyphs in one font, one glyph for each character: that run, and
  // the font's glyphs of the ten digits. In a font whose digits all take one advance and are
  // never kerned, a clock's next second stands where the last one stood, each digit's glyph
  // changed: it is drawn from the run, where shaping it again would cost more than drawing it.
  QGlyphRun run_;
  bool runPerCharacter_ = false;
  std::array<quint32, 10> digitGlyphs_{};
  double advance_ = 0;
  double naturalWidth_ = 0;
  double height_ = 0;
};

}  // namespace lanternmoss
