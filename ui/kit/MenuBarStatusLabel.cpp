#include "ui/kit/MenuBarStatusLabel.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <map>
#include <string>
#include <tuple>

#include "ui/kit/Accessibility.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/SymbolBadge.hpp"
#include "ui/kit/Typography.hpp"

namespace lanternmoss {

MenuBarStatusLabel::MenuBarStatusLabel(const MenuBarLabelPresentation& label, QWidget* parent) : QWidget(parent) {
  const Appearance appearance = Palette::appearance();
  const QColor tint = Palette::color(label.tint, appearance);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  badge_ = new SymbolBadge(label.symbolName, tint, withOpacity(tint, badgeOpacity(appearance)), 16, 10, this);
  title_ =
      makeLabel(QString(), Typography::font(TextStyle::subheadline, FontWeight::semibold), NamedColor::primary, this);
  title_->setObjectName("menuBarTitle");
  timer_ = makeLabel(QString(), Typography::monospacedDigits(TextStyle::caption, FontWeight::medium),
                     NamedColor::secondary, this);
  timer_->setObjectName("menuBarTimer");
  row->addWidget(badge_);
  row->addWidget(title_);
  row->addWidget(timer_);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  setPresentation(label);
}

void MenuBarStatusLabel::setPresentation(const MenuBarLabelPresentation& label) {
  label_ = label;
  const Appearance appearance = Palette::appearance();
  const QColor tint = Palette::color(label.tint, appearance);
  badge_->setSymbol(label.symbolName, tint, withOpacity(tint, badgeOpacity(appearance)));
  title_->setText(QString::fromStdString(label.title));
  timer_->setVisible(label.timer.has_value());
  timer_->setText(label.timer ? QString::fromStdString(*label.timer) : QString());
  setToolTip(QString::fromStdString(label.accessibilityLabel));
  accessibility::setName(*this, QString::fromStdString(label.accessibilityLabel));
  adjustSize();
}

QIcon MenuBarStatusLabel::trayIcon(const MenuBarLabelPresentation& label, Appearance appearance) {
  const QColor tint = Palette::color(label.tint, appearance);
  // A session whose state flaps between two looks (a window switched to and fro) would paint the
  // same six badges again at every change; each look is painted once.
  static std::map<std::tuple<std::string, QRgb, Appearance>, QIcon> painted;
  const auto key = std::tuple(label.symbolName, tint.rgba(), appearance);
  if (const auto found = painted.find(key); found != painted.end()) return found->second;
  if (painted.size() >= 64) painted.clear();
  QIcon icon;
  for (int side : {16, 22, 24, 32, 48, 64}) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    SymbolBadge::paint(painter, QRectF(0, 0, side, side), label.symbolName, tint,
                       withOpacity(tint, badgeOpacity(appearance)), side * 0.68);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return painted[key] = icon;
}

}  // namespace lanternmoss
