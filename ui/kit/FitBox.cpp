#include "ui/kit/FitBox.hpp"

#include <QLabel>
#include <QPointer>
#include <algorithm>

#include "ui/kit/ItemListLayout.hpp"

namespace lanternmoss {

namespace {

// What a child would take with all the room it wants: a wrapping label its text on one line.
int idealWidth(QLayoutItem& item) {
  int width = item.sizeHint().width();
  if (QWidget* widget = item.widget()) {
    if (auto* label = qobject_cast<QLabel*>(widget); label && label->wordWrap()) {
      const QMargins margins = label->contentsMargins();
      width = label->fontMetrics().horizontalAdvance(label->text()) + margins.left() + margins.right() +
              2 * label->margin() + 1;
    }
    width = std::min(width, widget->maximumWidth());
  }
  return width;
}

int heightAt(QLayoutItem& item, int width) {
  return item.hasHeightForWidth() ? item.heightForWidth(width) : item.sizeHint().height();
}

bool expandsHorizontally(QLayoutItem& item) { return (item.expandingDirections() & Qt::Horizontal) != 0; }

class FitBoxLayout : public ItemListLayout {
 public:
  FitBoxLayout(std::vector<FitBox::Arrangement> arrangements, FitBox* owner)
      : ItemListLayout(owner), owner_(owner), arrangements_(std::move(arrangements)) {}

  int chosen() const { return chosen_; }
  void setAlignment(std::size_t index, Qt::Alignment alignment) {
    if (index >= arrangements_.size() || arrangements_[index].alignment == alignment) return;
    arrangements_[index].alignment = alignment;
    invalidate();
  }

  int arrangementFor(int width) const {
    for (std::size_t i = 0; i + 1 < arrangements_.size(); ++i)
      if (arrangements_[i].orientation == Qt::Vertical || rowWidth(arrangements_[i]) <= width)
        return static_cast<int>(i);
    return static_cast<int>(arrangements_.size()) - 1;
  }

  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    return place(arrangements_[static_cast<std::size_t>(arrangementFor(width))], QRect(0, 0, width, 0), false);
  }
  QSize sizeHint() const override {
    const int width = rowWidth(arrangements_.front());
    return {width, heightForWidth(width)};
  }
  QSize minimumSize() const override {
    int width = 0;
    for (QLayoutItem* item : visible()) width = std::max(width, item->minimumSize().width());
    return {width, heightForWidth(std::max(width, 1))};
  }
  void setGeometry(const QRect& rect) override {
    QLayout::setGeometry(rect);
    const int index = arrangementFor(rect.width());
    place(arrangements_[static_cast<std::size_t>(index)], rect, true);
    if (index != chosen_) {
      chosen_ = index;
      // Children may change their own alignment in answer; let them, after this layout pass.
      QMetaObject::invokeMethod(
          owner_,
          [owner = QPointer<FitBox>(owner_), index] {
            if (owner) Q_EMIT owner->arrangementChanged(index);
          },
          Qt::QueuedConnection);
    }
  }

 private:
  std::vector<QLayoutItem*> visible() const {
    std::vector<QLayoutItem*> result;
    for (QLayoutItem* item : items())
      if (!item->isEmpty()) result.push_back(item);
    return result;
  }

  // A child's place among all children added, shown or not. Not named indexOf: that would
  // override QLayout's, which answers -1, not count(), for an item the layout does not hold.
  int positionOf(const QLayoutItem* item) const {
    return static_cast<int>(std::find(items().begin(), items().end(), item) - items().begin());
  }

  int rowWidth(const FitBox::Arrangement& arrangement) const {
    const std::vector<QLayoutItem*> shown = visible();
    int width = 0;
    for (QLayoutItem* item : shown) width += idealWidth(*item);
    if (shown.size() > 1) width += arrangement.spacing * static_cast<int>(shown.size() - 1);
    return width;
  }

  // Lays the children out in `rect` (when `apply`) and returns the height they take.
  int place(const FitBox::Arrangement& arrangement, const QRect& rect, bool apply) const {
    const std::vector<QLayoutItem*> shown = visible();
    if (arrangement.orientation == Qt::Horizontal) {
      const int extra = std::max(0, rect.width() - rowWidth(arrangement));
      int height = 0;
      std::vector<int> widths;
      for (QLayoutItem* item : shown) {
        widths.push_back(std::min(idealWidth(*item), rect.width()));
        if (positionOf(item) == arrangement.growing) widths.back() += extra;
        height = std::max(height, heightAt(*item, widths.back()));
      }
      if (!apply) return height;
      int x = rect.x();
      for (std::size_t i = 0; i < shown.size(); ++i) {
        const int itemHeight = std::min(height, heightAt(*shown[i], widths[i]));
        const int y = arrangement.alignment & Qt::AlignVCenter ? rect.y() + (height - itemHeight) / 2 : rect.y();
        shown[i]->setGeometry(QRect(x, y, widths[i], itemHeight));
        x += widths[i] + arrangement.spacing;
        // The flexible space counts the children in the order they were added, shown or not.
        if (arrangement.flexibleAfter >= 0 && positionOf(shown[i]) == arrangement.flexibleAfter &&
            arrangement.growing < 0)
          x += extra;
      }
      return height;
    }
    int y = rect.y();
    for (std::size_t i = 0; i < shown.size(); ++i) {
      QLayoutItem& item = *shown[i];
      int width = expandsHorizontally(item) ? rect.width() : std::min(idealWidth(item), rect.width());
      if (QWidget* widget = item.widget()) width = std::min(width, widget->maximumWidth());
      const int height = heightAt(item, width);
      if (apply) {
        const int x = arrangement.alignment & Qt::AlignRight ? rect.right() + 1 - width : rect.x();
        item.setGeometry(QRect(x, y, width, height));
      }
      y += height + (i + 1 < shown.size() ? arrangement.spacing : 0);
    }
    return y - rect.y();
  }

  FitBox* owner_;
  std::vector<FitBox::Arrangement> arrangements_;
  int chosen_ = -1;
};

}  // namespace

std::vector<FitBox::Arrangement> FitBox::rowElseColumn(int rowSpacing, Qt::Alignment rowAlignment, int columnSpacing,
                                                       Qt::Alignment columnAlignment, int flexibleAfter) {
  return {{Qt::Horizontal, rowSpacing, rowAlignment, flexibleAfter}, {Qt::Vertical, columnSpacing, columnAlignment}};
}

FitBox::FitBox(std::vector<Arrangement> arrangements, QWidget* parent) : QWidget(parent) {
  if (arrangements.empty()) arrangements.push_back({Qt::Vertical, 0, Qt::AlignLeft});
  new FitBoxLayout(std::move(arrangements), this);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void FitBox::addWidget(QWidget* widget) { layout()->addWidget(widget); }

void FitBox::setArrangementAlignment(int index, Qt::Alignment alignment) {
  if (index >= 0) static_cast<FitBoxLayout*>(layout())->setAlignment(static_cast<std::size_t>(index), alignment);
}

int FitBox::arrangement() const { return static_cast<FitBoxLayout*>(layout())->chosen(); }

int FitBox::arrangementFor(int width) const { return static_cast<FitBoxLayout*>(layout())->arrangementFor(width); }

}  // namespace lanternmoss
