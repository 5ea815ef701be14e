#include "ui/kit/Accessibility.hpp"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFocusFrame>
#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <optional>
#include <vector>

#include "ui/kit/FormPicker.hpp"
#include "ui/kit/SheetHost.hpp"

namespace lanternmoss::accessibility {

namespace {

constexpr const char* kRoleProperty = "lanternmossAccessibleRole";
constexpr const char* kDecorativeProperty = "lanternmossDecorative";
constexpr const char* kSelectedProperty = "lanternmossSelected";
constexpr const char* kListedPopupProperty = "lanternmossListedPopup";
constexpr const char* kHiddenProperty = "lanternmossHiddenFromTree";
constexpr const char* kLabelledByProperty = "lanternmossLabelledBy";
constexpr const char* kTickingNameProperty = "lanternmossTickingName";
constexpr const char* kAnnouncerName = "lanternmossAnnouncer";

std::optional<QAccessible::Role> roleOf(const QWidget& widget) {
  const QVariant role = widget.property(kRoleProperty);
  if (!role.isValid()) return std::nullopt;
  return static_cast<QAccessible::Role>(role.toInt());
}

std::optional<QString> tickingNameOf(const QWidget& widget) {
  const QVariant name = widget.property(kTickingNameProperty);
  if (!name.isValid()) return std::nullopt;
  return name.toString();
}

bool isDecorativeWithoutName(const QWidget& widget) {
  return widget.property(kDecorativeProperty).toBool() && widget.accessibleName().isEmpty();
}

// The sheet a host shows, when it shows one.
QWidget* shownSheet(const QWidget& widget) {
  const auto* host = qobject_cast<const SheetHost*>(&widget);
  if (!host || host->isHidden()) return nullptr;
  return host->current();
}

bool isShownSheet(const QWidget& widget) {
  const QWidget* parent = widget.parentWidget();
  return parent && shownSheet(*parent) == &widget;
}

// The children a container announces: those Qt lists (no windows, focus frames or menus),
// without decorative pictures; only the sheet host while it shows a sheet, since what the sheet
// covers cannot be used until it closes.
// A window's announcer stays beside a sheet, which may be what it speaks for.
std::vector<QWidget*> announcedChildren(const QWidget& widget) {
  std::vector<QWidget*> children;
  QWidget* sheetHost = nullptr;
  QWidget* announcer = nullptr;
  for (QObject* object : widget.children()) {
    auto* child = qobject_cast<QWidget*>(object);
    if (!child || child->isWindow() || qobject_cast<QFocusFrame*>(child) || qobject_cast<QMenu*>(child)) continue;
    if (child->objectName() == QLatin1StringView(kAnnouncerName)) {
      announcer = child;
    } else if (!sheetHost && shownSheet(*child)) {
      sheetHost = child;
    } else if (!isDecorativeWithoutName(*child) && !child->property(kHiddenProperty).toBool()) {
      children.push_back(child);
    }
  }
  if (sheetHost) children = {sheetHost};
  if (announcer) children.push_back(announcer);
  return children;
}

// A plain widget: a container, a picture, a chart, a sheet, a window of the kit.
class KitWidgetAccessible : public QAccessibleWidget {
 public:
  explicit KitWidgetAccessible(QWidget* widget) : QAccessibleWidget(widget) {}

  QAccessible::Role role() const override {
    if (isShownSheet(*widget())) return QAccessible::Dialog;
    if (const auto role = roleOf(*widget())) return *role;
    if (widget()->isWindow()) return QAccessible::Window;
    return QAccessibleWidget::role();
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    if (isShownSheet(*widget())) state.modal = true;
    return state;
  }

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name)
      if (const auto ticking = tickingNameOf(*widget())) return *ticking;
    return QAccessibleWidget::text(kind);
  }

  int childCount() const override { return static_cast<int>(announcedChildren(*widget()).size()); }

  QAccessibleInterface* child(int index) const override {
    const std::vector<QWidget*> children = announcedChildren(*widget());
    if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
    return QAccessible::queryAccessibleInterface(children[static_cast<std::size_t>(index)]);
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child) return -1;
    const std::vector<QWidget*> children = announcedChildren(*widget());
    for (std::size_t i = 0; i < children.size(); ++i)
      if (children[i] == child->object()) return static_cast<int>(i);
    return -1;
  }
};

