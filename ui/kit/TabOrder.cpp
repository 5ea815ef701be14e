#include "ui/kit/TabOrder.hpp"

#include <QApplication>
#include <QChildEvent>
#include <QLayout>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace lanternmoss {

namespace {

// Counts what can put Tab out of a layout's order: a widget made or given another parent (its new
// parent hears of it first), and the changes of focus policy said through tabStopsChanged; a
// widget gone leaves the others' order as it was. A screen asks at every refresh, and the walk
// along the window's focus chain (every widget of every screen) is then the largest part of a
// quiet second's refresh; between two such changes its answer stays.
class TabChainChanges : public QObject {
 public:
  static TabChainChanges& instance() {
    static QPointer<TabChainChanges> watching;
    if (!watching) {
      watching = new TabChainChanges(QCoreApplication::instance());
      if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(watching);
    }
    return *watching;
  }
  quint64 count() const { return count_; }
  void add() { ++count_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(event)->child()->isWidgetType()) ++count_;
    return false;
  }

 private:
  using QObject::QObject;
  quint64 count_ = 0;
};

// What the last walk for a layout found in order (or put in order): its widgets and the count of
// changes then.
struct KnownOrder {
  std::vector<QWidget*> blocks;
  quint64 changes = 0;
};

std::map<const QLayout*, KnownOrder>& knownOrders() {
  // Never destroyed: a layout that goes after the process's statics (one a global holds) still
  // forgets itself here as it goes.
  static auto& orders = *new std::map<const QLayout*, KnownOrder>;
  return orders;
}

}  // namespace

void tabStopsChanged() { TabChainChanges::instance().add(); }

void followLayoutInTabOrder(const QLayout& layout) {
  std::vector<QWidget*> blocks;
  for (int i = 0; i < layout.count(); ++i)
    if (QWidget* widget = layout.itemAt(i)->widget()) blocks.push_back(widget);
  if (blocks.empty()) return;
  TabChainChanges& changes = TabChainChanges::instance();
  std::map<const QLayout*, KnownOrder>& known = knownOrders();
  auto found = known.find(&layout);
  if (found != known.end() && found->second.changes == changes.count() && found->second.blocks == blocks) return;
  if (found == known.end()) {
    found = known.emplace(&layout, KnownOrder{}).first;
    QObject::connect(&layout, &QObject::destroyed, [address = &layout] { knownOrders().erase(address); });
  }
  found->second = {blocks, changes.count()};
  // The controls of the blocks in the order Tab takes them now, each with its block's place.
  // (Qt orders controls only: a container that takes no focus cannot be placed.) The chain is
  // left alone when Tab already takes the blocks' controls one after another in the layout's
  // order.
  QWidget* window = blocks.front()->window();
  std::vector<std::pair<std::size_t, QWidget*>> controls;
  bool inOrder = true;
  bool otherSinceLast = false;
  QWidget* widget = window;
  do {
    if (widget->focusPolicy() & Qt::TabFocus) {
      std::optional<std::size_t> place;
      for (const QWidget* inside = widget; inside && !inside->isWindow() && !place; inside = inside->parentWidget())
        if (const auto block = std::find(blocks.begin(), blocks.end(), inside); block != blocks.end())
          place = static_cast<std::size_t>(block - blocks.begin());
      if (!place) {
        otherSinceLast = !controls.empty();
      } else {
        inOrder = inOrder && (controls.empty() || (!otherSinceLast && controls.back().first <= *place));
        otherSinceLast = false;
        controls.emplace_back(*place, widget);
      }
    }
    widget = widget->nextInFocusChain();
  } while (widget && widget != window);
  if (inOrder) return;
  std::stable_sort(controls.begin(), controls.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 1; i < controls.size(); ++i) QWidget::setTabOrder(controls[i - 1].second, controls[i].second);
}

QWidget* firstTabStop(const QWidget& root) {
  // Once round the chain, which is a ring (the root itself is not always on it).
  QWidget* const start = root.nextInFocusChain();
  QWidget* widget = start;
  do {
    // A scroll area's frame takes the keyboard only to scroll; the first control is inside it.
    if (root.isAncestorOf(widget) && widget->isVisible() && widget->isEnabled() &&
        (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy() && !qobject_cast<QScrollArea*>(widget))
      return widget;
    widget = widget->nextInFocusChain();
  } while (widget && widget != start && widget != &root);
  return nullptr;
}

bool keepsFocusInWindow(const QWidget& widget) {
  const QWidget* focused = QApplication::focusWidget();
  return focused && focused->window() == widget.window() && focused->isVisible();
}

std::optional<std::size_t> keyboardPlaceAmongNew(std::size_t place, std::size_t count,
                                                 const std::function<bool(std::size_t)>& canTake) {
  if (count == 0) return std::nullopt;
  place = std::min(place, count - 1);
  if (!canTake(place))
    for (std::size_t i = 0; i < count; ++i)
      if (canTake(i)) place = i;
  if (!canTake(place)) return std::nullopt;
  return place;
}

}  // namespace lanternmoss
