#pragma once

// The button bar at the bottom of a modal sheet: its buttons in a row (spacing 12, padded 24
// by 16) on the window's background, a hairline along its top and a shadow that falls upward
// onto the content above. One of its buttons may be the sheet's cancel button, which answers
// Escape, and one its confirm button, which answers Return.

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include "ui/kit/Palette.hpp"

class QHBoxLayout;
class QKeyEvent;

namespace lanternmoss {

class SheetFooterBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHorizontalPadding = 24;
  static constexpr int kVerticalPadding = 16;
  static constexpr int kSpacing = 12;

  explicit SheetFooterBar(QWidget* parent = nullptr);

  // The row of buttons (and spacers), leading-aligned.
  QHBoxLayout* contentLayout() const { return row_; }
  // The usual row: a cancel button (default look) at the leading end and a confirm button
  // (prominent) at the trailing end, each with its key.
  void addCancelAndConfirm(const QString& cancelTitle, const QString& confirmTitle);
  void setCancelButton(QAbstractButton* button) { cancel_ = button; }
  void setConfirmButton(QAbstractButton* button) { confirm_ = button; }
  QAbstractButton* cancelButton() const { return cancel_; }
  QAbstractButton* confirmButton() const { return confirm_; }
  // Escape clicks the cancel button and Return (or Enter) the confirm button, when it exists
  // and is enabled; true when the key was one of them and was answered.
  bool answerKey(const QKeyEvent& event);
  // The bar closes a sheet with rounded corners: its bottom corners follow them.
  void setBottomCornerRadius(double radius);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Appearance appearance_;
  QHBoxLayout* row_ = nullptr;
  double bottomCornerRadius_ = 0;
  QPointer<QAbstractButton> cancel_;
  QPointer<QAbstractButton> confirm_;
};

}  // namespace lanternmoss
