#include "ui/kit/ToolbarStatusSummary.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/Label.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/kit/SymbolBadge.hpp"
#include "ui/kit/Typography.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

ToolbarStatusSummary::ToolbarStatusSummary(QWidget* parent) : QWidget(parent) {
  setObjectName("toolbarStatus");
  setAttribute(Qt::WA_TranslucentBackground);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 4, 12, 4);
  row->setSpacing(6);
  symbol_ =
      new SymbolBadge("checkmark.circle.fill"_symbol, Palette::color(NamedColor::green), Qt::transparent, 16, 14, this);
  row->addWidget(symbol_);
  title_ =
      makeLabel(QString(), Typography::font(TextStyle::subheadline, FontWeight::semibold), NamedColor::primary, this);
  title_->setObjectName("toolbarStatusTitle");
  row->addWidget(title_);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToolbarStatusSummary::setPresentation(const ToolbarStatusPresentation& presentation) {
  if (presentation == presentation_ && !title_->text().isEmpty()) return;
  presentation_ = presentation;
  symbol_->setSymbol(presentation.symbolName, Palette::color(presentation.tint), Qt::transparent);
  title_->setText(QString::fromStdString(presentation.title));
  setAccessibleName(QString::fromStdString(presentation.title));
  adjustSize();
  update();
}

void ToolbarStatusSummary::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double radius = std::min<double>(presentation_.cornerRadius, height() / 2.0);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  painter.fillPath(shape, withOpacity(Palette::color(presentation_.tint), 0.12));
}

}  // namespace lanternmoss
