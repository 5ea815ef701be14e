#include "app/SingleInstance.hpp"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QVariant>

#include "model/Json.hpp"

namespace lanternmoss {

namespace {

// Set on a connection while its request is being answered.
constexpr const char* kHandling = "handling";

}  // namespace

SingleInstance::SingleInstance(OpenHandler open, HookHandler hook, QObject* parent)
    : QObject(parent), open_(std::move(open)), hook_(std::move(hook)) {}

SingleInstance::~SingleInstance() {
  if (server_) server_->close();
}

bool SingleInstance::listen() {
  const auto found = instanceSocketPath();
  if (!found) return true;
  const std::filesystem::path& path = *found;
  // A file nobody answers on is what a process that is gone left behind.
  if (std::filesystem::exists(path)) {
    if (sendOpen({})) return false;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(QString::fromStdString(path.string()))) return false;
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) serve(socket);
  });
  return true;
}

void SingleInstance::serve(QLocalSocket* socket) {
  // Handling a request may run an event loop of its own (a hook command that opens a modal
  // dialog), in which the peer can go away: the socket is then kept until the handling is over.
  connect(socket, &QLocalSocket::disconnected, socket, [socket] {
    if (!socket->property(kHandling).toBool()) socket->deleteLater();
  });
  connect(socket, &QLocalSocket::readyRead, this, [this, socket] { receive(socket); });
}

void SingleInstance::receive(QLocalSocket* socket) {
  // One request a connection: what comes after it, or while it is handled, is not read.
  if (socket->property(kHandling).toBool()) return;
  if (socket->bytesAvailable() + socket->property("pending").toByteArray().size() >
      static_cast<qint64>(kMaximumInstanceLine)) {
    socket->abort();
    return;
  }
  QByteArray pending = socket->property("pending").toByteArray() + socket->readAll();
  const auto end = pending.indexOf('\n');
  if (end < 0) {
    socket->setProperty("pending", pending);
    return;
  }
  socket->setProperty("pending", QVariant());
  socket->setProperty(kHandling, true);
  const QPointer<QLocalSocket> connection(socket);
  const InstanceReply reply = answer(pending.left(end).toStdString());
  // Gone with the server meanwhile (the program is ending).
  if (!connection) return;
  connection->setProperty(kHandling, false);
  if (connection->state() != QLocalSocket::ConnectedState) {
    // The peer gave up waiting; nobody is left to answer.
    connection->deleteLater();
    return;
  }
  Json message = Json::object();
  message["ok"] = reply.ok;
  message["output"] = reply.output;
  connection->write(QByteArray::fromStdString(writeJson(message) + "\n"));
  connection->flush();
  connection->disconnectFromServer();
}

InstanceReply SingleInstance::answer(const std::string& line) {
  Json message;
  try {
    message = parseJson(line);
  } catch (const std::exception&) {
    return {false, "The request is not JSON."};
  }
  const auto strings = [](const Json& list) {
    std::vector<std::string> items;
    if (!list.is_array()) return items;
    for (const Json& item : list)
      if (item.is_string()) items.push_back(item.get<std::string>());
    return items;
  };
  if (message.is_object() && message.contains("open")) {
    if (open_) open_(strings(message["open"]));
    return {true, {}};
  }
  if (message.is_object() && message.contains("hook")) {
    if (!hook_) return {false, "Test hooks are off in the running instance."};
    return hook_(strings(message["hook"]));
  }
  return {false, "Unknown request."};
}

}  // namespace lanternmoss
