#include "app/TestHook.hpp"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "app/LanternmossApp.hpp"
#include "app/MainWindow.hpp"
#include "app/TrayController.hpp"
#include "model/Json.hpp"
#include "platform/gui/StatusNotifierItem.hpp"
#include "ui/kit/AmbientMotion.hpp"
#include "ui/kit/FocusRing.hpp"
#include "ui/kit/SheetHost.hpp"
#include "ui/kit/SpringAnimation.hpp"
#include "ui/kit/TextField.hpp"

namespace lanternmoss {

namespace {

Json geometryOf(const QRect& rect) {
  return Json{{"x", rect.x()}, {"y", rect.y()}, {"width", rect.width()}, {"height", rect.height()}};
}

std::string textOf(const QWidget& widget) {
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) return label->text().toStdString();
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) return button->text().toStdString();
  if (const auto* field = qobject_cast<const QLineEdit*>(&widget)) return field->text().toStdString();
  if (const auto* picker = qobject_cast<const QComboBox*>(&widget)) return picker->currentText().toStdString();
  if (const auto* editor = qobject_cast<const QPlainTextEdit*>(&widget)) return editor->toPlainText().toStdString();
  if (widget.isWindow()) return widget.windowTitle().toStdString();
  return {};
}

Json describe(const QWidget& widget) {
  Json entry = Json::object();
  entry["objectName"] = widget.objectName().toStdString();
  entry["class"] = widget.metaObject()->className();
  entry["text"] = textOf(widget);
  entry["accessibleName"] = widget.accessibleName().toStdString();
  entry["toolTip"] = widget.toolTip().toStdString();
  entry["enabled"] = widget.isEnabled();
  const auto* button = qobject_cast<const QAbstractButton*>(&widget);
  entry["checked"] = button && button->isChecked();
  entry["focused"] = widget.hasFocus();
  // The example a field draws while it is empty.
  if (const auto* field = qobject_cast<const TextField*>(&widget)) entry["hint"] = field->hint().toStdString();
  // Whether a label draws its text as markup, so a test can tell data shown as it is.
  if (const auto* label = qobject_cast<const QLabel*>(&widget))
    entry["richText"] = label->textFormat() == Qt::RichText ||
                        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
  // In screen coordinates, so widgets of different windows compare.
  entry["geometry"] = geometryOf(QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()));
  return entry;
}

// The sheets that show, each over the content of its host's parent.
std::vector<const SheetHost*> shownSheetHosts() {
  std::vector<const SheetHost*> hosts;
  for (QWidget* widget : QApplication::allWidgets())
    if (const auto* host = qobject_cast<const SheetHost*>(widget); host && host->isVisible() && host->current())
      hosts.push_back(host);
  return hosts;
}

// Under a shown sheet's backdrop, where no click reaches.
bool isCoveredBySheet(const QWidget& widget, const std::vector<const SheetHost*>& hosts) {
  for (const SheetHost* host : hosts)
    if (host->parentWidget() && host->parentWidget()->isAncestorOf(&widget) && !host->isAncestorOf(&widget))
      return true;
  return false;
}

// The sheet in front: one that shows no other sheet over it.
const QWidget* frontSheet(const std::vector<const SheetHost*>& hosts) {
  for (const SheetHost* host : hosts)
    if (!isCoveredBySheet(*host->current(), hosts)) return host->current();
  return nullptr;
}

struct Found {
  QWidget* widget = nullptr;
  std::string error;
};

