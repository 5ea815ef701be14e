#include "ui/screens/rules/RuleListCard.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>
#include <memory>

#include "model/TextLimits.hpp"
#include "ui/kit/FocusRing.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/OutlinedPanel.hpp"
#include "ui/kit/QtText.hpp"
#include "ui/kit/RuleBadges.hpp"
#include "ui/kit/SymbolBadge.hpp"
#include "ui/kit/Symbols.hpp"
#include "ui/kit/TextField.hpp"
#include "ui/kit/Typography.hpp"
#include "ui/presenters/SymbolName.hpp"

namespace lanternmoss {

namespace {

enum RowRole { subtitleRole = Qt::UserRole, offRole, classificationRole, idRole };

constexpr int kRowPadding = 7;
constexpr int kRowHorizontalPadding = 8;
constexpr int kRowSpacing = 10;

// One rule per row: title over subtitle, then "Off" and the chip at the trailing edge.
class RuleRowDelegate : public QStyledItemDelegate {
 public:
  explicit RuleRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    const int height = QFontMetrics(title_).height() + 4 + QFontMetrics(subtitle_).height() + 2 * kRowPadding;
    return {0, height};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(option.rect).adjusted(0, 1, 0, -1);
    if (option.state & QStyle::State_Selected) {
      QPainterPath shape;
      shape.addRoundedRect(bounds, 8, 8);
      painter->fillPath(shape, Palette::color(NamedColor::accent, 0.22));
    }
    // The row the arrows start from, while the list has the keyboard: ringed as a control is.
    if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Active)) {
      QPainterPath ring;
      ring.addRoundedRect(bounds.adjusted(1, 1, -1, -1), 7, 7);
      painter->setPen(QPen(FocusRing::color(Palette::appearance()), FocusRing::kLineWidth));
      painter->drawPath(ring);
    }
    QRectF content =
        bounds.adjusted(kRowHorizontalPadding, kRowPadding - 1, -kRowHorizontalPadding, -(kRowPadding - 1));
    const auto classification = static_cast<RuleClassification>(index.data(classificationRole).toInt());
    const CapsuleLabel::Look chip = RuleChip::lookOf(classification);
    const QSize chipSize = CapsuleLabel::sizeFor(chip);
    const QRectF chipArea(content.right() - chipSize.width(), content.center().y() - chipSize.height() / 2.0,
                          chipSize.width(), chipSize.height());
    CapsuleLabel::paint(*painter, chipArea, chip);
    double trailing = chipArea.left() - kRowSpacing;
    if (index.data(offRole).toBool()) {
      const QString off = QString::fromUtf8(RuleListPresentation::offText.data(),
                                            static_cast<qsizetype>(RuleListPresentation::offText.size()));
      const double width = QFontMetricsF(caption_).horizontalAdvance(off);
      painter->setFont(caption_);
      painter->setPen(Palette::color(NamedColor::secondary));
      painter->drawText(QRectF(trailing - width, content.top(), width, content.height()), Qt::AlignVCenter, off);
      trailing -= width + kRowSpacing;
    }
    const QRectF text(content.left(), content.top(), std::max(0.0, trailing - content.left()), content.height());
    const double titleHeight = QFontMetricsF(title_).height();
    painter->setFont(title_);
    painter->setPen(Palette::color(NamedColor::primary));
    painter->drawText(
        QRectF(text.left(), text.top(), text.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(title_).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
    painter->setFont(subtitle_);
    painter->setPen(Palette::color(NamedColor::secondary));
    painter->drawText(
        QRectF(text.left(), text.top() + titleHeight + 4, text.width(), QFontMetricsF(subtitle_).height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(subtitle_).elidedText(index.data(subtitleRole).toString(), Qt::ElideRight, text.width()));
    painter->restore();
  }

 private:
  QFont title_ = Typography::font(TextStyle::body);
  QFont subtitle_ = Typography::font(TextStyle::caption);
  QFont caption_ = Typography::font(TextStyle::caption);
};

}  // namespace

RuleListCard::RuleListCard(std::function<void(const std::string&)> searchEdited,
                           std::function<void(const std::optional<std::string>&)> selected, QWidget* parent)
    : DashboardCard({qt(RuleListPresentation::title), QString(), std::nullopt, 0}, parent),
      searchEdited_(std::move(searchEdited)),
      selected_(std::move(selected)) {
  setObjectName("ruleListCard");
  contentLayout()->setSpacing(14);

  auto* searchRow = new OutlinedPanel(14, this);
  searchRow->setObjectName("ruleSearchRow");
  auto* row = new QHBoxLayout(searchRow);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(10);
  const QFont font = Typography::font(TextStyle::body);
  const int side = QFontMetrics(font).ascent();
  auto* glass = new SymbolBadge("magnifyingglass"_symbol, Palette::color(NamedColor::secondary), Qt::transparent, side,
                                side, searchRow);
  row->addWidget(glass, 0, Qt::AlignVCenter);
  auto* search = new TextField(searchRow, {.bordered = false});
  search_ = search;
  search_->setObjectName("ruleSearchField");
  search_->setFont(font);
  search_->setMaxLength(static_cast<int>(TextLimit::ruleValue));
  search->setHint(qt(RuleListPresentation::searchPlaceholder));
  search_->setAccessibleName(qt(RuleListPresentation::searchPlaceholder));
  searchRow->setField(search_);
  row->addWidget(search_, 1);
  clear_ = new QToolButton(searchRow);
  clear_->setObjectName("ruleSearchClear");
  clear_->setAutoRaise(true);
  clear_->setCursor(Qt::PointingHandCursor);
  clear_->setStyleSheet("QToolButton { border: none; background: transparent; padding: 0; }");
  clear_->setIcon(Symbols::icon("xmark.circle.fill"_symbol, Palette::color(NamedColor::secondary), side));
  clear_->setIconSize({side, side});
  clear_->setAccessibleName(qt(RuleListPresentation::clearAccessibilityLabel));
  clear_->setToolTip(clear_->accessibleName());
  clear_->hide();
  row->addWidget(clear_, 0, Qt::AlignVCenter);
  contentLayout()->addWidget(searchRow);
  connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) { searchEdited_(text.toStdString()); });
  connect(clear_, &QToolButton::clicked, this, [this] { searchEdited_({}); });

  list_ = new QListWidget(this);
  list_->setObjectName("ruleList");
  list_->setAccessibleName("Rules");
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setUniformItemSizes(true);
  list_->setMinimumSize(kListMinimumSide, kListMinimumSide);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setItemDelegate(new RuleRowDelegate(list_));
  list_->setAutoFillBackground(false);
  list_->viewport()->setAutoFillBackground(false);
  list_->installEventFilter(this);
  contentLayout()->addWidget(list_, 1);
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
    if (updating_) return;
    const QList<QListWidgetItem*> chosen = list_->selectedItems();
    if (chosen.isEmpty()) return;
    selected_(chosen.front()->data(idRole).toString().toStdString());
  });
}

