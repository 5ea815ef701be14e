#include "app/SingleInstance.hpp"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTimer>
#include <QVariant>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "model/Json.hpp"

namespace lanternmoss {

namespace {

// Set on a connection while its request is being answered.
constexpr const char* kHandling = "handling";
// Set on a connection once its request has been read whole.
constexpr const char* kHeard = "heard";

// Connections taken in one turn of the loop, so that a flood of them leaves it time for the rest.
constexpr int kAcceptsPerTurn = 32;
// How long accepting rests when the process has no descriptor left and no connection to give up.
constexpr std::chrono::milliseconds kDescriptorsPause{100};
// How many starts are remembered: far more than ever wait at once. An id longer than a start
// makes is not kept, so the memory stays small whatever a client sends.
constexpr std::size_t kRecentStarts = 256;
constexpr std::size_t kMaximumStartId = 128;

}  // namespace

SingleInstance::SingleInstance(OpenHandler open, HookHandler hook, QObject* parent)
    : SingleInstance(std::move(open), std::move(hook), Limits{}, parent) {}

SingleInstance::SingleInstance(OpenHandler open, HookHandler hook, Limits limits, QObject* parent)
    : QObject(parent),
      open_(std::move(open)),
      hook_(std::move(hook)),
      limits_(limits),
      logger_(kLogSubsystem, "SingleInstance") {}

SingleInstance::~SingleInstance() {
  if (!listener_.valid()) return;
  delete notifier_;
  listener_.reset();
  // Only the socket this program made: a start that replaced it (which it may only do once this
  // program has let the lock go) must keep its own.
  struct stat status {};
  if (::lstat(path_.c_str(), &status) == 0 && S_ISSOCK(status.st_mode) && status.st_dev == device_ &&
      status.st_ino == inode_)
    ::unlink(path_.c_str());
}

bool SingleInstance::listen(const InstanceLock& lock) {
  if (!lock.held() || listener_.valid()) return false;
  const auto& found = lock.announcedSocket();
  if (!found) {
    logger_.error(
        "No private runtime folder for the socket of later starts; they will say that Lanternmoss cannot be reached");
    return true;
  }
  path_ = *found;
  const auto failed = [this](const std::string& what) {
    logger_.error("Could not listen for later starts of the program at " + path_.string() + ": " + what +
                  "; they will say that it does not answer");
    return false;
  };
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path_.string().size() >= sizeof(address.sun_path)) return failed("the path is too long");
  std::strncpy(address.sun_path, path_.c_str(), sizeof(address.sun_path) - 1);
  // Whatever is there is no program's: the lock says this process is the only one.
  struct stat status {};
  if (::lstat(path_.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return failed("a folder is in its place");
    if (::unlink(path_.c_str()) != 0) return failed(std::strerror(errno));
  }
  FileDescriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!listener.valid()) return failed(std::strerror(errno));
  if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
    return failed(std::strerror(errno));
  if (::chmod(path_.c_str(), 0600) != 0 || ::lstat(path_.c_str(), &status) != 0 ||
      ::listen(listener.get(), SOMAXCONN) != 0) {
    const std::string reason = std::strerror(errno);
    ::unlink(path_.c_str());
    return failed(reason);
  }
  device_ = status.st_dev;
  inode_ = status.st_ino;
  listener_ = std::move(listener);
  notifier_ = new QSocketNotifier(listener_.get(), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &SingleInstance::acceptWaiting);
  return true;
}

void SingleInstance::acceptWaiting() {
  for (int accepted = 0; accepted < kAcceptsPerTurn;) {
    const int descriptor = ::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (descriptor >= 0) {
      serve(descriptor);
      ++accepted;
      continue;
    }
    const int error = errno;
    if (error == EINTR || error == ECONNABORTED) continue;
    if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) {
      // Out of descriptors (or of kernel memory): a connection that has sent nothing gives its
      // own up; without one, the clients wait in the queue a moment, until some are free again.
      if (dropOldestSilent()) continue;
      notifier_->setEnabled(false);
      QTimer::singleShot(kDescriptorsPause, this, [this] {
        if (notifier_) notifier_->setEnabled(true);
      });
    }
    return;
  }
}

bool SingleInstance::dropOldestSilent() {
  for (const QPointer<QLocalSocket>& socket : connections_) {
    if (socket && !socket->property(kHeard).toBool() && socket->state() != QLocalSocket::UnconnectedState) {
      drop(socket);
      return true;
    }
  }
  return false;
}

void SingleInstance::drop(QLocalSocket* socket) {
  if (socket->property(kHandling).toBool()) return;
  socket->abort();
  socket->deleteLater();
}

void SingleInstance::serve(int descriptor) {
  std::erase_if(connections_, [](const QPointer<QLocalSocket>& socket) {
    return !socket || socket->state() == QLocalSocket::UnconnectedState;
  });
  if (connections_.size() >= limits_.maximumConnections && !dropOldestSilent()) {
    // Every place is taken by a request being answered or a reply being read.
    ::close(descriptor);
    return;
  }
  auto* socket = new QLocalSocket(this);
  if (!socket->setSocketDescriptor(descriptor)) {
    ::close(descriptor);
    delete socket;
    return;
  }
  connections_.emplace_back(socket);
  // Handling a request may run an event loop of its own (a hook command that opens a modal
  // dialog), in which the peer can go away: the socket is then kept until the handling is over.
  connect(socket, &QLocalSocket::disconnected, socket, [socket] {
    if (!socket->property(kHandling).toBool()) socket->deleteLater();
  });
  connect(socket, &QLocalSocket::readyRead, this, [this, socket] { receive(socket); });
  // A client that does not send its request in time, or does not take its reply, is let go.
  auto* deadline = new QTimer(socket);
  deadline->setObjectName(QStringLiteral("deadline"));
  deadline->setSingleShot(true);
  connect(deadline, &QTimer::timeout, socket, [socket] { drop(socket); });
  deadline->start(limits_.requestDeadline);
}

void SingleInstance::receive(QLocalSocket* socket) {
  // One request a connection: what comes after it, or while it is handled, is not read.
  if (socket->property(kHandling).toBool() || socket->property(kHeard).toBool()) return;
  if (socket->bytesAvailable() + socket->property("pending").toByteArray().size() >
      static_cast<qint64>(kMaximumInstanceLine)) {
    drop(socket);
    return;
  }
  QByteArray pending = socket->property("pending").toByteArray() + socket->readAll();
  const auto end = pending.indexOf('\n');
  if (end < 0) {
    socket->setProperty("pending", pending);
    return;
  }
  socket->setProperty("pending", QVariant());
  socket->setProperty(kHeard, true);
  auto* deadline = socket->findChild<QTimer*>(QStringLiteral("deadline"), Qt::FindDirectChildrenOnly);
  deadline->stop();
  socket->setProperty(kHandling, true);
  const QPointer<QLocalSocket> connection(socket);
  const InstanceReply reply = answer(pending.left(end).toStdString());
  // Gone with the program meanwhile (it is ending).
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
  deadline->start(limits_.replyDeadline);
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
    if (message.contains("start") && message["start"].is_string() &&
        message["start"].get_ref<const std::string&>().size() <= kMaximumStartId) {
      const std::string start = message["start"].get<std::string>();
      if (std::find(recentStarts_.begin(), recentStarts_.end(), start) != recentStarts_.end()) return {true, {}};
      recentStarts_.push_back(start);
      if (recentStarts_.size() > kRecentStarts) recentStarts_.pop_front();
    }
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
