#pragma once

// A pop-up picker of a form (the rule editor's type, match and classification): the chosen
// option's title and a chevron on a rounded edge drawn from the palette's control parts, which
// stands 3:1 or more from what is around it, in the accent colour and twice as wide while the
// picker has the keyboard. The arrows change the option, Space opens the list.
//
// To a screen reader it is a combo box named by its label whose text is the chosen option: the
// reader says the label, "combo box" and the option when the keyboard arrives, and the new
// option when the arrows change it (the text is replaced and, while the picker has the
// keyboard, selected, as a combo box's entry is after a choice).

#include <QComboBox>
#include <QString>

namespace lanternmoss {

class FormPicker : public QComboBox {
  Q_OBJECT

 public:
  static constexpr double kCornerRadius = 6;

  explicit FormPicker(QWidget* parent = nullptr);

  // The edge as drawn now: the accent colour while the picker has the keyboard.
  QColor edgeColor() const;
  // Whether the option list shows, however it was opened or closed.
  bool isListShown() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void announceText();

  QString announced_;
};

}  // namespace lanternmoss
