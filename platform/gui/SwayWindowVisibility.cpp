#include "platform/gui/SwayWindowVisibility.hpp"

#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <optional>
#include <utility>

#include "platform/wayland/SwayIpcWindow.hpp"

namespace lanternmoss {
namespace {

std::optional<SwayIpcAddress> swayOfThisSession() {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) return std::nullopt;
  const char* swaySock = std::getenv("SWAYSOCK");
  // Without a Wayland session there is no sway to find.
  if ((swaySock == nullptr || *swaySock == '\0') && std::getenv("WAYLAND_DISPLAY") == nullptr) return std::nullopt;
  return SwayIpcAddress::find(swaySock != nullptr ? std::optional<std::string>(swaySock) : std::nullopt);
}

}  // namespace

SwayWindowVisibility::SwayWindowVisibility(Covered covered, Logger logger)
    : SwayWindowVisibility(std::move(covered), SwayIpcClient::Connector(), std::move(logger)) {}

SwayWindowVisibility::SwayWindowVisibility(Covered covered, SwayIpcClient::Connector connector, Logger logger)
    : covered_(std::move(covered)), logger_(std::move(logger)) {
  if (!connector) {
    const auto address = swayOfThisSession();
    if (!address) return;
    connector = [address = *address](std::string& why) { return SwayIpcClient::connectTo(address, why); };
  }
  client_ = std::make_unique<SwayIpcClient>(
      std::move(connector), loop_, watch_, logger_,
      SwayIpcClient::Handlers{[this] {
                                treeAsked_ = false;
                                askAgain_ = false;
                                if (client_->send(SwayIpcType::subscribe, R"(["workspace","window"])")) askTree();
                              },
                              [this](const std::vector<SwayIpcFrame>& frames) { take(frames); },
                              // sway gone (or restarted): not covered as far as anyone can tell.
                              [this] {
                                treeAsked_ = false;
                                askAgain_ = false;
                                if (window_) covered_(window_, false);
                              }});
}

SwayWindowVisibility::~SwayWindowVisibility() { stopListening(); }

void SwayWindowVisibility::follow(QWindow& window) {
  if (!active()) return;
  window_ = &window;
  // Its X window's id is what sway's tree names it by.
  window.winId();
  connect(&window, &QWindow::visibleChanged, this, &SwayWindowVisibility::windowShown);
  windowShown(window.isVisible());
}

void SwayWindowVisibility::windowShown(bool shown) {
  if (shown) {
    client_->open();
    return;
  }
  stopListening();
  // Hidden, it is told so by Qt; covered it is not, once it is shown again.
  if (window_) covered_(window_, false);
}

void SwayWindowVisibility::stopListening() {
  if (client_) client_->close();
  treeAsked_ = false;
  askAgain_ = false;
}

void SwayWindowVisibility::askTree() {
  if (treeAsked_) {
    // Asked again once the answer on its way is in: it may predate this change.
    askAgain_ = true;
    return;
  }
  treeAsked_ = client_->send(SwayIpcType::getTree);
}

void SwayWindowVisibility::take(const std::vector<SwayIpcFrame>& frames) {
  for (const SwayIpcFrame& frame : frames) {
    if (frame.is(SwayIpcType::workspaceEvent)) {
      askTree();
    } else if (frame.is(SwayIpcType::windowEvent)) {
      // Once a tree is to be asked again, no event can add to that.
      if (treeAsked_ && askAgain_) continue;
      try {
        // A title, a mark or urgency moves nothing.
        const std::string change = SwayIpcWindowEvent::read(SwayIpcWindow::parsePayload(frame.payload)).change;
        if (change != "title" && change != "mark" && change != "urgent") askTree();
      } catch (const JsonError& error) {
        logger_.notice(std::string("sway's IPC sent a window event that cannot be read (") + error.what() +
                       "); it is left out");
      }
    } else if (frame.is(SwayIpcType::getTree)) {
      takeTree(frame);
    }
    if (!client_->connected()) return;
  }
}

void SwayWindowVisibility::takeTree(const SwayIpcFrame& frame) {
  treeAsked_ = false;
  if (askAgain_) {
    askAgain_ = false;
    askTree();
    return;
  }
  if (!window_) return;
  std::optional<bool> visible;
  try {
    visible = SwayIpcWindow::xWindowVisible(SwayIpcWindow::parsePayload(frame.payload),
                                            static_cast<std::int64_t>(window_->winId()));
  } catch (const JsonError& error) {
    logger_.notice(std::string("sway's IPC sent a tree that cannot be read (") + error.what() + "); it is left out");
    return;
  }
  // A window sway does not list (not mapped yet) is left to Qt.
  covered_(window_, visible.has_value() && !*visible);
}

}  // namespace lanternmoss
