#pragma once

// The one layout of the modal sheets (the session-start prompt, the mode explainer): a fixed
// size, a vertically scrolling stack of sections (padded 24, 20 apart, scroll bar always
// shown) above a SheetFooterBar. Escape and Return reach the footer's cancel and confirm
// buttons from anywhere inside the sheet.

#include <QWidget>

#include "ui/kit/Palette.hpp"

class QScrollArea;
class QVBoxLayout;

namespace lanternmoss {

class SheetFooterBar;

class ModalSheet : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kContentPadding = 24;
  static constexpr int kSectionSpacing = 20;
  static constexpr double kCornerRadius = 12;

  ModalSheet(QSize size, QWidget* parent = nullptr);

  // The sections, top to bottom; they keep to the top when they are shorter than the sheet.
  QVBoxLayout* contentLayout() const { return sections_; }
  QScrollArea* scrollArea() const { return scrollArea_; }
  SheetFooterBar* footer() const { return footer_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  Appearance appearance_;
  QScrollArea* scrollArea_ = nullptr;
  QVBoxLayout* sections_ = nullptr;
  SheetFooterBar* footer_ = nullptr;
};

}  // namespace lanternmoss
