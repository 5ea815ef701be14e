#include "app/SidebarRow.hpp"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/Accessibility.hpp"
#include "ui/kit/FocusRing.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/kit/Symbols.hpp"
#include "ui/kit/TabOrder.hpp"
#include "ui/kit/Typography.hpp"

namespace lanternmoss {

SidebarRow::SidebarRow(const DestinationRow& row, QWidget* parent) : QAbstractButton(parent), row_(row) {
  setObjectName(QStringLiteral("sidebar.") + QString::fromStdString(std::string(rawValue(row.destination))));
  // One of the list of destinations, selected while its screen shows.
  accessibility::setRole(*this, QAccessible::ListItem);
  setCheckable(true);
  setText(QString::fromStdString(row.title));
  setAccessibleName(text());
  setFont(Typography::font(TextStyle::body));
  // Tab stops at the selected row only; the others are reached with the arrows.
  setFocusPolicy(Qt::ClickFocus);
  connect(this, &QAbstractButton::toggled, this, [this](bool selected) {
    setFocusPolicy(selected ? Qt::StrongFocus : Qt::ClickFocus);
    tabStopsChanged();
  });
  FocusRing::setShape(*this, 6);
  setCursor(Qt::PointingHandCursor);
  // Resolved now, so a wrong name fails where the row is made.
  Symbols::resourcePath(row.symbolName);
}

QSize SidebarRow::sizeHint() const { return {180, 28}; }

void SidebarRow::keyPressEvent(QKeyEvent* event) {
  const QList<QAbstractButton*> rows = group() ? group()->buttons() : QList<QAbstractButton*>{};
  const auto at = rows.indexOf(this);
  const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
  const int key = event->key();
  if (at < 0 || !plain || (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_Home && key != Qt::Key_End)) {
    QAbstractButton::keyPressEvent(event);
    return;
  }
  const qsizetype target = key == Qt::Key_Up     ? at - 1
                           : key == Qt::Key_Down ? at + 1
                           : key == Qt::Key_Home ? 0
                                                 : rows.size() - 1;
  // The list ends at its first and last rows.
  if (target < 0 || target >= rows.size()) return;
  QAbstractButton* row = rows[target];
  row->setFocus(Qt::OtherFocusReason);
  if (!row->isChecked()) row->click();
}

void SidebarRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance appearance = Palette::appearance();
  if (isChecked()) {
    // The selected row is edged in the accent colour, which stands 3:1 from the sidebar: its faint
    // fill alone would not show which destination is selected.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(shape, Palette::color(NamedColor::accent, appearance, 0.18));
    painter.setPen(QPen(Palette::color(NamedColor::accent, appearance), 1));
    painter.drawPath(shape);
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
