#include "ui/screens/settings/SettingsForm.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/kit/FitBox.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/RoundedSurface.hpp"
#include "ui/kit/Typography.hpp"

namespace lanternmoss {

SettingsForm::SettingsForm(QWidget* parent) : QWidget(parent), appearance_(Palette::appearance()) {
  rows_ = new QVBoxLayout(this);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(0);
}

QWidget* SettingsForm::newRow() {
  auto* row = new QWidget(this);
  row->setObjectName("settingsFormRow");
  rows_->addWidget(row);
  return row;
}

QWidget* SettingsForm::addControlRow(const QString& label, QWidget* control, NarrowPlacement narrowPlacement) {
  QWidget* row = newRow();
  auto* name = makeLabel(label, Typography::font(TextStyle::body), NamedColor::primary, row, true);
  control->setParent(row);
  if (narrowPlacement == NarrowPlacement::below) {
    auto* frame = new QVBoxLayout(row);
    frame->setContentsMargins(kRowPadding + 4, kRowPadding, kRowPadding + 4, kRowPadding);
    // The label takes the room the control leaves; the control goes under it when both do not
    // fit on one line.
    auto* fit = new FitBox({{Qt::Horizontal, 12, Qt::AlignVCenter, -1, 0}, {Qt::Vertical, 8, Qt::AlignLeft}}, row);
    fit->addWidget(name);
    fit->addWidget(control);
    frame->addWidget(fit);
    return row;
  }
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(kRowPadding + 4, kRowPadding, kRowPadding + 4, kRowPadding);
  line->setSpacing(12);
  line->addWidget(name, 1, Qt::AlignVCenter);
  line->addWidget(control, 0, Qt::AlignRight | Qt::AlignVCenter);
  return row;
}

QLabel* SettingsForm::addValueRow(const QString& label) {
  QWidget* row = newRow();
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(kRowPadding + 4, kRowPadding, kRowPadding + 4, kRowPadding);
  line->setSpacing(12);
  line->addWidget(makeLabel(label, Typography::font(TextStyle::body), NamedColor::primary, row), 0, Qt::AlignVCenter);
  auto* value = makeLabel(QString(), Typography::font(TextStyle::body), NamedColor::secondary, row, true);
  value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  line->addWidget(value, 1, Qt::AlignVCenter);
  return value;
}

QLabel* SettingsForm::addNote(const QString& text) {
  QWidget* row = newRow();
  auto* line = new QVBoxLayout(row);
  line->setContentsMargins(kRowPadding + 4, kRowPadding, kRowPadding + 4, kRowPadding);
  auto* note = makeLabel(text, Typography::font(TextStyle::footnote), NamedColor::secondary, row, true);
  line->addWidget(note);
  return note;
}

QWidget* SettingsForm::addRow(QWidget* content) {
  QWidget* row = newRow();
  auto* line = new QVBoxLayout(row);
  line->setContentsMargins(kRowPadding + 4, kRowPadding, kRowPadding + 4, kRowPadding);
  content->setParent(row);
  line->addWidget(content);
  return row;
}

void SettingsForm::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool dark = appearance_ == Appearance::dark;
  paintRoundedSurface(painter, QRectF(rect()), kCornerRadius, dark ? QColor(255, 255, 255, 12) : QColor(0, 0, 0, 8),
                      dark ? QColor(255, 255, 255, 18) : QColor(0, 0, 0, 16));
  // Hairlines between the rows that show, inset like the rows' text.
  painter.setPen(QPen(dark ? QColor(255, 255, 255, 22) : QColor(0, 0, 0, 20), 1));
  bool first = true;
  for (int i = 0; i < rows_->count(); ++i) {
    const QWidget* row = rows_->itemAt(i)->widget();
    if (!row || !row->isVisible()) continue;
    if (!first) {
      const double y = row->geometry().top() + 0.5;
      painter.drawLine(QPointF(kRowPadding + 4, y), QPointF(width() - kRowPadding - 4, y));
    }
    first = false;
  }
}

}  // namespace lanternmoss
