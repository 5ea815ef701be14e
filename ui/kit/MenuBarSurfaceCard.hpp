#pragma once

// The menu-bar panels' card: the caller's content padded 14 on a rounded (radius 20) fill
// with a hairline.

#include <QWidget>

#include "ui/kit/Palette.hpp"

class QHBoxLayout;
class QVBoxLayout;

namespace lanternmoss {

inline constexpr int kMenuBarPanelWidth = 372;

// The column both menu-bar panels are laid out in: a fixed width of 372, padded 14, with 14
// between its children.
QVBoxLayout* makeMenuBarColumn(QWidget& panel);

// The panels' header row, added to `column`: the brand icon at 28 and, spacing 12 beside it,
// "Lanternmoss" in the headline style over the caller's subtitle (`names`, spacing 2).
struct MenuBarHeader {
  QHBoxLayout* row = nullptr;
  QVBoxLayout* names = nullptr;
};
MenuBarHeader addMenuBarHeader(QWidget& panel, QVBoxLayout& column, const QString& nameObjectName);

class MenuBarSurfaceCard : public QWidget {
  Q_OBJECT

 public:
  explicit MenuBarSurfaceCard(QWidget* parent = nullptr);

  QVBoxLayout* contentLayout() const { return content_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Appearance appearance_;
  QVBoxLayout* content_ = nullptr;
};

}  // namespace lanternmoss
