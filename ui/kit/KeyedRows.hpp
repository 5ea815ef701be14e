#pragma once

// The rows of a list kept by identity: a new list of row values reuses the widget of every
// identity that stays (told its new value, which it ignores when equal), makes widgets for
// new identities, deletes the rest, and puts them in the new order without moving a row that
// is already in its place. So a redraw that changes one row leaves the others alone.

#include <QBoxLayout>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

namespace lanternmoss {

template <class Widget>
using KeyedRowWidgets = std::multimap<std::string, Widget*>;

// `Row` has an `id`; `Widget` has setPresentation(const Row&); `make` builds a widget for a row.
// The rows take the first places of `layout`, before anything else it holds.
template <class Widget, class Row, class Make>
void updateKeyedRows(QBoxLayout& layout, KeyedRowWidgets<Widget>& widgets, const std::vector<Row>& rows, Make make) {
  KeyedRowWidgets<Widget> kept;
  std::vector<Widget*> order;
  order.reserve(rows.size());
  for (const Row& row : rows) {
    Widget* widget = nullptr;
    if (auto found = widgets.find(row.id); found != widgets.end()) {
      widget = found->second;
      widgets.erase(found);
      widget->setPresentation(row);
    } else {
      widget = make(row);
    }
    kept.emplace(row.id, widget);
    order.push_back(widget);
  }
  for (auto& entry : widgets) delete entry.second;
  widgets = std::move(kept);
  for (int index = 0; index < static_cast<int>(order.size()); ++index) {
    Widget* widget = order[static_cast<std::size_t>(index)];
    if (layout.indexOf(widget) == index) continue;
    layout.removeWidget(widget);
    layout.insertWidget(index, widget);
    widget->show();
  }
}

// The layout's widgets of the row type, in order.
template <class Widget>
std::vector<Widget*> keyedRowsInOrder(const QBoxLayout& layout) {
  std::vector<Widget*> rows;
  for (int index = 0; index < layout.count(); ++index)
    if (auto* row = qobject_cast<Widget*>(layout.itemAt(index)->widget())) rows.push_back(row);
  return rows;
}

}  // namespace lanternmoss
