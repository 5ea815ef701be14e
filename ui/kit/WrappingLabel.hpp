#pragma once

// A plain-text label that wraps at word boundaries as QLabel does, and breaks a word too long
// for a line inside it, where QLabel would make itself as wide as that word: a pasted word of
// thousands of letters would otherwise widen the label, its layout and the window to hundreds
// of thousands of pixels. Its lines are laid out in time proportional to the text's length.
//
// A text without such a run is measured and painted by QLabel itself, so ordinary texts look
// exactly as in any label.

#include <QHash>
#include <QLabel>
#include <QString>

namespace lanternmoss {

// The longest run of characters without white space that is kept whole as a word; a longer run
// (no word of any language) gets a zero-width break chance between every two of its characters
// (whole grapheme clusters), so its lines are filled to their ends.
inline constexpr int kLongestUnbrokenRun = 40;

// The text with those break chances; the same text when it has no longer run.
QString withBreakChances(const QString& text);

class WrappingLabel : public QLabel {
 public:
  explicit WrappingLabel(QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The text as it is laid out, and whether it differs from text().
  const QString& laidOut() const;
  bool hasLongRuns() const { return laidOut().size() != text().size(); }
  // QLabel's measure of a wrapping plain text, on the laid-out text: the box of its lines at
  // `width` (with QLabel's own choice of a width when negative), with the margins.
  QSize sizeForWidth(int width) const;

  mutable QString source_;
  mutable QString laidOut_;
  // Heights for the widths asked, and what they were measured for.
  mutable QString heightsFor_;
  mutable QHash<int, int> heights_;
};

}  // namespace lanternmoss
