#include "app/SidebarRow.hpp"

#include <QPainter>
#include <QPainterPath>

#include "ui/kit/Palette.hpp"
#include "ui/kit/Symbols.hpp"
#include "ui/kit/Typography.hpp"

namespace lanternmoss {

SidebarRow::SidebarRow(const DestinationRow& row, QWidget* parent) : QAbstractButton(parent), row_(row) {
  setObjectName(QStringLiteral("sidebar.") + QString::fromStdString(std::string(rawValue(row.destination))));
  setCheckable(true);
  setText(QString::fromStdString(row.title));
  setAccessibleName(text());
  setFont(Typography::font(TextStyle::body));
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  // Resolved now, so a wrong name fails where the row is made.
  Symbols::resourcePath(row.symbolName);
}

QSize SidebarRow::sizeHint() const { return {180, 28}; }

void SidebarRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance appearance = Palette::appearance();
  if (isChecked()) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(shape, Palette::color(NamedColor::accent, appearance, 0.18));
  } else if (underMouse()) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(shape, Palette::color(NamedColor::gray, appearance, 0.12));
  }
  const QColor symbolColor = Palette::color(NamedColor::accent, appearance);
  Symbols::paint(painter, QRectF(10, (height() - 16) / 2.0, 16, 16), row_.symbolName, symbolColor);
  painter.setPen(Palette::color(NamedColor::primary, appearance));
  painter.setFont(font());
  painter.drawText(QRectF(36, 0, width() - 40, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace lanternmoss
