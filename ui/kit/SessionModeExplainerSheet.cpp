#include "ui/kit/SessionModeExplainerSheet.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/kit/DashboardCard.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/SheetCloseButton.hpp"
#include "ui/kit/SheetFooterBar.hpp"
#include "ui/kit/SymbolTile.hpp"
#include "ui/kit/Typography.hpp"

namespace lanternmoss {

namespace {

constexpr double kRowIconSize = 30;
constexpr int kRowContentSpacing = 14;

// One section: its symbol tile and title, the detail lined up under the title, on a faint
// rounded panel.
class ExplainerRow : public QWidget {
 public:
  ExplainerRow(const SessionModeExplainerRowPresentation& row, QWidget* parent)
      : QWidget(parent), appearance_(Palette::appearance()) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(4);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(kRowContentSpacing);
    const QColor tint = Palette::color(row.tint, appearance_);
    heading->addWidget(new SymbolTile(
        {row.symbolName, tint, Palette::color(row.tint, appearance_, 0.12), kRowIconSize, 10, 13}, this));
    auto* title = makeLabel(QString::fromStdString(row.title),
                            Typography::font(TextStyle::subheadline, FontWeight::semibold), NamedColor::primary, this);
    title->setObjectName("explainerRowTitle");
    heading->addWidget(title);
    heading->addStretch(1);
    column->addLayout(heading);
    auto* detail = makeLabel(QString::fromStdString(row.detail), Typography::font(TextStyle::subheadline),
                             NamedColor::secondary, this, true);
    detail->setObjectName("explainerRowDetail");
    detail->setContentsMargins(static_cast<int>(kRowIconSize) + kRowContentSpacing, 0, 0, 0);
    column->addWidget(detail);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 18, 18);
    painter.fillPath(shape, Palette::color(NamedColor::primary, appearance_, 0.035));
  }

 private:
  Appearance appearance_;
};

}  // namespace

SessionModeExplainerSheet::SessionModeExplainerSheet(FocusSessionMode mode, std::function<void()> onContinue,
                                                     std::function<void()> onDismiss, QWidget* parent)
    : ModalSheet({kWidth, kHeight}, parent), presentation_(SessionModeExplainerPresentation::make(mode)) {
  setObjectName("sessionModeExplainer");
  const Appearance appearance = Palette::appearance();
  const QString title = QString::fromStdString(presentation_.title);
  setAccessibleName(title);

  auto* header = new QHBoxLayout;
  header->setSpacing(16);
  header->addWidget(new SymbolTile({presentation_.symbolName, Palette::color(NamedColor::accent, appearance),
                                    Palette::color(NamedColor::accent, appearance, 0.12), 56, 18, 22},
                                   this));
  auto* heading =
      makeLabel(title, Typography::font(TextStyle::title2, FontWeight::semibold), NamedColor::primary, this);
  heading->setObjectName("explainerTitle");
  heading->setMinimumHeight(56);
  heading->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header->addWidget(heading);
  header->addStretch(1);
  closeGlyph_ = new SheetCloseButton(QString::fromStdString(presentation_.closeButtonLabel), this);
  closeGlyph_->setObjectName("explainerCloseGlyph");
  header->addWidget(closeGlyph_, 0, Qt::AlignVCenter);
  contentLayout()->addLayout(header);

  auto* summary = new DashboardCard({std::nullopt, std::nullopt, NamedColor::accent, 0.18}, this);
  summary->setObjectName("explainerSummaryCard");
  summary->contentLayout()->setSpacing(12);
  auto* summaryText =
      makeLabel(QString::fromStdString(presentation_.summary),
                Typography::font(TextStyle::title3, FontWeight::semibold), NamedColor::primary, this, true);
  summaryText->setObjectName("explainerSummary");
  summary->contentLayout()->addWidget(summaryText);
  summary->contentLayout()->addWidget(makeLabel(QString::fromStdString(presentation_.summaryNote),
                                                Typography::font(TextStyle::subheadline), NamedColor::secondary, this,
                                                true));
  contentLayout()->addWidget(summary);

  auto* rows = new QVBoxLayout;
  rows->setSpacing(12);
  for (const SessionModeExplainerRowPresentation& row : presentation_.rows)
    rows->addWidget(new ExplainerRow(row, this));
  contentLayout()->addLayout(rows);

  footer()->addCancelAndConfirm(QString::fromStdString(presentation_.closeTitle),
                                QString::fromStdString(presentation_.continueTitle));
  close_ = footer()->cancelButton();
  close_->setObjectName("explainerClose");
  continue_ = footer()->confirmButton();
  continue_->setObjectName("explainerContinue");

  connect(closeGlyph_, &QAbstractButton::clicked, this, [onDismiss] { onDismiss(); });
  connect(close_, &QAbstractButton::clicked, this, [onDismiss] { onDismiss(); });
  connect(continue_, &QAbstractButton::clicked, this, [onContinue = std::move(onContinue)] { onContinue(); });
}

}  // namespace lanternmoss