void RuleListCard::show(const RuleListPresentation& presentation, const std::string& searchText,
                        const std::optional<std::string>& selectedRuleID) {
  updating_ = true;
  if (!subtitleLabel() || presentation.summary != presentation_.summary || presentation_.rows.empty())
    setOptions({qt(RuleListPresentation::title), QString::fromStdString(presentation.summary), std::nullopt, 0});
  if (subtitleLabel()) subtitleLabel()->setObjectName("ruleListSummary");
  if (search_->text().toStdString() != searchText) search_->setText(QString::fromStdString(searchText));
  clear_->setVisible(presentation.showsClearButton);
  if (presentation.rows != presentation_.rows || list_->count() != static_cast<int>(presentation.rows.size())) {
    list_->clear();
    for (const RuleRowPresentation& row : presentation.rows) {
      auto* item = new QListWidgetItem(QString::fromStdString(row.title));
      item->setData(subtitleRole, QString::fromStdString(row.subtitle));
      item->setData(offRole, row.showsOff);
      item->setData(classificationRole, static_cast<int>(row.classification));
      item->setData(idRole, QString::fromStdString(row.id));
      item->setData(Qt::AccessibleTextRole, QString::fromStdString(row.title));
      list_->addItem(item);
    }
  }
  presentation_ = presentation;
  select(selectedRuleID);
  updating_ = false;
}

void RuleListCard::select(const std::optional<std::string>& id) {
  const QString wanted = id ? QString::fromStdString(*id) : QString();
  for (int i = 0; id && i < list_->count(); ++i) {
    QListWidgetItem* item = list_->item(i);
    if (item->data(idRole).toString() != wanted) continue;
    if (!item->isSelected()) {
      list_->selectionModel()->select(list_->indexFromItem(item), QItemSelectionModel::ClearAndSelect);
      list_->scrollToItem(item);
    }
    placeCurrentRow();
    return;
  }
  // None, or a selected rule the search hides: it stays selected in the editor; the list shows none.
  list_->clearSelection();
  placeCurrentRow();
}

void RuleListCard::placeCurrentRow() {
  const QModelIndexList selected = list_->selectionModel()->selectedIndexes();
  const QModelIndex current = list_->hasFocus() && !selected.isEmpty() ? selected.front() : QModelIndex();
  if (list_->selectionModel()->currentIndex() != current)
    list_->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
}

bool RuleListCard::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_) {
    if (event->type() == QEvent::FocusIn) {
      // Before the list's own handling, which would otherwise start at its first row.
      const QModelIndexList selected = list_->selectionModel()->selectedIndexes();
      if (!selected.isEmpty())
        list_->selectionModel()->setCurrentIndex(selected.front(), QItemSelectionModel::NoUpdate);
    } else if (event->type() == QEvent::FocusOut) {
      list_->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
  }
  return DashboardCard::eventFilter(watched, event);
}

}  // namespace lanternmoss
