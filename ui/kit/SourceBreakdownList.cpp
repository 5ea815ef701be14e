#include "ui/kit/SourceBreakdownList.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/kit/Accessibility.hpp"
#include "ui/kit/FocusRing.hpp"
#include "ui/kit/KeyedRows.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/LineLimitedLabel.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/kit/QuickRuleClassificationBar.hpp"
#include "ui/kit/RoundedSurface.hpp"
#include "ui/kit/RuleBadges.hpp"
#include "ui/kit/Typography.hpp"

namespace lanternmoss {

namespace {

// The editor's panel: the primary colour at 0.045 with a 0.08 line.
class EditorPanel : public QWidget {
 public:
  explicit EditorPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("sourceRuleEditor");
    setAttribute(Qt::WA_TranslucentBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    paintRoundedSurface(painter, QRectF(rect()), 16, Palette::color(NamedColor::primary, 0.045),
                        Palette::color(NamedColor::primary, 0.08));
  }
};

QFont nameFont(bool semibold) {
  return Typography::font(TextStyle::subheadline, semibold ? FontWeight::semibold : FontWeight::regular);
}

}  // namespace

SourceBreakdownRow::SourceBreakdownRow(const SourceBreakdownRowPresentation& row, ClassifyAction onClassify,
                                       QWidget* parent)
    : QWidget(parent), onClassify_(std::move(onClassify)) {
  setObjectName("sourceBreakdownRow");
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  column_->setSpacing(14);

  auto* top = new QHBoxLayout;
  top->setSpacing(0);
  auto* left = new QVBoxLayout;
  left->setSpacing(8);
  name_ = makeLineLimitedLabel({}, nameFont(false), NamedColor::primary, 2, this);
  name_->setObjectName("sourceName");
  left->addWidget(name_);
  badges_ = new QHBoxLayout;
  badges_->setSpacing(8);
  badges_->addStretch(1);
  left->addLayout(badges_);
  // The name keeps its room before the numbers do.
  top->addLayout(left, 1);
  // The stack's two gaps of 16 around a spacer of at least 12.
  top->addSpacing(16 + 12 + 16);
  auto* right = new QVBoxLayout;
  right->setSpacing(4);
  share_ =
      makeLabel({}, Typography::monospacedDigits(TextStyle::caption, FontWeight::regular), NamedColor::secondary, this);
  share_->setObjectName("sourceShare");
  share_->setAlignment(Qt::AlignRight);
  right->addWidget(share_, 0, Qt::AlignRight);
  duration_ = makeLabel({}, Typography::monospacedDigits(TextStyle::subheadline, FontWeight::regular),
                        NamedColor::secondary, this);
  duration_->setObjectName("sourceDuration");
  duration_->setAlignment(Qt::AlignRight);
  right->addWidget(duration_, 0, Qt::AlignRight);
  right->addStretch(1);
  top->addLayout(right);
  column_->addLayout(top);
  apply(row);
}

void SourceBreakdownRow::setPresentation(const SourceBreakdownRowPresentation& row) {
  if (row != row_) apply(row);
}

void SourceBreakdownRow::apply(const SourceBreakdownRowPresentation& row) {
  const bool badgesChanged =
      row.stateBadge != row_.stateBadge || row.savedRuleBadge != row_.savedRuleBadge || badges_->count() == 1;
  row_ = row;
  name_->setText(QString::fromStdString(row.nameText));
  name_->setFont(nameFont(row.nameIsSemibold));
  share_->setText(QString::fromStdString(row.shareText));
  duration_->setText(QString::fromStdString(row.durationText));
  accessibility::setName(*this, QString::fromStdString(row.nameText));
  if (badgesChanged) {
    // The stretch stays last.
    while (badges_->count() > 1) {
      QLayoutItem* item = badges_->takeAt(0);
      delete item->widget();
      delete item;
    }
    int at = 0;
    if (row.stateBadge) badges_->insertWidget(at++, new SourceStateBadge(*row.stateBadge, this));
    if (row.savedRuleBadge) badges_->insertWidget(at++, new SavedRuleBadge(*row.savedRuleBadge, this));
  }
  if (row.showsRuleEditor) {
    if (!editor_) makeEditor();
    editorStatus_->setText(QString::fromStdString(row.editorStatusText));
    bar_->setRuleTarget(*row.ruleTarget, row.savedClassification);
    editor_->show();
  } else if (editor_) {
    editor_->hide();
  }
}

void SourceBreakdownRow::makeEditor() {
  editor_ = new EditorPanel(this);
  auto* layout = new QVBoxLayout(editor_);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(10);
  auto* status = new QHBoxLayout;
  status->setSpacing(10);
  auto* title = makeLabel("Future sessions", Typography::font(TextStyle::caption, FontWeight::semibold),
                          NamedColor::secondary, editor_);
  title->setObjectName("sourceRuleEditorTitle");
  status->addWidget(title);
  editorStatus_ = makeLabel({}, Typography::font(TextStyle::caption), NamedColor::secondary, editor_);
  editorStatus_->setObjectName("sourceRuleEditorStatus");
  status->addWidget(editorStatus_);
  status->addStretch(1);
  layout->addLayout(status);
  bar_ = new QuickRuleClassificationBar(
      *row_.ruleTarget, row_.savedClassification,
      [this](RuleClassification classification) {
        // The target as the row shows it now.
        if (onClassify_ && row_.ruleTarget) onClassify_(*row_.ruleTarget, classification);
      },
      editor_);
  layout->addWidget(bar_);
  column_->addWidget(editor_);
}

void SourceBreakdownRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintRoundedSurface(painter, QRectF(rect()), kCornerRadius, Palette::color(NamedColor::primary, 0.03),
                      Palette::color(NamedColor::primary, 0.08));
}

