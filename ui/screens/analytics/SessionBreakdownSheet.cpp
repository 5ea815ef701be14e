#include "ui/screens/analytics/SessionBreakdownSheet.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "ui/kit/DashboardCard.hpp"
#include "ui/kit/FormPicker.hpp"
#include "ui/kit/InfoCards.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/kit/QtText.hpp"
#include "ui/kit/RoundedSurface.hpp"
#include "ui/kit/SegmentedPicker.hpp"
#include "ui/kit/SourceBreakdownList.hpp"
#include "ui/kit/Typography.hpp"

namespace lanternmoss {

namespace {

constexpr int kPadding = 24;
constexpr double kCornerRadius = 12;

}  // namespace

SessionBreakdownSheet::SessionBreakdownSheet(std::function<void(const std::string&)> onChooseSession,
                                             std::function<void(SessionSourceTab)> onChooseTab, QWidget* parent)
    : QWidget(parent), onChooseSession_(std::move(onChooseSession)) {
  setObjectName("sessionBreakdownSheet");
  setAccessibleName("Session Breakdown");
  pages_ = new QStackedLayout(this);

  // No sessions in the period.
  emptyPage_ = new QWidget(this);
  auto* emptyColumn = new QVBoxLayout(emptyPage_);
  emptyColumn->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  auto* empty = new EmptyStateCard(SessionBreakdownSheetPresentation::kTitle,
                                   SessionBreakdownSheetPresentation::kNoSessionsText, emptyPage_);
  empty->setObjectName("sessionBreakdownEmpty");
  emptyColumn->addWidget(empty, 0, Qt::AlignCenter);
  pages_->addWidget(emptyPage_);

  // One session's sources.
  sessionPage_ = new QWidget(this);
  auto* pageColumn = new QVBoxLayout(sessionPage_);
  pageColumn->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(sessionPage_);
  scroll->setObjectName("sessionBreakdownScroll");
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);
  pageColumn->addWidget(scroll);
  auto* content = new QWidget(scroll);
  content->setAutoFillBackground(false);
  auto* contentColumn = new QVBoxLayout(content);
  contentColumn->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  contentColumn->setSpacing(20);
  card_ = new DashboardCard({SessionBreakdownSheetPresentation::kTitle, QString(), std::nullopt, 0}, content);
  card_->setObjectName("sessionBreakdownCard");
  card_->contentLayout()->setSpacing(16);

  auto* header = new QHBoxLayout();
  header->setSpacing(12);
  auto* dates = new QVBoxLayout();
  dates->setSpacing(4);
  dateLine_ =
      makeLabel(QString(), Typography::font(TextStyle::subheadline, FontWeight::semibold), NamedColor::primary, card_);
  dateLine_->setObjectName("sessionBreakdownDateLine");
  detailLine_ = makeLabel(QString(), Typography::font(TextStyle::caption), NamedColor::secondary, card_);
  detailLine_->setObjectName("sessionBreakdownDetailLine");
  dates->addWidget(dateLine_);
  dates->addWidget(detailLine_);
  header->addLayout(dates);
  header->addStretch(1);
  picker_ = new FormPicker(card_);
  picker_->setObjectName("sessionBreakdownPicker");
  picker_->setAccessibleName("Session");
  picker_->setMaximumWidth(kPickerMaximumWidth);
  picker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  connect(picker_, &QComboBox::activated, this, [this](int index) {
    if (index >= 0 && onChooseSession_) onChooseSession_(picker_->itemData(index).toString().toStdString());
  });
  header->addWidget(picker_, 0, Qt::AlignTop | Qt::AlignRight);
  card_->contentLayout()->addLayout(header);

  std::vector<SegmentedPicker::Segment> segments;
  for (SessionSourceTab tab : allSessionSourceTabs())
    segments.push_back({qt(std::string(rawValue(tab))), qt(std::string(title(tab)))});
  tabs_ = new SegmentedPicker(
      "Session Source Type", "sessionSourceTab", std::move(segments),
      [onChooseTab = std::move(onChooseTab)](int index) {
        if (onChooseTab) onChooseTab(allSessionSourceTabs().at(static_cast<std::size_t>(index)));
      },
      card_);
  card_->contentLayout()->addWidget(tabs_);

  list_ = new SourceBreakdownList(true, nullptr, card_);
  list_->setObjectName("sessionBreakdownList");
  card_->contentLayout()->addWidget(list_);
  emptyText_ = makeLabel(QString(), Typography::font(TextStyle::body), NamedColor::secondary, card_, true);
  emptyText_->setObjectName("sessionBreakdownListEmpty");
  emptyText_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  emptyText_->setMinimumHeight(kEmptyListMinimumHeight);
  card_->contentLayout()->addWidget(emptyText_);

  contentColumn->addWidget(card_);
  contentColumn->addStretch(1);
  scroll->setWidget(content);
  pages_->addWidget(sessionPage_);
}

void SessionBreakdownSheet::setPresentation(const SessionBreakdownSheetPresentation& p, SessionSourceTab tab) {
  const int tabIndex = tab == SessionSourceTab::apps ? 0 : 1;
  if (shown_ && p == presentation_ && tabs_->selected() == tabIndex) return;
  shown_ = true;
  presentation_ = p;
  pages_->setCurrentWidget(p.isEmpty ? emptyPage_ : sessionPage_);
  if (p.isEmpty) {
    setFixedSize(kEmptyMinimumWidth, kEmptyMinimumHeight);
  } else {
    setFixedSize(kMinimumWidth, kMinimumHeight);
  }
  card_->setOptions({qt(p.cardTitle), qt(p.cardSubtitle), std::nullopt, 0});
  dateLine_->setText(qt(p.dateLine));
  detailLine_->setText(qt(p.detailLine));
  picker_->blockSignals(true);
  picker_->clear();
  for (const SessionBreakdownSheetPresentation::Choice& choice : p.choices)
    picker_->addItem(qt(choice.title), qt(choice.id));
  picker_->setCurrentIndex(picker_->findData(qt(p.selectedID)));
  picker_->blockSignals(false);
  tabs_->setSelected(tabIndex);
  list_->setVisible(!p.rows.empty());
  emptyText_->setVisible(p.rows.empty());
  if (!p.rows.empty()) list_->setRows(p.rows, p.totalSeconds);
  emptyText_->setText(qt(p.emptyText));
}

void SessionBreakdownSheet::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const bool dark = Palette::appearance() == Appearance::dark;
  paintRoundedSurface(painter, QRectF(rect()), kCornerRadius, Palette::color(NamedColor::windowBackground),
                      dark ? QColor(255, 255, 255, 28) : QColor(0, 0, 0, 38));
}

}  // namespace lanternmoss
