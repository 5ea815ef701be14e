#include "ui/kit/InsightBanner.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/kit/Label.hpp"
#include "ui/kit/SymbolBadge.hpp"
#include "ui/kit/Typography.hpp"

namespace lanternmoss {

InsightBanner::InsightBanner(const QString& title, const QString& detail, NamedColor tint,
                             const std::string& systemImage, const std::optional<QString>& actionTitle,
                             std::function<void()> action, QWidget* parent)
    : QWidget(parent), tint_(Palette::color(tint)) {
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 16, 16, 16);
  row->setSpacing(14);

  auto* badge = new SymbolBadge(systemImage, tint_, withOpacity(tint_, 0.16), 28,
                                Typography::pixelSize(TextStyle::headline), this);
  row->addWidget(badge, 0, Qt::AlignTop);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  title_ = makeLabel(title, Typography::font(TextStyle::headline), NamedColor::primary, this, true);
  title_->setObjectName("insightTitle");
  detail_ = makeLabel(detail, Typography::font(TextStyle::subheadline), NamedColor::secondary, this, true);
  detail_->setObjectName("insightDetail");
  texts->addWidget(title_);
  texts->addWidget(detail_);
  if (actionTitle) {
    texts->addSpacing(6);
    button_ = new QPushButton(*actionTitle, this);
    button_->setObjectName("insightAction");
    button_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(button_, &QPushButton::clicked, this, [action = std::move(action)] {
      if (action) action();
    });
    texts->addWidget(button_, 0, Qt::AlignLeft);
  }
  row->addLayout(texts, 1);
}

void InsightBanner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), 18, 18);
  painter.fillPath(shape, withOpacity(tint_, 0.12));
}

}  // namespace lanternmoss
