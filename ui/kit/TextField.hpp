#pragma once

// A one-line text field drawn from the palette's control parts: its inside on a rounded edge
// that stands 3:1 or more from what is around it, the edge in the accent colour and twice as
// wide while the field has the keyboard, and a hint (an example of what to type) drawn in the
// secondary colour while the field is empty. The hint is only drawn: a screen reader reads the
// field by its name and its text, not an example as if it were a description of it.
//
// Without its edge (`bordered` false) the field is bare text, for a row that draws the field's
// shape around it (a search row with its symbol).

#include <QLineEdit>

namespace lanternmoss {

struct TextFieldLook {
  bool bordered = true;
};

class TextField : public QLineEdit {
  Q_OBJECT

 public:
  static constexpr double kCornerRadius = 6;

  using Look = TextFieldLook;

  explicit TextField(QWidget* parent = nullptr, Look look = {});

  void setHint(const QString& hint);
  const QString& hint() const { return hint_; }
  bool isBordered() const { return look_.bordered; }
  // The edge as drawn now: the accent colour while the field has the keyboard.
  QColor edgeColor() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Look look_;
  QString hint_;
};

}  // namespace lanternmoss
