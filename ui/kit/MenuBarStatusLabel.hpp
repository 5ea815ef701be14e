#pragma once

// The menu-bar label: a tinted symbol badge, a short title and, while a session runs, its
// elapsed time; one accessible element with the label's accessibility text as its name and
// hover help. A tray shows no text, so the tray icon is the badge alone (trayIcon).

#include <QIcon>
#include <QWidget>

#include "ui/kit/Palette.hpp"
#include "ui/presenters/MenuBarLabelPresentation.hpp"

class QLabel;

namespace lanternmoss {

class SymbolBadge;

class MenuBarStatusLabel : public QWidget {
  Q_OBJECT

 public:
  explicit MenuBarStatusLabel(const MenuBarLabelPresentation& label, QWidget* parent = nullptr);

  void setPresentation(const MenuBarLabelPresentation& label);
  const MenuBarLabelPresentation& presentation() const { return label_; }

  QLabel* titleLabel() const { return title_; }
  // Hidden without a timer.
  QLabel* timerLabel() const { return timer_; }
  SymbolBadge* badge() const { return badge_; }

  // The badge circle's opacity in the scheme.
  static double badgeOpacity(Appearance appearance) { return appearance == Appearance::dark ? 0.22 : 0.14; }
  // The tray's icon: the symbol in the tint, large on its badge circle; each look painted once.
  static QIcon trayIcon(const MenuBarLabelPresentation& label, Appearance appearance);

 private:
  MenuBarLabelPresentation label_;
  SymbolBadge* badge_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* timer_ = nullptr;
};

}  // namespace lanternmoss
