#include "ui/screens/onboarding/FirstOpenOnboardingSheet.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "coordinator/SessionRequests.hpp"
#include "coordinator/SessionView.hpp"
#include "ui/kit/BorderedButton.hpp"
#include "ui/kit/BrandIconView.hpp"
#include "ui/kit/CapsuleLabel.hpp"
#include "ui/kit/DashboardCard.hpp"
#include "ui/kit/FocusRing.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/kit/RoundedSurface.hpp"
#include "ui/kit/SymbolBadge.hpp"
#include "ui/kit/SymbolLabel.hpp"
#include "ui/kit/Symbols.hpp"
#include "ui/kit/Typography.hpp"
#include "ui/kit/WarningBannerStrip.hpp"
#include "ui/presenters/FirstOpenOnboardingContent.hpp"

namespace lanternmoss {

namespace {

// A section's symbol on a rounded square of its tint.
class SectionSymbolTile : public QWidget {
 public:
  SectionSymbolTile(std::string symbol, NamedColor tint, QWidget* parent)
      : QWidget(parent), symbol_(std::move(symbol)), tint_(tint) {
    setFixedSize(32, 32);
    setAttribute(Qt::WA_TranslucentBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintRoundedSurface(painter, QRectF(rect()), 12, Palette::color(tint_, 0.14));
    const double side = Typography::pixelSize(TextStyle::headline) + 2;
    Symbols::paint(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side), symbol_,
                   Palette::color(tint_));
  }

