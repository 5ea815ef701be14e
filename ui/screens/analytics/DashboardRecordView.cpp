#include "ui/screens/analytics/DashboardRecordView.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/kit/CapsuleLabel.hpp"
#include "ui/kit/FitBox.hpp"
#include "ui/kit/FlowGrid.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/LineLimitedLabel.hpp"
#include "ui/kit/NumericText.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/kit/RoundedSurface.hpp"
#include "ui/kit/ShareMenuButton.hpp"
#include "ui/kit/SymbolLabel.hpp"
#include "ui/kit/Typography.hpp"

namespace lanternmoss {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }
bool isDark() { return Palette::appearance() == Appearance::dark; }

// A rounded tile: a fill and the record's 1-point outline (white in dark, black in light).
class OutlinedTile : public QWidget {
 public:
  OutlinedTile(double radius, QColor fill, double darkOutline, double lightOutline, QWidget* parent)
      : QWidget(parent), radius_(radius), fill_(fill) {
    outline_ =
        isDark() ? Palette::color(NamedColor::white, darkOutline) : Palette::color(NamedColor::black, lightOutline);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintRoundedSurface(painter, QRectF(rect()), radius_, fill_, outline_);
  }

 private:
  double radius_;
  QColor fill_;
  QColor outline_;
};

// The hero card's background: the accent fading from the top-leading corner, and its outline.
class HeroSurface : public QWidget {
 public:
  HeroSurface(QColor accent, QWidget* parent) : QWidget(parent), accent_(accent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = isDark();
    QLinearGradient gradient(QPointF(0, 0), QPointF(width(), height()));
    gradient.setColorAt(0, withOpacity(accent_, dark ? 0.18 : 0.12));
    gradient.setColorAt(0.5, withOpacity(accent_, dark ? 0.04 : 0.02));
    gradient.setColorAt(1, Qt::transparent);
    const QPainterPath shape = roundedSurfaceShape(QRectF(rect()), 22);
    painter.fillPath(shape, gradient);
    painter.setPen(QPen(withOpacity(accent_, dark ? 0.22 : 0.16), 1));
    painter.drawPath(shape);
  }

 private:
  QColor accent_;
};

CapsuleLabel* accentCapsule(const QString& text, const std::string& symbol, const QFont& font, QColor accent,
                            int horizontal, int vertical, QWidget* parent) {
  return new CapsuleLabel({.text = text,
                           .font = font,
                           .foreground = accent,
                           .fill = withOpacity(accent, 0.12),
                           .stroke = std::nullopt,
                           .horizontalPadding = horizontal,
                           .verticalPadding = vertical,
                           .symbolName = symbol},
                          parent);
}

}  // namespace

