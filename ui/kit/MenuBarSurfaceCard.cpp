#include "ui/kit/MenuBarSurfaceCard.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/kit/BrandIconView.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/RoundedSurface.hpp"
#include "ui/kit/Typography.hpp"

namespace lanternmoss {

QVBoxLayout* makeMenuBarColumn(QWidget& panel) {
  panel.setAttribute(Qt::WA_TranslucentBackground);
  panel.setFixedWidth(kMenuBarPanelWidth);
  auto* column = new QVBoxLayout(&panel);
  column->setContentsMargins(14, 14, 14, 14);
  column->setSpacing(14);
  return column;
}

MenuBarHeader addMenuBarHeader(QWidget& panel, QVBoxLayout& column, const QString& nameObjectName) {
  MenuBarHeader header;
  header.row = new QHBoxLayout;
  header.row->setSpacing(12);
  header.row->addWidget(new BrandIconView(28, &panel));
  header.names = new QVBoxLayout;
  header.names->setSpacing(2);
  auto* name = makeLabel("Lanternmoss", Typography::font(TextStyle::headline, FontWeight::semibold),
                         NamedColor::primary, &panel);
  name->setObjectName(nameObjectName);
  header.names->addWidget(name);
  header.row->addLayout(header.names, 1);
  column.addLayout(header.row);
  return header;
}

MenuBarSurfaceCard::MenuBarSurfaceCard(QWidget* parent) : QWidget(parent), appearance_(Palette::appearance()) {
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  content_ = new QVBoxLayout(this);
  content_->setContentsMargins(14, 14, 14, 14);
  content_->setSpacing(0);
}

void MenuBarSurfaceCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const bool dark = appearance_ == Appearance::dark;
  paintRoundedSurface(painter, QRectF(rect()), 20,
                      dark ? Palette::color(NamedColor::controlBackground, appearance_, 0.74)
                           : Palette::color(NamedColor::white, appearance_, 0.88),
                      dark ? QColor(255, 255, 255, 18) : QColor(0, 0, 0, 15));
}

}  // namespace lanternmoss
