#include "app/LaunchStatusView.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/kit/ActivityIndicator.hpp"
#include "ui/kit/BrandWordmarkView.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/kit/SymbolBadge.hpp"
#include "ui/kit/Typography.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

namespace {
constexpr int kTextWidth = 520;
}

LaunchStatusView::LaunchStatusView(std::function<void()> onOpenSupportFolder, QWidget* parent) : QWidget(parent) {
  setObjectName("launchStatusView");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(32, 32, 32, 32);
  outer->setSpacing(20);
  outer->addStretch(1);

  auto* wordmark = new BrandWordmarkView(92, this);
  wordmark->setObjectName("launchWordmark");
  outer->addWidget(wordmark, 0, Qt::AlignHCenter);

  warning_ = new SymbolBadge("exclamationmark.triangle.fill"_symbol, Palette::color(NamedColor::yellow),
                             Qt::transparent, 36, 30, this);
  warning_->setObjectName("launchWarningSymbol");
  outer->addWidget(warning_, 0, Qt::AlignHCenter);
  progress_ = new ActivityIndicator(this);
  progress_->setObjectName("launchProgress");
  progress_->setAccessibleName("Starting");
  outer->addWidget(progress_, 0, Qt::AlignHCenter);

  errorTitle_ = makeLabel("Lanternmoss Could Not Start", Typography::font(TextStyle::title2, FontWeight::semibold),
                          NamedColor::primary, this);
  errorTitle_->setObjectName("launchErrorTitle");
  errorTitle_->setAlignment(Qt::AlignHCenter);
  outer->addWidget(errorTitle_);
  message_ =
      makeLabel(QString(), Typography::font(TextStyle::title2, FontWeight::semibold), NamedColor::primary, this, true);
  message_->setObjectName("launchMessage");
  message_->setAlignment(Qt::AlignHCenter);
  message_->setMaximumWidth(kTextWidth);
  // Centred by stretches rather than an alignment flag: only then does the layout give the
  // wrapped text the height it needs.
  auto* centred = new QHBoxLayout;
  centred->addStretch(1);
  centred->addWidget(message_, 100);
  centred->addStretch(1);
  outer->addLayout(centred);

  openFolder_ = new QPushButton("Open App Data Folder", this);
  openFolder_->setObjectName("openSupportFolder");
  connect(openFolder_, &QPushButton::clicked, this, [onOpenSupportFolder = std::move(onOpenSupportFolder)] {
    if (onOpenSupportFolder) onOpenSupportFolder();
  });
  outer->addWidget(openFolder_, 0, Qt::AlignHCenter);
  outer->addStretch(1);
  setPresentation(LaunchStatusPresentation{"Starting Lanternmoss…", false, {}});
}

void LaunchStatusView::setPresentation(const LaunchStatusPresentation& presentation) {
  presentation_ = presentation;
  const bool error = presentation.isError;
  warning_->setVisible(error);
  progress_->setVisible(!error);
  errorTitle_->setVisible(error);
  openFolder_->setVisible(error);
  message_->setText(QString::fromStdString(presentation.message));
  // The message is the headline while starting, the secondary line under the title after a failure.
  message_->setFont(error ? Typography::font(TextStyle::body)
                          : Typography::font(TextStyle::title2, FontWeight::semibold));
  setLabelColor(*message_, Palette::color(error ? NamedColor::secondary : NamedColor::primary));
}

void LaunchStatusView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Palette::appearance() == Appearance::dark ? QColor(47, 46, 55) : QColor(251, 251, 251));
}

void LaunchStatusView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Q_EMIT shown();
}

}  // namespace lanternmoss