 private:
  std::string symbol_;
  NamedColor tint_;
};

QWidget* makeBadge(const OnboardingBadgeContent& badge, QWidget* parent) {
  CapsuleLabel::Look look;
  look.text = QString::fromStdString(badge.title);
  look.font = Typography::font(TextStyle::caption, FontWeight::semibold);
  look.foreground = Palette::color(badge.tint);
  look.fill = Palette::color(badge.tint, 0.12);
  look.stroke = Palette::color(badge.tint, 0.18);
  look.horizontalPadding = 10;
  look.verticalPadding = 6;
  look.symbolName = badge.systemImage;
  look.spacing = 6;
  auto* capsule = new CapsuleLabel(look, parent);
  capsule->setObjectName("onboardingBadge");
  return capsule;
}

QWidget* makeFactRow(const OnboardingFactRowContent& row, QWidget* parent) {
  auto* widget = new QWidget(parent);
  widget->setObjectName("onboardingFactRow");
  auto* layout = new QHBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  layout->addWidget(
      new SymbolBadge(row.systemImage, Palette::color(row.tint), Palette::color(row.tint, 0.12), 26, 12, widget), 0,
      Qt::AlignVCenter);
  // Wraps onto as many lines as it needs; never cut.
  auto* text = makeLabel(QString::fromStdString(row.text), Typography::font(TextStyle::subheadline),
                         NamedColor::secondary, widget, true);
  text->setObjectName("onboardingFactText");
  layout->addWidget(text, 1, Qt::AlignVCenter);
  return widget;
}

QWidget* makeSectionCard(const OnboardingSectionContent& section, QWidget* parent) {
  auto* card = new DashboardCard({std::nullopt, std::nullopt, section.tint, 0.1}, parent);
  card->setObjectName("onboardingSection");
  QVBoxLayout* content = card->contentLayout();
  content->setSpacing(14);
  auto* heading = new QHBoxLayout;
  heading->setSpacing(12);
  heading->addWidget(new SectionSymbolTile(section.systemImage, section.tint, card), 0, Qt::AlignTop);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(3);
  auto* title = makeLabel(QString::fromStdString(section.title), Typography::font(TextStyle::headline),
                          NamedColor::primary, card, true);
  title->setObjectName("onboardingSectionTitle");
  titles->addWidget(title);
  if (section.detail) {
    auto* detail = makeLabel(QString::fromStdString(*section.detail), Typography::font(TextStyle::caption),
                             NamedColor::secondary, card, true);
    detail->setObjectName("onboardingSectionDetail");
    titles->addWidget(detail);
  }
  heading->addLayout(titles, 1);
  content->addLayout(heading);
  auto* rows = new QVBoxLayout;
  rows->setSpacing(8);
  for (const OnboardingFactRowContent& row : section.rows) rows->addWidget(makeFactRow(row, card));
  content->addLayout(rows);
  return card;
}

// The scrolling body: as tall as its cards up to its maximum, and shorter when the window is.
class OnboardingBody : public QScrollArea {
 public:
  explicit OnboardingBody(QWidget* parent) : QScrollArea(parent) {
    setObjectName("onboardingBody");
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setMaximumHeight(FirstOpenOnboardingSheet::kBodyMaximumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    viewport()->setAutoFillBackground(false);
  }

  QSize sizeHint() const override {
    const int width = FirstOpenOnboardingSheet::kWidth - 2 * FirstOpenOnboardingSheet::kPadding;
    if (!widget()) return {width, 0};
    const int contentWidth = width - verticalScrollBar()->sizeHint().width();
    const int content =
        widget()->hasHeightForWidth() ? widget()->heightForWidth(contentWidth) : widget()->sizeHint().height();
    return {width, std::min(content, FirstOpenOnboardingSheet::kBodyMaximumHeight)};
  }
  QSize minimumSizeHint() const override { return {0, 60}; }
};

}  // namespace

FirstOpenOnboardingSheet::FirstOpenOnboardingSheet(std::function<void()> onContinue, QWidget* parent)
    : QWidget(parent), onContinue_(std::move(onContinue)) {
  const FirstOpenOnboardingContent& text = FirstOpenOnboardingContent::standard();
  setObjectName("firstOpenOnboardingSheet");
  setAccessibleName(QString::fromStdString(text.title));
  setAttribute(Qt::WA_TranslucentBackground);
  // The sheet takes the keyboard from its host, so Return reaches it.
  setFocusPolicy(Qt::StrongFocus);
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  column->setSpacing(kSpacing);

  // Header.
  auto* header = new DashboardCard({std::nullopt, std::nullopt, NamedColor::blue, 0.14}, this);
  header->setObjectName("onboardingHeader");
  auto* headerRow = new QHBoxLayout;
  headerRow->setSpacing(18);
  auto* iconColumn = new QVBoxLayout;
  iconColumn->setSpacing(0);
  iconColumn->addSpacing(4);
  iconColumn->addWidget(new BrandIconView(74, header));
  iconColumn->addStretch(1);
  headerRow->addLayout(iconColumn);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(10);
  auto* title = makeLabel(QString::fromStdString(text.title), Typography::system(30, FontWeight::bold),
                          NamedColor::primary, header, true);
  title->setObjectName("onboardingTitle");
  texts->addWidget(title);
  auto* headline =
      makeLabel(QString::fromStdString(text.headline), Typography::font(TextStyle::title3, FontWeight::semibold),
                NamedColor::primary, header, true);
  headline->setObjectName("onboardingHeadline");
  texts->addWidget(headline);
  auto* detail = makeLabel(QString::fromStdString(text.detail), Typography::font(TextStyle::subheadline),
                           NamedColor::secondary, header, true);
  detail->setObjectName("onboardingDetail");
  texts->addWidget(detail);
  auto* badges = new QHBoxLayout;
  badges->setSpacing(10);
  for (const OnboardingBadgeContent& badge : text.badges) badges->addWidget(makeBadge(badge, header));
  badges->addStretch(1);
  texts->addLayout(badges);
  headerRow->addLayout(texts, 1);
  header->contentLayout()->addLayout(headerRow);
  column->addWidget(header);

  // Body.
  body_ = new OnboardingBody(this);
  // A stop of the keyboard whose arrows scroll the sections: ringed like a control when it has the
  // focus.
  FocusRing::setShape(*body_, 0);
  auto* sections = new QWidget(body_);
  sections->setObjectName("onboardingSections");
  sections->setAttribute(Qt::WA_TranslucentBackground);
  auto* sectionColumn = new QVBoxLayout(sections);
  // Room for the cards' shadows and the scroll bar beside them.
  sectionColumn->setContentsMargins(0, 0, 8, 0);
  sectionColumn->setSpacing(16);
  for (const OnboardingSectionContent& section : text.sections)
    sectionColumn->addWidget(makeSectionCard(section, sections));
  sectionColumn->addStretch(1);
  body_->setWidget(sections);
  // The sheet's own background shows between the cards (setWidget turns the fill on).
  sections->setAutoFillBackground(false);
  column->addWidget(body_, 1);

  // A failed completion, above the button that retries it.
  failure_ = new WarningBannerStrip([this] { setFailure(std::nullopt); }, this);
  failure_->setObjectName("onboardingFailure");
  column->addWidget(failure_);

  // Footer.
  auto* footer = new QHBoxLayout;
  footer->setSpacing(16);
  auto* note = new SymbolLabel(QString::fromStdString(text.footerText), text.footerSymbol,
                               Typography::font(TextStyle::caption), Palette::color(NamedColor::secondary), this);
  note->setObjectName("onboardingFooterNote");
  footer->addWidget(note, 0, Qt::AlignVCenter);
  footer->addStretch(1);
  BorderedButton::Look look;
  look.prominent = true;
  look.controlSize = BorderedButton::ControlSize::large;
  look.symbolName = text.continueSymbol;
  continue_ = new BorderedButton(QString::fromStdString(text.continueTitle), look, this);
  continue_->setObjectName("onboardingContinueButton");
  continue_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  footer->addWidget(continue_, 0, Qt::AlignVCenter);
  column->addLayout(footer);
  connect(continue_, &QAbstractButton::clicked, this, [this] {
    if (onContinue_) onContinue_();
  });
  adjustSize();
}

FirstOpenOnboardingSheet* FirstOpenOnboardingSheet::make(const SessionView& view, SessionRequests& requests,
                                                         QWidget* parent) {
  auto* sheet = new FirstOpenOnboardingSheet({}, parent);
  sheet->onContinue_ = [&view, &requests, sheet] {
    requests.completeFirstOpenOnboarding();
    sheet->setFailure(FirstOpenOnboardingContent::failureAfterContinue(view));
  };
  return sheet;
}

void FirstOpenOnboardingSheet::setFailure(const std::optional<std::string>& message) { failure_->setMessage(message); }

QSize FirstOpenOnboardingSheet::sizeHint() const {
  const QLayout* column = layout();
  const int height =
      column->hasHeightForWidth() ? column->totalHeightForWidth(kWidth) : column->totalSizeHint().height();
  return {kWidth, height};
}

void FirstOpenOnboardingSheet::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
    continue_->click();
    return;
  }
  // Escape and the rest go on to the host, which keeps this sheet.
  QWidget::keyPressEvent(event);
}

void FirstOpenOnboardingSheet::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool dark = Palette::appearance() == Appearance::dark;
  paintRoundedSurface(painter, QRectF(rect()), 14, Palette::color(NamedColor::windowBackground),
                      dark ? QColor(255, 255, 255, 28) : QColor(0, 0, 0, 30));
}

}  // namespace lanternmoss