SourceBreakdownList::SourceBreakdownList(bool usesScrollView, SourceBreakdownRow::ClassifyAction onClassify,
                                         QWidget* parent)
    : QWidget(parent), onClassify_(std::move(onClassify)) {
  setObjectName("sourceBreakdownList");
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* rows = new QWidget(this);
  rows->setObjectName("sourceBreakdownRows");
  rows->setAttribute(Qt::WA_TranslucentBackground);
  column_ = new QVBoxLayout(rows);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(kSpacing);
  column_->addStretch(1);
  if (usesScrollView) {
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("sourceBreakdownScroll");
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setMinimumHeight(kScrollMinimumHeight);
    scroll_->setMaximumHeight(kScrollMaximumHeight);
    // A stop of the keyboard whose arrows scroll the rows: ringed like a control when it has the
    // focus.
    FocusRing::setShape(*scroll_, 12);
    scroll_->setWidget(rows);
    // The scroll area fills what it holds; filled, the see-through rows would count as opaque
    // and hide the card behind them, leaving whatever was drawn there before.
    rows->setAutoFillBackground(false);
    outer->addWidget(scroll_);
  } else {
    outer->addWidget(rows);
  }
}

void SourceBreakdownList::setRows(const std::vector<SourceBreakdownRowModel>& models, double totalSeconds) {
  const bool canClassify = static_cast<bool>(onClassify_);
  std::vector<SourceBreakdownRowPresentation> rows;
  rows.reserve(models.size());
  for (const SourceBreakdownRowModel& model : models)
    rows.push_back(SourceBreakdownRowPresentation::make(model, totalSeconds, canClassify));
  QWidget* container = column_->parentWidget();
  updateKeyedRows(*column_, rowsByID_, rows, [this, container](const SourceBreakdownRowPresentation& row) {
    return new SourceBreakdownRow(row, onClassify_, container);
  });
}

std::vector<SourceBreakdownRow*> SourceBreakdownList::rows() const {
  return keyedRowsInOrder<SourceBreakdownRow>(*column_);
}

}  // namespace lanternmoss