// A button of the kit: one control, named by its accessible name or its text, whose painted
// label is not made of parts a screen reader should walk.
class KitButtonAccessible : public QAccessibleWidget {
 public:
  explicit KitButtonAccessible(QAbstractButton* button) : QAccessibleWidget(button) {}

  QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }

  bool isSelectionItem() const {
    const auto role = roleOf(*button());
    return role == QAccessible::ListItem || role == QAccessible::PageTab;
  }

  QAccessible::Role role() const override {
    if (const auto role = roleOf(*button())) return *role;
    return button()->isCheckable() ? QAccessible::CheckBox : QAccessible::PushButton;
  }

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name) {
      if (const auto ticking = tickingNameOf(*button())) return *ticking;
      const QString name = button()->accessibleName();
      return name.isEmpty() ? QString(button()->text()).remove(QLatin1Char('&')) : name;
    }
    return QAccessibleWidget::text(kind);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    if (isSelectionItem()) {
      state.selectable = true;
      state.selected = button()->isChecked();
    } else if (const QVariant selected = button()->property(kSelectedProperty); selected.isValid()) {
      state.checkable = true;
      state.checked = selected.toBool();
    } else if (button()->isCheckable()) {
      state.checkable = true;
      state.checked = button()->isChecked();
    }
    state.pressed = button()->isDown();
    return state;
  }

  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

  QStringList actionNames() const override {
    QStringList names;
    if (button()->isEnabled())
      names << (button()->isCheckable() && !isSelectionItem() ? toggleAction() : pressAction());
    return names + QAccessibleWidget::actionNames();
  }

  void doAction(const QString& action) override {
    if (!button()->isEnabled()) return;
    if (action == pressAction() || action == toggleAction()) {
      button()->click();
      return;
    }
    QAccessibleWidget::doAction(action);
  }

  QStringList keyBindingsForAction(const QString& action) const override {
    if ((action == pressAction() || action == toggleAction()) && !button()->shortcut().isEmpty())
      return {button()->shortcut().toString(QKeySequence::NativeText)};
    return QAccessibleWidget::keyBindingsForAction(action);
  }

  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override {
    auto found = QAccessibleWidget::relations(match);
    if (match & QAccessible::Label) {
      if (auto* label = button()->property(kLabelledByProperty).value<QObject*>())
        if (QAccessibleInterface* labelInterface = QAccessible::queryAccessibleInterface(label))
          found.append({labelInterface, QAccessible::Label});
    }
    return found;
  }
};

// A form's pop-up picker: a combo box named by its label (its accessible name, else the label
// that has it as its buddy) whose text is the chosen option's title, selected while the picker
// has the keyboard; the picker tells the replacement of its text when the option changes, which
// a screen reader reads out as the new value. Its list is its child only while it shows, so a
// closed list's current item is nowhere in the tree. With Qt 6.8 to 6.10, which can tell an
// object's attributes, the option is its "valuetext" too: the reader beside those releases (Orca
// 48) takes a childless combo box's name for its value before its text, and would say the label
// twice. With Qt 6.11 and Orca 51 the attribute undoes an arrow's change of option (seen, cause
// unknown), and Orca 51 reads the text, so there it is not told.
#define LM_PICKER_VALUE_TEXT (QT_VERSION >= QT_VERSION_CHECK(6, 8, 0) && QT_VERSION < QT_VERSION_CHECK(6, 11, 0))
#if LM_PICKER_VALUE_TEXT
using ObjectAttributes = QAccessibleAttributesInterface;
#else
struct ObjectAttributes {};
#endif
class FormPickerAccessible : public QAccessibleWidget, public QAccessibleTextInterface, public ObjectAttributes {
 public:
  explicit FormPickerAccessible(FormPicker* picker) : QAccessibleWidget(picker, QAccessible::ComboBox) {}

  FormPicker* picker() const { return static_cast<FormPicker*>(widget()); }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
#if LM_PICKER_VALUE_TEXT
    if (type == QAccessible::AttributesInterface) return static_cast<QAccessibleAttributesInterface*>(this);
#endif
    return QAccessibleWidget::interface_cast(type);
  }

