#include "ui/kit/TabOrder.hpp"

#include <QApplication>
#include <QLayout>
#include <QScrollArea>
#include <QWidget>
#include <vector>

namespace lanternmoss {

void followLayoutInTabOrder(const QLayout& layout) {
  std::vector<QWidget*> blocks;
  for (int i = 0; i < layout.count(); ++i)
    if (QWidget* widget = layout.itemAt(i)->widget()) blocks.push_back(widget);
  if (blocks.empty()) return;
  // The controls of each block in the order Tab takes them now, block after block. (Qt orders
  // controls only: a container that takes no focus cannot be placed.)
  QWidget* window = blocks.front()->window();
  std::vector<QWidget*> controls;
  for (QWidget* block : blocks) {
    QWidget* widget = window;
    do {
      if ((widget->focusPolicy() & Qt::TabFocus) && (widget == block || block->isAncestorOf(widget)))
        controls.push_back(widget);
      widget = widget->nextInFocusChain();
    } while (widget && widget != window);
  }
  for (std::size_t i = 1; i < controls.size(); ++i) QWidget::setTabOrder(controls[i - 1], controls[i]);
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

}  // namespace lanternmoss