// The widget a command names: "NAME", or "SCOPE/NAME" with the scope "sheet" (the sheet in
// front) or a window's objectName. Of the widgets with that name a shown one wins, one in the
// sheet in front before any other, and one a sheet covers is refused as a user could not reach
// it either; a hidden one is found only when none shows.
Found findWidget(const std::string& spec) {
  std::string scopeName;
  std::string name = spec;
  if (const auto slash = spec.find('/'); slash != std::string::npos) {
    scopeName = spec.substr(0, slash);
    name = spec.substr(slash + 1);
  }
  const std::vector<const SheetHost*> hosts = shownSheetHosts();
  const QWidget* scope = nullptr;
  if (scopeName == "sheet") {
    scope = frontSheet(hosts);
    if (!scope) return {nullptr, "No sheet shows."};
  } else if (!scopeName.empty()) {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->objectName() == QString::fromStdString(scopeName)) scope = window;
    if (!scope) return {nullptr, "No window named \"" + scopeName + "\"."};
  }
  const QString wanted = QString::fromStdString(name);
  const QWidget* front = frontSheet(hosts);
  QWidget* inFront = nullptr;
  QWidget* shown = nullptr;
  QWidget* covered = nullptr;
  QWidget* hidden = nullptr;
  for (QWidget* widget : QApplication::allWidgets()) {
    if (widget->objectName() != wanted) continue;
    if (scope && widget != scope && !scope->isAncestorOf(widget)) continue;
    if (!widget->isVisible()) {
      hidden = widget;
    } else if (isCoveredBySheet(*widget, hosts)) {
      covered = widget;
    } else if (front && front->isAncestorOf(widget)) {
      inFront = widget;
    } else if (!shown) {
      shown = widget;
    }
  }
  if (inFront) return {inFront, {}};
  if (shown) return {shown, {}};
  if (covered) return {nullptr, "\"" + spec + "\" is covered by a sheet."};
  if (hidden) return {hidden, {}};
  return {nullptr, "No widget named \"" + spec + "\"."};
}

QAction* findAction(const std::string& name) {
  const QString wanted = QString::fromStdString(name);
  for (QWidget* widget : QApplication::allWidgets())
    for (QAction* action : widget->findChildren<QAction*>(wanted, Qt::FindDirectChildrenOnly))
      if (action->objectName() == wanted) return action;
  return nullptr;
}

QAction* actionForShortcut(const QKeySequence& sequence) {
  for (QWidget* widget : QApplication::allWidgets())
    for (QAction* action : widget->actions())
      if (action->isEnabled() && action->shortcuts().contains(sequence)) return action;
  for (QWidget* widget : QApplication::allWidgets())
    for (QAction* action : widget->findChildren<QAction*>())
      if (action->isEnabled() && action->shortcuts().contains(sequence)) return action;
  return nullptr;
}

InstanceReply fail(const std::string& why) { return {false, why}; }

}  // namespace

bool TestHook::isEnabled() {
  const char* value = std::getenv("LANTERNMOSS_TEST_HOOKS");
  return value && std::string_view(value) == "1";
}

std::string TestHook::dumpUI() const {
  Json windows = Json::array();
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible()) continue;
    Json entry = describe(*window);
    entry["title"] = window->windowTitle().toStdString();
    // Whether its animations and its refreshes run: shown, not minimised, not covered.
    entry["seen"] = AmbientMotion::instance().canBeSeen(*window);
    Json widgets = Json::array();
    for (QWidget* child : window->findChildren<QWidget*>())
      if (child->isVisible()) widgets.push_back(describe(*child));
    entry["widgets"] = std::move(widgets);
    windows.push_back(std::move(entry));
  }
  const TrayController& tray = app_.tray();
  Json trayEntry = Json::object();
  trayEntry["objectName"] = tray.iconName().toStdString();
  trayEntry["visible"] = tray.iconVisible();
  trayEntry["available"] = tray.trayAvailable();
  trayEntry["toolTip"] = tray.iconToolTip().toStdString();
  trayEntry["accessibleName"] = tray.label().accessibilityLabel;
  trayEntry["title"] = tray.label().title;
  trayEntry["timer"] = tray.label().timer ? Json(*tray.label().timer) : Json(nullptr);
  trayEntry["symbol"] = tray.label().symbolName;
  trayEntry["geometry"] = geometryOf(tray.iconGeometry());
  if (const StatusNotifierItem* item = tray.statusNotifierItem()) {
    trayEntry["statusNotifierItem"] = item->serviceName().toStdString();
    trayEntry["registered"] = item->isRegistered();
  }
  Json dump = Json::object();
  dump["windows"] = std::move(windows);
  dump["tray"] = std::move(trayEntry);
  // The control with the keyboard focus, and the one the focus ring is drawn around.
  const auto nameOf = [](const QWidget* widget) {
    return widget ? Json(widget->objectName().toStdString()) : Json(nullptr);
  };
  dump["focus"] = nameOf(QApplication::focusWidget());
  dump["motionReduced"] = SpringAnimation::isMotionReduced();
  dump["focusRing"] = nameOf(FocusRing::ringedControl());
  return writeJson(dump);
}

