#include "app/MenuBarHeroCard.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "model/RawValue.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/NumericText.hpp"
#include "ui/kit/QuickRuleClassificationBar.hpp"
#include "ui/kit/RoundedSurface.hpp"
#include "ui/kit/StatePill.hpp"
#include "ui/kit/SymbolLabel.hpp"
#include "ui/kit/TickingText.hpp"
#include "ui/kit/Typography.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

void paintCardStrokeOverlay(QPainter& painter, const QRectF& bounds, double cornerRadius, double darkOpacity,
                            Appearance appearance) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
  painter.setPen(QPen(appearance == Appearance::dark ? Palette::color(NamedColor::white, appearance, darkOpacity)
                                                     : Palette::color(NamedColor::black, appearance, 0.08),
                      1));
  painter.drawPath(shape);
  painter.restore();
}

MenuBarHeroCard::MenuBarHeroCard(std::function<void(const RuleTarget&, RuleClassification)> onClassifyRuleTarget,
                                 QWidget* parent)
    : QWidget(parent), appearance_(Palette::appearance()), onClassifyRuleTarget_(std::move(onClassifyRuleTarget)) {
  setObjectName("menuBarHeroCard");
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);

  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  pill_ = new StatePill(this);
  pill_->setObjectName("heroStatePill");
  header->addWidget(pill_, 0, Qt::AlignTop);
  header->addStretch(1);
  auto* elapsed = new QVBoxLayout;
  elapsed->setSpacing(3);
  auto* caption =
      makeLabel("Elapsed", Typography::font(TextStyle::caption, FontWeight::semibold), NamedColor::secondary, this);
  caption->setObjectName("heroElapsedCaption");
  elapsed->addWidget(caption, 0, Qt::AlignRight);
  // Counting up: the digits that change roll each second.
  timer_ = new NumericText(this);
  timer_->setFont(Typography::monospacedDigits(28, FontWeight::semibold));
  setLabelColor(*timer_, Palette::color(NamedColor::primary, appearance_));
  timer_->setObjectName("heroTimer");
  elapsed->addWidget(timer_, 0, Qt::AlignRight);
  header->addLayout(elapsed);
  column->addLayout(header);

  reason_ = makeLabel(QString(), Typography::font(TextStyle::subheadline, FontWeight::medium), NamedColor::primary,
                      this, true);
  reason_->setObjectName("heroReason");
  column->addWidget(reason_);

  source_ = new SymbolLabel(QString(), "sparkle.magnifyingglass"_symbol, Typography::font(TextStyle::caption),
                            Palette::color(NamedColor::secondary, appearance_), this, true, 2);
  source_->setObjectName("heroSource");
  source_->textLabel().setObjectName("heroSourceText");
  column->addWidget(source_);

  classification_ = new QWidget(this);
  classification_->setObjectName("heroClassification");
  auto* section = new QVBoxLayout(classification_);
  section->setContentsMargins(0, 0, 0, 0);
  section->setSpacing(8);
  auto* classify = makeLabel("Classify this source", Typography::font(TextStyle::caption2, FontWeight::semibold),
                             NamedColor::secondary, classification_);
  classify->setObjectName("heroClassifyCaption");
  section->addWidget(classify);
  bar_ = new QuickRuleClassificationBar({}, std::nullopt,
                                        [this](RuleClassification classification) {
                                          if (presentation_.ruleTarget && onClassifyRuleTarget_)
                                            onClassifyRuleTarget_(*presentation_.ruleTarget, classification);
                                        },
                                        classification_, {.compact = true});
  bar_->setObjectName("menuBarClassificationBar");
  for (QuickRuleClassificationButton* button : bar_->buttons())
    button->setObjectName(QStringLiteral("panelClassify.") +
                          QString::fromUtf8(rawValue(button->classification()).data()));
  section->addWidget(bar_);
  column->addWidget(classification_);
}

void MenuBarHeroCard::setPresentation(const MenuBarHeroPresentation& presentation) {
  if (hasPresentation_ && presentation == presentation_) return;
  const bool tintChanged = !hasPresentation_ || presentation.tint != presentation_.tint;
  presentation_ = presentation;
  hasPresentation_ = true;
  pill_->setPresentation(presentation.pill());
  setTickingText(*timer_, QString::fromStdString(presentation.timerText));
  reason_->setText(QString::fromStdString(presentation.reasonText));
  source_->setVisible(presentation.showsSourceLine());
  if (presentation.showsSourceLine())
    source_->setContent(QString::fromStdString(*presentation.sourceText), "sparkle.magnifyingglass"_symbol,
                        Palette::color(NamedColor::secondary, appearance_));
  classification_->setVisible(presentation.ruleTarget.has_value());
  if (presentation.ruleTarget) bar_->setRuleTarget(*presentation.ruleTarget, presentation.savedClassification);
  if (tintChanged) update();
}

void MenuBarHeroCard::showElapsed(const std::string& text) {
  presentation_.timerText = text;
  setTickingText(*timer_, QString::fromStdString(text));
}

void MenuBarHeroCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool dark = appearance_ == Appearance::dark;
  const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const QPainterPath shape = roundedSurfaceShape(QRectF(rect()), kCornerRadius);
  QLinearGradient fill(bounds.topLeft(), bounds.bottomRight());
  fill.setColorAt(0, Palette::color(presentation_.tint, appearance_, dark ? 0.24 : 0.16));
  fill.setColorAt(1, Palette::color(NamedColor::controlBackground, appearance_, dark ? 0.72 : 0.92));
  painter.fillPath(shape, fill);
  paintCardStrokeOverlay(painter, QRectF(rect()), kCornerRadius, 0.10, appearance_);
}

}  // namespace lanternmoss