#if LM_PICKER_VALUE_TEXT
  QList<QAccessible::Attribute> attributeKeys() const override { return {QAccessible::Attribute::Custom}; }
  QVariant attributeValue(QAccessible::Attribute key) const override {
    if (key != QAccessible::Attribute::Custom) return {};
    return QVariant::fromValue(QHash<QString, QString>{{ QStringLiteral("valuetext"), picker()->currentText() }});
  }
#endif

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) return picker()->currentText();
    return QAccessibleWidget::text(kind);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    state.expanded = picker()->isListShown();
    state.hasPopup = true;
    return state;
  }

  int childCount() const override { return picker()->isListShown() ? 1 : 0; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 && childCount() == 1 ? QAccessible::queryAccessibleInterface(picker()->view()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child && childCount() == 1 && child->object() == picker()->view() ? 0 : -1;
  }

  QStringList actionNames() const override {
    QStringList names;
    if (picker()->isEnabled()) names << showMenuAction();
    return names + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action == showMenuAction() || action == pressAction()) {
      if (picker()->isEnabled()) picker()->showPopup();
      return;
    }
    QAccessibleWidget::doAction(action);
  }

  // The chosen option's title, read-only.
  QString text(int start, int end) const override { return picker()->currentText().mid(start, end - start); }
  int characterCount() const override { return static_cast<int>(picker()->currentText().size()); }
  int selectionCount() const override { return picker()->hasFocus() && characterCount() > 0 ? 1 : 0; }
  void selection(int index, int* start, int* end) const override {
    *start = 0;
    *end = index == 0 && selectionCount() == 1 ? characterCount() : 0;
  }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }
};

// The application: its ordinary windows as Qt lists them, and the popups marked as windows of
// their own.
class KitApplicationAccessible : public QAccessibleApplication {
 public:
  static std::vector<QWidget*> listedPopups() {
    std::vector<QWidget*> popups;
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->isVisible() && window->windowType() == Qt::Popup && window->property(kListedPopupProperty).toBool())
        popups.push_back(window);
    return popups;
  }

  int childCount() const override {
    return QAccessibleApplication::childCount() + static_cast<int>(listedPopups().size());
  }

  QAccessibleInterface* child(int index) const override {
    const int ordinary = QAccessibleApplication::childCount();
    if (index < ordinary) return QAccessibleApplication::child(index);
    const std::vector<QWidget*> popups = listedPopups();
    const int popup = index - ordinary;
    if (popup < 0 || popup >= static_cast<int>(popups.size())) return nullptr;
    return QAccessible::queryAccessibleInterface(popups[static_cast<std::size_t>(popup)]);
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    const int ordinary = QAccessibleApplication::indexOfChild(child);
    if (ordinary >= 0 || !child) return ordinary;
    const std::vector<QWidget*> popups = listedPopups();
    for (std::size_t i = 0; i < popups.size(); ++i)
      if (popups[i] == child->object()) return QAccessibleApplication::childCount() + static_cast<int>(i);
    return -1;
  }

  QAccessibleInterface* focusChild() const override {
    if (QWidget* popup = QApplication::activePopupWidget(); popup && popup->property(kListedPopupProperty).toBool())
      return QAccessible::queryAccessibleInterface(popup);
    return QAccessibleApplication::focusChild();
  }
};

bool isOwnButtonClass(const QObject& object) {
  const QLatin1StringView name(object.metaObject()->className());
  return name == QLatin1StringView("QAbstractButton") || name.startsWith(QLatin1StringView("lanternmoss::"));
}

QAccessibleInterface* kitInterface(const QString& key, QObject* object) {
  if (!object) return nullptr;
  if (object == QCoreApplication::instance()) {
    return key == QLatin1StringView(object->metaObject()->className()) ? new KitApplicationAccessible : nullptr;
  }
  if (!object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  // The first call names the object's own class: the kit's buttons are answered there, before
  // Qt's own button interface would be.
  if (key == QLatin1StringView(object->metaObject()->className())) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget); button && isOwnButtonClass(*object))
      return new KitButtonAccessible(button);
    if (auto* picker = qobject_cast<FormPicker*>(widget)) return new FormPickerAccessible(picker);
  }
  // Plain widgets reach the last class, QWidget; the classes of Qt's own controls (labels,
  // fields, scroll areas, ...) have been answered by Qt before.
  if (key == QLatin1StringView("QWidget")) return new KitWidgetAccessible(widget);
  return nullptr;
}