DashboardRecordView::DashboardRecordView(const DashboardRecordPresentation& record, QWidget* parent)
    : QWidget(parent), record_(record) {
  setObjectName("recordDetail");
  const QColor accent = Palette::color(record.accent);
  const bool dark = isDark();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);

  // The hero card.
  auto* heroCard = new HeroSurface(accent, this);
  heroCard->setObjectName("recordHeroCard");
  auto* heroPadding = new QVBoxLayout(heroCard);
  heroPadding->setContentsMargins(18, 18, 18, 18);

  auto* titleBlock = new QWidget(heroCard);
  auto* titleColumn = new QVBoxLayout(titleBlock);
  titleColumn->setContentsMargins(0, 0, 0, 0);
  titleColumn->setSpacing(10);
  auto* badge = accentCapsule(qt(record.badgeText), record.badgeSymbol,
                              Typography::font(TextStyle::caption, FontWeight::semibold), accent, 10, 6, titleBlock);
  badge->setObjectName("recordBadge");
  titleColumn->addWidget(badge, 0, Qt::AlignLeft);
  auto* title = makeLineLimitedLabel(qt(record.sessionTitle), Typography::font(TextStyle::title3, FontWeight::semibold),
                                     NamedColor::primary, 2, titleBlock);
  title->setObjectName("recordSessionTitle");
  titleColumn->addWidget(title);
  auto* date =
      makeLabel(qt(record.startDate), Typography::font(TextStyle::subheadline), NamedColor::secondary, titleBlock);
  date->setObjectName("recordStartDate");
  titleColumn->addWidget(date);

  auto* outcome = accentCapsule(qt(record.outcomeText), record.outcomeSymbol,
                                Typography::font(TextStyle::subheadline, FontWeight::medium), accent, 12, 8, heroCard);
  outcome->setObjectName("recordOutcome");

  auto* metric =
      new OutlinedTile(18, dark ? Palette::color(NamedColor::white, 0.08) : Palette::color(NamedColor::white, 0.72),
                       0.12, 0.08, heroCard);
  metric->setObjectName("recordHeadlineMetric");
  metric->setMinimumWidth(180);
  auto* metricColumn = new QVBoxLayout(metric);
  metricColumn->setContentsMargins(16, 16, 16, 16);
  metricColumn->setSpacing(4);
  metricColumn->addWidget(makeLabel(qt(record.headlineLabel),
                                    Typography::font(TextStyle::caption, FontWeight::semibold), NamedColor::secondary,
                                    metric));
  // Its digits roll when the record's value changes (see rollFrom).
  headline_ = new NumericText(metric);
  headline_->setText(qt(record.headlineValue));
  headline_->setFont(Typography::monospacedDigits(40, FontWeight::bold));
  setLabelColor(*headline_, Palette::color(NamedColor::primary));
  headline_->setObjectName("recordHeadlineValue");
  metricColumn->addWidget(headline_);
  metricColumn->addWidget(
      makeLabel(qt(record.headlineCaption), Typography::font(TextStyle::subheadline), NamedColor::secondary, metric));

  if (record.showsShare) {
    share_ =
        new ShareMenuButton(qt(record.shareText), DashboardRecordPresentation::kShareSubject, std::nullopt, heroCard);
    share_->setObjectName("recordShareButton");
  }

  // Wide: the title block and outcome on the left, the share control over the metric on the
  // right. Narrow: the title block beside the share control, then the outcome, then the metric.
  auto* left = new QWidget(heroCard);
  auto* leftColumn = new QVBoxLayout(left);
  leftColumn->setContentsMargins(0, 0, 0, 0);
  leftColumn->setSpacing(14);
  auto* right = new QWidget(heroCard);
  auto* rightColumn = new QVBoxLayout(right);
  rightColumn->setContentsMargins(0, 0, 0, 0);
  rightColumn->setSpacing(12);
  right->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  // Wide, the left column takes the width the right one leaves, so the title wraps only there.
  hero_ = new FitBox({{Qt::Horizontal, 18, Qt::AlignTop, -1, 0}, {Qt::Vertical, 16, Qt::AlignLeft, -1}}, heroCard);
  hero_->setObjectName("recordHeroArrangement");
  hero_->addWidget(left);
  hero_->addWidget(right);
  const auto arrange = [=, this](int arrangement) {
    for (QLayout* layout : {static_cast<QLayout*>(leftColumn), static_cast<QLayout*>(rightColumn)}) {
      while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* inner = item->layout()) {
          while (QLayoutItem* innerItem = inner->takeAt(0)) delete innerItem;
          delete inner;
        } else {
          delete item;
        }
      }
    }
    if (arrangement == 0) {
      leftColumn->addWidget(titleBlock);
      leftColumn->addWidget(outcome, 0, Qt::AlignLeft);
      leftColumn->addStretch(1);
      if (share_) rightColumn->addWidget(share_, 0, Qt::AlignRight);
      rightColumn->addWidget(metric, 0, Qt::AlignRight);
      rightColumn->addStretch(1);
      right->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    } else {
      auto* top = new QHBoxLayout();
      top->setSpacing(12);
      top->addWidget(titleBlock, 1);
      if (share_) top->addWidget(share_, 0, Qt::AlignTop);
      leftColumn->addLayout(top);
      leftColumn->addWidget(outcome, 0, Qt::AlignLeft);
      rightColumn->addWidget(metric, 0, Qt::AlignLeft);
      right->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
  };
  arrange(0);
  connect(hero_, &FitBox::arrangementChanged, this, arrange);
  heroPadding->addWidget(hero_);
  column->addWidget(heroCard);

  // The fact tiles.
  auto* facts = new QWidget(this);
  facts->setObjectName("recordFactsGrid");
  auto* grid = new FlowGrid(kFactColumnMinimum, 12, 12, true, facts);
  for (const DashboardRecordFact& fact : record.facts) {
    auto* tile =
        new OutlinedTile(16, dark ? Palette::color(NamedColor::white, 0.05) : Palette::color(NamedColor::black, 0.025),
                         0.08, 0.05, facts);
    tile->setObjectName("recordFact." + qt(fact.label));
    auto* tileColumn = new QVBoxLayout(tile);
    tileColumn->setContentsMargins(12, 12, 12, 12);
    tileColumn->setSpacing(6);
    tileColumn->addWidget(makeLabel(qt(fact.label), Typography::font(TextStyle::caption, FontWeight::semibold),
                                    NamedColor::secondary, tile));
    auto* factValue = makeLabel(qt(fact.value), Typography::monospacedDigits(TextStyle::title3, FontWeight::semibold),
                                NamedColor::primary, tile);
    factValue->setObjectName("recordFactValue");
    tileColumn->addWidget(factValue);
    grid->addWidget(tile);
  }
  column->addWidget(facts);

  // The primary-distraction line.
  auto* primary = new OutlinedTile(
      16, dark ? Palette::color(NamedColor::white, 0.04) : Palette::color(NamedColor::black, 0.02), 0.08, 0.05, this);
  primary->setObjectName("recordPrimaryDistraction");
  auto* primaryRow = new QHBoxLayout(primary);
  primaryRow->setContentsMargins(12, 12, 12, 12);
  auto* line = new SymbolLabel(qt(record.primaryLine), record.primarySymbol, Typography::font(TextStyle::subheadline),
                               Palette::color(NamedColor::secondary), primary, true);
  line->setObjectName("recordPrimaryLine");
  primaryRow->addWidget(line);
  column->addWidget(primary);
}

}  // namespace lanternmoss
