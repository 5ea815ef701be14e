// The wrapping label of the kit: a word too long for its line breaks inside the word, so no
// text makes the label, its layout or its window wider than the room it is given; ordinary
// texts are measured as any wrapping QLabel measures them.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>
#include <string>
#include <vector>

#include "ui/kit/Label.hpp"
#include "ui/kit/Typography.hpp"
#include "ui/kit/WrappingLabel.hpp"

namespace lanternmoss {
namespace {

const QString kBreak(QChar(0x200B));

// The character repeated `count` times with a break chance between every two.
QString broken(const QString& character, int count) {
  QStringList characters;
  for (int i = 0; i < count; ++i) characters << character;
  return characters.join(kBreak);
}

TEST(WrappingLabel, BreakChancesGoOnlyIntoRunsLongerThanAnyWord) {
  const int longest = kLongestUnbrokenRun;
  const QString accented = QString::fromUtf8("e\u0301");
  struct Case {
    const char* name;
    QString text;
    QString expected;
  };
  const std::vector<Case> cases = {
      {"nothing", QString(), QString()},
      {"ordinary words", "Deep work on chapter three", "Deep work on chapter three"},
      {"a run as long as the longest word", QString(longest, 'a'), QString(longest, 'a')},
      {"white space ends a run", QString(longest, 'a') + " " + QString(longest, 'a'),
       QString(longest, 'a') + " " + QString(longest, 'a')},
      {"a longer run may break anywhere", QString(longest + 1, 'a'), broken("a", longest + 1)},
      {"the words around it keep", "go " + QString(longest + 1, 'b') + " now",
       "go " + broken("b", longest + 1) + " now"},
      // A letter and its accent are one character: the break never comes between them.
      {"whole characters", QString(accented).repeated(longest + 1), broken(accented, longest + 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(withBreakChances(c.text), c.expected);
  }
}

// The word of a pasted text of 32,767 letters, shown as a session's goal is: the label asks for
// the width of one letter at least and fills its lines with the word in the width it gets, where
// a QLabel would ask for the whole word's width, tens of thousands of pixels, and so would its
// window.
TEST(WrappingLabel, AWordLongerThanItsLineWrapsInsteadOfWideningTheWindow) {
  const QString word(32767, 'w');
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  QLabel* label = makeLabel(word, Typography::system(28, FontWeight::semibold), NamedColor::primary, &window, true);
  column->addWidget(label);
  window.show();

  const QFontMetrics metrics(label->font());
  const int letter = metrics.horizontalAdvance('w');
  EXPECT_EQ(label->text(), word);
  // A letter's width, with the ink that reaches past its advance: less than two letters.
  EXPECT_LT(label->minimumSizeHint().width(), 2 * letter);
  EXPECT_LE(window.minimumSizeHint().width(), 200);
  EXPECT_LE(label->sizeHint().width(), metrics.averageCharWidth() * 80);
  const int lines = label->heightForWidth(300) / metrics.lineSpacing();
  EXPECT_GE(lines, metrics.horizontalAdvance(word) / 300);
}

// Ordinary texts keep QLabel's own measure, so the label changes nothing they look like.
TEST(WrappingLabel, OrdinaryTextsAreMeasuredAsAnyWrappingLabel) {
  for (const QString& text :
       {QString("Deep work on chapter three"), QString("A goal of several words that needs two or three lines"),
        QString(kLongestUnbrokenRun, 'x')}) {
    SCOPED_TRACE(text.toStdString());
    WrappingLabel ours;
    QLabel theirs;
    theirs.setWordWrap(true);
    for (QLabel* label : {static_cast<QLabel*>(&ours), &theirs}) label->setText(text);
    EXPECT_EQ(ours.sizeHint(), theirs.sizeHint());
    EXPECT_EQ(ours.minimumSizeHint(), theirs.minimumSizeHint());
    for (const int width : {40, 120, 400}) EXPECT_EQ(ours.heightForWidth(width), theirs.heightForWidth(width));
  }
}

}  // namespace
}  // namespace lanternmoss