// The application's own interface may have been made before the factory was there.
void replaceApplicationInterface() {
  QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(QCoreApplication::instance());
  if (!existing || dynamic_cast<KitApplicationAccessible*>(existing)) return;
  QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
  QAccessible::queryAccessibleInterface(QCoreApplication::instance());
}

}  // namespace

void install() {
  static bool installed = false;
  if (installed || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  installed = true;
  QAccessible::installFactory(&kitInterface);
  replaceApplicationInterface();
}

void setRole(QWidget& widget, QAccessible::Role role) {
  install();
  widget.setProperty(kRoleProperty, static_cast<int>(role));
}

void setSelected(QWidget& widget, bool selected) {
  install();
  const QVariant before = widget.property(kSelectedProperty);
  widget.setProperty(kSelectedProperty, selected);
  if (before.isValid() && before.toBool() == selected) return;
  QAccessible::State changed;
  changed.checked = true;
  QAccessibleStateChangeEvent event(&widget, changed);
  QAccessible::updateAccessibility(&event);
}

void setDecorative(QWidget& widget) {
  install();
  widget.setProperty(kDecorativeProperty, true);
}

void hideFromTree(QWidget& widget) {
  install();
  widget.setProperty(kHiddenProperty, true);
}

void listPopupWindow(QWidget& window) {
  install();
  window.setProperty(kListedPopupProperty, true);
}

void nameScrollAreas(QWidget& root, const QString& name) {
  for (QAbstractScrollArea* area : root.findChildren<QAbstractScrollArea*>()) {
    // Lists and text fields have names of their own.
    if (qobject_cast<QScrollArea*>(area) && area->accessibleName().isEmpty()) area->setAccessibleName(name);
    const QString scrolled = area->accessibleName().isEmpty() ? name : area->accessibleName();
    for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
      if (bar && bar->accessibleName().isEmpty()) bar->setAccessibleName(scrolled);
  }
}

void setName(QWidget& widget, const QString& name) {
  if (widget.accessibleName() != name) widget.setAccessibleName(name);
}

void setDescription(QWidget& widget, const QString& description) {
  if (widget.accessibleDescription() != description) widget.setAccessibleDescription(description);
}

void setTickingName(QWidget& widget, const QString& name) {
  install();
  widget.setProperty(kTickingNameProperty, name);
}

void setLabelledBy(QWidget& widget, QWidget& label) {
  install();
  widget.setProperty(kLabelledByProperty, QVariant::fromValue(static_cast<QObject*>(&label)));
  QObject::connect(&label, &QObject::destroyed, &widget,
                   [target = &widget] { target->setProperty(kLabelledByProperty, QVariant()); });
}

void announce(QWidget& source, const QString& message) {
  install();
  if (message.isEmpty()) return;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  QAccessibleAnnouncementEvent event(&source, message);
  QAccessible::updateAccessibility(&event);
#else
  // Before Qt's own announcements, a notification that shows is what readers speak without the
  // keyboard going to it: a named, empty notification in the source's window, shown anew for
  // each message.
  QWidget* window = source.window();
  auto* announcer = window->findChild<QWidget*>(kAnnouncerName, Qt::FindDirectChildrenOnly);
  if (!announcer) {
    announcer = new QWidget(window);
    announcer->setObjectName(kAnnouncerName);
    announcer->setAttribute(Qt::WA_TransparentForMouseEvents);
    announcer->setFocusPolicy(Qt::NoFocus);
    announcer->setGeometry(0, 0, 1, 1);
    setRole(*announcer, QAccessible::Notification);
  }
  announcer->hide();
  announcer->setAccessibleName(message);
  announcer->show();
#endif
}

}  // namespace lanternmoss::accessibility
