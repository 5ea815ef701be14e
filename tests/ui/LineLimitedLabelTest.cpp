// The kit's line-limited label, painted offscreen: whole lines only, at most the limit, the
// last one ending in "…" exactly when the text goes on, and a height of exactly those lines.

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <string>

#include "tests/ui/PaintedText.hpp"
#include "ui/kit/LineLimitedLabel.hpp"
#include "ui/kit/Typography.hpp"

namespace lanternmoss::test {
namespace {

const QString kEllipsis = QStringLiteral("\u2026");

QString words(int count) {
  QStringList list;
  for (int i = 0; i < count; ++i) list.push_back(i % 3 == 0 ? "focus" : i % 3 == 1 ? "session" : "timeline");
  return list.join(' ');
}

// The text without its white space: what the painted lines must start with.
QString ink(const QString& text) {
  QString result;
  for (const QChar c : text)
    if (!c.isSpace()) result += c;
  return result;
}

struct LimitCase {
  const char* name;
  QString text;
  int width;
  int limit;
  int expectedLines;
  bool expectedCut;
};

TEST(LineLimitedLabel, PaintsWholeLinesOnlyAndEndsTheLastInAnEllipsisExactlyWhenTheTextGoesOn) {
  const QString longWord(32767, QLatin1Char('w'));
  const std::vector<LimitCase> cases{
      {"a short text on one line", "Focus", 300, 2, 1, false},
      {"a paragraph cut after three lines", words(80), 220, 3, 3, true},
      {"the same paragraph cut after two", words(80), 220, 2, 2, true},
      {"the same paragraph on one line", words(80), 220, 1, 1, true},
      {"a shorter paragraph at its full width", words(30), 3000, 4, 1, false},
      {"a paragraph that fits in its limit", words(6), 300, 4, 1, false},
      {"one unbroken word of the longest length entered", longWord, 240, 2, 2, true},
      {"a long word after a short one", "Goal: " + QString(500, QLatin1Char('x')), 200, 3, 3, true},
      {"lines broken by the text itself, all shown", "First line\nSecond line", 300, 2, 2, false},
      {"lines broken by the text itself, one too many", "First line\nSecond line\nThird line", 300, 2, 2, true},
      {"a line break with nothing after it", "Only line\n", 300, 1, 1, false},
      {"line breaks with nothing after them", "One line\n\n", 300, 1, 1, false},
      {"blanks and line breaks after the last line shown", "First line\nSecond line \n \n  ", 300, 2, 2, false},
      {"a narrow label", words(12), 60, 4, 4, true},
  };
  for (const LimitCase& row : cases) {
    SCOPED_TRACE(row.name);
    LineLimitedLabel label(row.limit);
    label.setFont(Typography::font(TextStyle::subheadline));
    label.setText(row.text);
    const int height = label.heightForWidth(row.width);
    label.resize(row.width, height);

    const std::vector<PaintedLine> lines = paintedLines(label);
    ASSERT_EQ(static_cast<int>(lines.size()), row.expectedLines);
    for (const PaintedLine& line : lines) {
      // Every line whole, inside the label: no half line at the top or the bottom.
      EXPECT_GE(line.top, -0.5) << line.text.toStdString();
      EXPECT_LE(line.bottom, height + 0.5) << line.text.toStdString();
      EXPECT_GE(line.left, -0.5);
      EXPECT_LE(line.right, row.width + 1.0) << line.text.left(80).toStdString();
    }
    // Exactly as tall as the lines shown.
    EXPECT_LT(height - lines.back().bottom, 1.5);
    EXPECT_EQ(lines.back().text.endsWith(kEllipsis), row.expectedCut) << lines.back().text.left(80).toStdString();
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_FALSE(lines[i].text.endsWith(kEllipsis));

    // What shows is the text's beginning, and all of it when nothing is cut.
    QString shown;
    for (const PaintedLine& line : lines) shown += line.text;
    if (row.expectedCut) shown.chop(kEllipsis.size());
    EXPECT_TRUE(ink(row.text).startsWith(ink(shown))) << shown.left(80).toStdString();
    if (!row.expectedCut) {
      EXPECT_EQ(ink(shown), ink(row.text));
    }
    // The lines are those the label reports for its width.
    QStringList reported;
    for (const PaintedLine& line : lines) reported.push_back(line.text);
    EXPECT_EQ(label.linesAt(row.width), reported);
  }
}

TEST(LineLimitedLabel, GivenLessHeightThanItAsksItShowsTheWholeLinesThatFitTheLastCut) {
  LineLimitedLabel label(4);
  label.setFont(Typography::font(TextStyle::subheadline));
  label.setText(words(80));
  LineLimitedLabel single(1);
  single.setFont(label.font());
  const int oneLine = single.heightForWidth(200);
  ASSERT_GT(label.heightForWidth(200), 3 * oneLine);
  // A layout squeezed it to two and a half lines.
  label.resize(200, oneLine * 5 / 2);
  const std::vector<PaintedLine> lines = paintedLines(label);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_LE(lines.back().bottom, label.height() + 0.5);
  EXPECT_TRUE(lines.back().text.endsWith(kEllipsis));
}

TEST(LineLimitedLabel, StandsAtTheTopOfItsSpaceAndHonoursItsHorizontalAlignment) {
  LineLimitedLabel label(2);
  label.setFont(Typography::font(TextStyle::subheadline));
  label.setText("Writing");
  label.resize(300, 200);
  std::vector<PaintedLine> lines = paintedLines(label);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_LT(lines.front().top, 1.0);
  EXPECT_LT(lines.front().left, 1.0);

  label.setAlignment(Qt::AlignRight | Qt::AlignTop);
  lines = paintedLines(label);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines.front().right, 300, 1.5);
}

TEST(LineLimitedLabel, ANewTextFontOrLimitIsLaidOutAfresh) {
  LineLimitedLabel label(3);
  label.setFont(Typography::font(TextStyle::subheadline));
  label.setText(words(80));
  const int threeLines = label.heightForWidth(220);
  label.setText("Short");
  const int oneLine = label.heightForWidth(220);
  EXPECT_LT(oneLine * 2, threeLines);
  label.setFont(Typography::system(28, FontWeight::semibold));
  EXPECT_GT(label.heightForWidth(220), oneLine);
  label.setText(words(80));
  const int large = label.heightForWidth(220);
  label.setMaximumLines(1);
  EXPECT_LT(label.heightForWidth(220) * 2, large);
  EXPECT_EQ(label.linesAt(220).size(), 1);
}

}  // namespace
}  // namespace lanternmoss::test
