#include "ui/kit/InfoCards.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/kit/Label.hpp"
#include "ui/kit/LineLimitedLabel.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/kit/SymbolLabel.hpp"
#include "ui/kit/Typography.hpp"

namespace lanternmoss {

namespace {

DashboardCard::Options titled(const QString& title) { return {title, std::nullopt, std::nullopt, 0}; }

}  // namespace

EmptyStateCard::EmptyStateCard(const QString& title, const QString& message, QWidget* parent)
    : DashboardCard(titled(title), parent) {
  setObjectName("emptyStateCard");
  message_ = makeLabel(message, Typography::font(TextStyle::body), NamedColor::secondary, this, true);
  message_->setObjectName("emptyStateMessage");
  message_->setAlignment(Qt::AlignCenter);
  message_->setMinimumHeight(kMinimumMessageHeight);
  message_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  contentLayout()->addWidget(message_);
}

PermissionStatusCard::PermissionStatusCard(const QString& title, const QString& status, const QString& detail,
                                           const std::string& systemImage, QWidget* parent)
    : DashboardCard(titled(title), parent) {
  setObjectName("permissionStatusCard");
  contentLayout()->setSpacing(10);
  status_ = new SymbolLabel(status, systemImage, Typography::font(TextStyle::headline),
                            Palette::color(NamedColor::primary), this);
  status_->setObjectName("permissionStatus");
  contentLayout()->addWidget(status_);
  detail_ = makeLabel(detail, Typography::font(TextStyle::body), NamedColor::secondary, this, true);
  detail_->setObjectName("permissionDetail");
  contentLayout()->addWidget(detail_);
  contentLayout()->addStretch(1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QuickSignalCard::QuickSignalCard(const QString& title, const QString& value, const QString& detail, NamedColor tint,
                                 const std::string& systemImage, QWidget* parent)
    : DashboardCard(titled(title), parent), tint_(tint) {
  setObjectName("quickSignalCard");
  contentLayout()->setSpacing(8);
  value_ = new SymbolLabel(value, systemImage, Typography::font(TextStyle::headline), Palette::color(tint), this);
  value_->setObjectName("quickSignalValue");
  contentLayout()->addWidget(value_);
  const QFont detailFont = Typography::font(TextStyle::subheadline);
  detail_ = makeLineLimitedLabel(detail, detailFont, NamedColor::secondary, kDetailLineLimit, this);
  detail_->setObjectName("quickSignalDetail");
  contentLayout()->addWidget(detail_);
  contentLayout()->addStretch(1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void QuickSignalCard::setContent(const QString& value, const QString& detail, NamedColor tint,
                                 const std::string& systemImage) {
  tint_ = tint;
  value_->setContent(value, systemImage, Palette::color(tint));
  if (detail_->text() != detail) detail_->setText(detail);
}

}  // namespace lanternmoss
