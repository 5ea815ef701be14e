#pragma once

// A label that wraps its text onto at most a given number of lines and ends the last one with
// "…" when the text goes on: never half a line. It stands at the top of its space, is exactly
// as tall as the lines it shows, and, given less height than that, shows fewer whole lines,
// the last again cut with "…". text() stays the whole text (what a screen reader reads).
//
// Its layout costs time in proportion to the text's length, one long unbroken word included:
// it lays out only the lines it shows (a word too long for a line is broken anywhere), once
// per width, and keeps the last few widths.

#include <QLabel>
#include <QString>
#include <vector>

#include "ui/presenters/NamedColor.hpp"

namespace lanternmoss {

// The lines of a text at a width, at most `maximumLines` of them (at least one), the last
// ending in "…" when the text does not end there.
struct LimitedLines {
  struct Line {
    QString text;
    // Top of the line from the top of the text; its baseline and bottom below that top.
    double top = 0;
    double ascent = 0;
    double height = 0;
    double width = 0;
  };
  std::vector<Line> lines;
  // From the first line's top to the last line's bottom, in whole pixels.
  int height = 0;
  bool cut = false;

  static LimitedLines layOut(const QString& text, const QFont& font, double width, int maximumLines);
};

class LineLimitedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit LineLimitedLabel(int maximumLines, QWidget* parent = nullptr);

  int maximumLines() const { return maximumLines_; }
  void setMaximumLines(int lines);

  // The lines painted when the label is `width` wide and as tall as it asks to be.
  QStringList linesAt(int width) const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Cached {
    int width = 0;
    int lines = 0;
    LimitedLines layout;
  };

  // The layout of the text area `width` wide with at most `lines` lines.
  LimitedLines layoutAt(int width, int lines) const;
  // The text's width on one line (up to its first line break); kept with the layouts.
  double naturalWidth() const;
  void forgetIfTextChanged() const;
  int horizontalMargins() const;
  int verticalMargins() const;

  int maximumLines_;
  mutable QString laidOutText_;
  mutable std::vector<Cached> cache_;
  mutable double naturalWidth_ = -1;
};

// A line-limited label in one of the interface's fonts and named colours (see makeLabel).
LineLimitedLabel* makeLineLimitedLabel(const QString& text, const QFont& font, NamedColor color, int maximumLines,
                                       QWidget* parent);

}  // namespace lanternmoss
