#include "platform/gui/SwayWindowVisibility.hpp"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QWindow>
#include <cstring>
#include <optional>
#include <utility>

namespace lanternmoss {
namespace {

// The IPC's frame: this magic, the payload's length and the message's type, both in the
// machine's own byte order, then the payload (JSON).
constexpr char kMagic[] = "i3-ipc";
constexpr int kMagicLength = 6;
constexpr int kHeaderLength = kMagicLength + 8;
constexpr quint32 kSubscribe = 2;
constexpr quint32 kGetTree = 4;
constexpr quint32 kEvent = 0x80000000u;
constexpr quint32 kWorkspaceEvent = kEvent | 0;
constexpr quint32 kWindowEvent = kEvent | 3;
// A payload larger than this is no answer of sway's: the connection is dropped.
constexpr quint32 kLongestPayload = 64u * 1024 * 1024;

// Whether the X window `id` is in the tree and shown: none when it is not in it.
std::optional<bool> visibleIn(const QJsonObject& node, qint64 id) {
  if (node.value("window").toInteger(-1) == id) return node.value("visible").toBool(true);
  for (const char* children : {"nodes", "floating_nodes"})
    for (const QJsonValue& child : node.value(children).toArray())
      if (const auto found = visibleIn(child.toObject(), id)) return found;
  return std::nullopt;
}

}  // namespace

SwayWindowVisibility::SwayWindowVisibility(Covered covered, const QString& socketPath)
    : covered_(std::move(covered)),
      socketPath_(socketPath.isEmpty() ? qEnvironmentVariable("SWAYSOCK") : socketPath),
      active_(!socketPath_.isEmpty() && QGuiApplication::platformName() == QStringLiteral("xcb")) {}

SwayWindowVisibility::~SwayWindowVisibility() { stopListening(); }

void SwayWindowVisibility::follow(QWindow& window) {
  if (!active_) return;
  window_ = &window;
  // Its X window's id is what sway's tree names it by.
  window.winId();
  connect(&window, &QWindow::visibleChanged, this, &SwayWindowVisibility::windowShown);
  windowShown(window.isVisible());
}

void SwayWindowVisibility::windowShown(bool shown) {
  if (shown) {
    listen();
    return;
  }
  stopListening();
  // Hidden, it is told so by Qt; covered it is not, once it is shown again.
  if (window_) covered_(window_, false);
}

void SwayWindowVisibility::listen() {
  if (socket_ != nullptr) return;
  socket_ = new QLocalSocket(this);
  connect(socket_, &QLocalSocket::readyRead, this, &SwayWindowVisibility::readMessages);
  // sway gone (or restarted): not covered as far as anyone can tell; tried again at the next show.
  connect(socket_, &QLocalSocket::disconnected, this, [this] {
    if (window_) covered_(window_, false);
  });
  socket_->connectToServer(socketPath_);
  if (!socket_->waitForConnected(1000)) {
    stopListening();
    return;
  }
  send(kSubscribe, R"(["workspace","window"])");
  askTree();
}

void SwayWindowVisibility::stopListening() {
  if (socket_ == nullptr) return;
  QLocalSocket* socket = socket_;
  socket_ = nullptr;
  socket->disconnect(this);
  socket->abort();
  socket->deleteLater();
  received_.clear();
  treeAsked_ = false;
  askAgain_ = false;
}

void SwayWindowVisibility::send(quint32 type, const QByteArray& payload) {
  if (socket_ == nullptr) return;
  QByteArray message(kMagic, kMagicLength);
  const auto length = static_cast<quint32>(payload.size());
  message.append(reinterpret_cast<const char*>(&length), sizeof length);
  message.append(reinterpret_cast<const char*>(&type), sizeof type);
  message.append(payload);
  socket_->write(message);
}

void SwayWindowVisibility::askTree() {
  if (treeAsked_) {
    // Asked again once the answer on its way is in: it may predate this change.
    askAgain_ = true;
    return;
  }
  treeAsked_ = true;
  send(kGetTree, {});
}

void SwayWindowVisibility::readMessages() {
  if (socket_ == nullptr) return;
  received_.append(socket_->readAll());
  while (received_.size() >= kHeaderLength) {
    if (std::memcmp(received_.constData(), kMagic, kMagicLength) != 0) return stopListening();
    quint32 length = 0;
    quint32 type = 0;
    std::memcpy(&length, received_.constData() + kMagicLength, sizeof length);
    std::memcpy(&type, received_.constData() + kMagicLength + 4, sizeof type);
    if (length > kLongestPayload) return stopListening();
    if (received_.size() < kHeaderLength + static_cast<qsizetype>(length)) return;
    const QByteArray payload = received_.mid(kHeaderLength, length);
    received_.remove(0, kHeaderLength + length);
    handle(type, payload);
    if (socket_ == nullptr) return;
  }
}

void SwayWindowVisibility::handle(quint32 type, const QByteArray& payload) {
  if (type == kWorkspaceEvent) return askTree();
  if (type == kWindowEvent) {
    // A title, a mark or urgency moves nothing.
    const QString change = QJsonDocument::fromJson(payload).object().value("change").toString();
    if (change != "title" && change != "mark" && change != "urgent") askTree();
    return;
  }
  if (type != kGetTree) return;
  treeAsked_ = false;
  if (askAgain_) {
    askAgain_ = false;
    askTree();
    return;
  }
  if (!window_) return;
  const auto visible = visibleIn(QJsonDocument::fromJson(payload).object(), static_cast<qint64>(window_->winId()));
  // A window sway does not list (not mapped yet) is left to Qt.
  covered_(window_, visible.has_value() && !*visible);
}

}  // namespace lanternmoss