InstanceReply TestHook::handle(const std::vector<std::string>& command) {
  if (command.empty()) return fail("No command.");
  const std::string& verb = command[0];
  if (verb == "dump-ui") return {true, dumpUI()};
  if (verb == "show-panel") {
    app_.showStatusPanel();
    return {true, {}};
  }
  if (verb == "click-tray") {
    // What a click on the tray icon does.
    app_.tray().activateIcon();
    return {true, {}};
  }
  if (verb == "close-window") {
    // As the window's close button does: the window goes, the program stays in the tray.
    QTimer::singleShot(0, &app_.mainWindow(), &QWidget::close);
    return {true, {}};
  }
  if (verb == "show-window") {
    // As starting the program again does.
    app_.revealMainWindow();
    return {true, {}};
  }
  if (verb == "click" && command.size() == 2) {
    // Queued, so that what the click does (even quitting) happens after the reply.
    const Found found = findWidget(command[1]);
    if (QWidget* widget = found.widget) {
      auto* button = qobject_cast<QAbstractButton*>(widget);
      if (!button) return fail("\"" + command[1] + "\" is not a button.");
      if (!button->isVisible() || !button->isEnabled()) return fail("\"" + command[1] + "\" cannot be clicked.");
      QTimer::singleShot(0, button, &QAbstractButton::click);
      return {true, {}};
    }
    if (command[1].find('/') == std::string::npos)
      if (QAction* action = findAction(command[1])) {
        QTimer::singleShot(0, action, &QAction::trigger);
        return {true, {}};
      }
    return fail(found.error);
  }
  if (verb == "type" && command.size() == 3) {
    const Found found = findWidget(command[1]);
    QWidget* widget = found.widget;
    if (auto* field = qobject_cast<QLineEdit*>(widget)) {
      field->setFocus();
      field->insert(QString::fromStdString(command[2]));
      return {true, {}};
    }
    if (auto* editor = qobject_cast<QPlainTextEdit*>(widget)) {
      editor->setFocus();
      editor->insertPlainText(QString::fromStdString(command[2]));
      return {true, {}};
    }
    return fail(widget ? "\"" + command[1] + "\" is not a text field." : found.error);
  }
  if (verb == "choose" && command.size() == 3) {
    const Found found = findWidget(command[1]);
    auto* picker = qobject_cast<QComboBox*>(found.widget);
    if (!picker) return fail(found.widget ? "\"" + command[1] + "\" is not a picker." : found.error);
    const int index = picker->findText(QString::fromStdString(command[2]));
    if (index < 0) return fail("\"" + command[1] + "\" offers no \"" + command[2] + "\".");
    picker->setCurrentIndex(index);
    return {true, {}};
  }
  if (verb == "key" && command.size() == 2) {
    const QKeySequence sequence(QString::fromStdString(command[1]));
    if (sequence.isEmpty()) return fail("Unknown key \"" + command[1] + "\".");
    if (QAction* action = actionForShortcut(sequence)) {
      QTimer::singleShot(0, action, &QAction::trigger);
      return {true, {}};
    }
    // An open popup (the status panel) has the keyboard.
    QWidget* target = QApplication::activePopupWidget();
    if (!target) target = QApplication::focusWidget();
    if (!target) target = QApplication::activeWindow();
    if (!target) return fail("No window has the focus.");
    const QKeyCombination combination = sequence[0];
    QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
    QKeyEvent release(QEvent::KeyRelease, combination.key(), combination.keyboardModifiers());
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
    return {true, {}};
  }
  if (verb == "settle" && command.size() == 1) {
    // A few passes: the queued click posts layouts and updates, which post their own. The
    // updates are the loop's requests to draw what changed, so once they have run the window
    // shows what the loop would show; drawing it whole on top would be work the loop never does.
    for (int pass = 0; pass < 4; ++pass) QCoreApplication::sendPostedEvents();
    return {true, {}};
  }
  if (verb == "screenshot" && command.size() == 3) {
    QWidget* window = findWidget(command[1]).widget;
    if (!window || !window->isWindow()) return fail("No window named \"" + command[1] + "\".");
    if (!window->grab().save(QString::fromStdString(command[2]), "PNG"))
      return fail("The picture could not be written.");
    return {true, {}};
  }
  return fail("Unknown command \"" + verb + "\".");
}

}  // namespace lanternmoss
