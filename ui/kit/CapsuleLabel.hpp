#pragma once

// A short text, with an optional leading symbol, on a filled capsule with an optional
// hairline: the base of the rule chip, the badges and the menu-bar tag.

#include <QColor>
#include <QFont>
#include <QWidget>
#include <optional>
#include <string>

class QPainter;

namespace lanternmoss {

class CapsuleLabel : public QWidget {
  Q_OBJECT

 public:
  struct Look {
    QString text;
    QFont font;
    QColor foreground;
    QColor fill;
    std::optional<QColor> stroke;
    int horizontalPadding = 8;
    int verticalPadding = 4;
    // Drawn before the text, `spacing` apart.
    std::optional<std::string> symbolName;
    int spacing = 6;
  };

  explicit CapsuleLabel(Look look, QWidget* parent = nullptr);

  void setLook(Look look);
  const Look& look() const { return look_; }
  QString text() const { return look_.text; }

  // The size and the drawing of a look, for views that paint capsules without a widget each
  // (the rows of a long list).
  static QSize sizeFor(const Look& look);
  static void paint(QPainter& painter, const QRectF& bounds, const Look& look);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Look look_;
};

}  // namespace lanternmoss
