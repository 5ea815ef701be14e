#pragma once

// The faint panel behind a group of controls (the rule editor's form, the rule search field):
// a continuous rounded rectangle filled with the primary colour at 4 % and outlined with it at
// 8 %, one point wide. A panel that is a text field's shape (the search row around its field and
// symbol) is outlined as a field is instead: 3:1 or more from what is around it, in the accent
// colour and twice as wide while the field has the keyboard.

#include <QPointer>
#include <QWidget>

namespace lanternmoss {

class OutlinedPanel : public QWidget {
  Q_OBJECT

 public:
  explicit OutlinedPanel(double cornerRadius, QWidget* parent = nullptr);

  // Outlines the panel as the shape of `field`, which lies inside it.
  void setField(QWidget* field);
  // The outline as drawn now.
  QColor edgeColor() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  double cornerRadius_;
  QPointer<QWidget> field_;
};

}  // namespace lanternmoss
