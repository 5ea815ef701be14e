#include "Watchers/LocalBrowserBridgeServer.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <future>
#include <system_error>
#include <variant>
#include <vector>

namespace lanternmoss {
namespace {

using ErrorKind = LocalBrowserBridgeServerError::Kind;

// How long an answered connection may keep sending before it is closed anyway. Reading
// on after the answer keeps the kernel from resetting the connection over unread bytes,
// which could destroy the answer before the peer has read it.
constexpr int kLingerMilliseconds = 2000;

struct ServerConfiguration {
  std::set<std::string> allowedOrigins;
  LocalBrowserBridgeServer::EventHandler onEvent;
  LocalBrowserBridgeServer::ErrorHandler onError;
  const Clock& clock;
  LocalBrowserBridgeServerOptions options;
  Logger logger;
};

// Hands each accepted descriptor over untouched, so the connection is read and written
// with plain system calls: a peer that has finished sending can still get its answer.
class LoopbackTcpServer final : public QTcpServer {
 public:
  explicit LoopbackTcpServer(std::function<void(int)> accept) : accept_(std::move(accept)) {}

 protected:
  void incomingConnection(qintptr descriptor) override { accept_(static_cast<int>(descriptor)); }

 private:
  std::function<void(int)> accept_;
};

std::string peerHost(int descriptor) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getpeername(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&address)->sin_addr, text, sizeof text);
  } else if (address.ss_family == AF_INET6) {
    ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&address)->sin6_addr, text, sizeof text);
  }
  return text;
}

class BridgeListener;

// One request and its answer, on the server's thread.
class BridgeConnection final : public QObject {
 public:
  BridgeConnection(int descriptor, BridgeListener& listener);
  ~BridgeConnection() override;

  // Ends the connection now, answered or not.
  void close();

 private:
  enum class Phase { reading, answering, draining, closed };

  void readable();
  void answer(std::string bytes);
  void sendPending();

  int descriptor_;
  BridgeListener& listener_;
  Phase phase_ = Phase::reading;
  std::string buffer_;
  std::string outgoing_;
  std::size_t sent_ = 0;
  QSocketNotifier* readNotifier_;
  QSocketNotifier* writeNotifier_;
  QTimer* deadline_;
};

class BridgeListener final : public QObject {
 public:
  explicit BridgeListener(const ServerConfiguration& configuration) : configuration_(configuration) {}

  const ServerConfiguration& configuration() const { return configuration_; }
  char* readBuffer() { return readBuffer_.data(); }

  // Listens on both loopback addresses; the failure's description when it cannot.
  std::optional<std::string> listen(std::uint16_t& port);

  void accept(int descriptor);
  void release(BridgeConnection* connection) { connections_.erase(connection); }

 private:
  std::unique_ptr<LoopbackTcpServer> makeServer();
  std::string describeFailure(std::uint16_t port, const QTcpServer& server) const;

  const ServerConfiguration& configuration_;
  std::vector<std::unique_ptr<LoopbackTcpServer>> servers_;
  std::set<BridgeConnection*> connections_;
  std::vector<char> readBuffer_ = std::vector<char>(kBridgeReadChunkBytes);
};

BridgeConnection::BridgeConnection(int descriptor, BridgeListener& listener)
    : QObject(&listener),
      descriptor_(descriptor),
      listener_(listener),
      readNotifier_(new QSocketNotifier(descriptor, QSocketNotifier::Read, this)),
      writeNotifier_(new QSocketNotifier(descriptor, QSocketNotifier::Write, this)),
      deadline_(new QTimer(this)) {
  writeNotifier_->setEnabled(false);
  QObject::connect(readNotifier_, &QSocketNotifier::activated, this, [this] { readable(); });
  QObject::connect(writeNotifier_, &QSocketNotifier::activated, this, [this] { sendPending(); });
  deadline_->setSingleShot(true);
  QObject::connect(deadline_, &QTimer::timeout, this, [this] { close(); });
  deadline_->start(static_cast<int>(listener.configuration().options.requestTimeoutSeconds * 1000));
}

BridgeConnection::~BridgeConnection() {
  // The notifiers go before their descriptor does, so none watches a reused number.
  delete readNotifier_;
  delete writeNotifier_;
  ::close(descriptor_);
}

void BridgeConnection::close() {
  if (phase_ == Phase::closed) return;
  phase_ = Phase::closed;
  readNotifier_->setEnabled(false);
  writeNotifier_->setEnabled(false);
  deadline_->stop();
  listener_.release(this);
  deleteLater();
}

void BridgeConnection::readable() {
  const ServerConfiguration& configuration = listener_.configuration();
  const ssize_t count = ::recv(descriptor_, listener_.readBuffer(), kBridgeReadChunkBytes, 0);
  if (count < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
    if (phase_ == Phase::reading)
      configuration.onError(LocalBrowserBridgeServerError(
          ErrorKind::connectionFailed,
          "A browser bridge connection failed while reading (" + std::generic_category().message(errno) + ")"));
    close();
    return;
  }
  if (phase_ == Phase::draining) {
    if (count == 0) close();
    return;
  }
  buffer_.append(listener_.readBuffer(), static_cast<std::size_t>(count));
  auto exchange =
      LocalBrowserBridgeServer::handleReceived(buffer_, count == 0, configuration.allowedOrigins, configuration.clock);
  if (!exchange) return;
  if (exchange->event) configuration.onEvent(*exchange->event);
  if (exchange->error) configuration.onError(*exchange->error);
  answer(exchange->response.bytes());
}

void BridgeConnection::answer(std::string bytes) {
  phase_ = Phase::answering;
  readNotifier_->setEnabled(false);
  buffer_.clear();
  outgoing_ = std::move(bytes);
  sendPending();
}

void BridgeConnection::sendPending() {
  while (sent_ < outgoing_.size()) {
    const ssize_t count = ::send(descriptor_, outgoing_.data() + sent_, outgoing_.size() - sent_, MSG_NOSIGNAL);
    if (count < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        writeNotifier_->setEnabled(true);
        return;
      }
      close();  // the peer is gone; there is nobody left to answer
      return;
    }
    sent_ += static_cast<std::size_t>(count);
  }
  writeNotifier_->setEnabled(false);
  ::shutdown(descriptor_, SHUT_WR);
  phase_ = Phase::draining;
  readNotifier_->setEnabled(true);
  deadline_->start(kLingerMilliseconds);
}

std::unique_ptr<LoopbackTcpServer> BridgeListener::makeServer() {
  auto server = std::make_unique<LoopbackTcpServer>([this](int descriptor) { accept(descriptor); });
  QTcpServer* raw = server.get();
  QObject::connect(raw, &QTcpServer::acceptError, this, [this, raw](QAbstractSocket::SocketError) {
    configuration_.onError(LocalBrowserBridgeServerError(
        ErrorKind::listenerFailed,
        "The browser bridge stopped accepting connections (" + raw->errorString().toStdString() + ")"));
  });
  return server;
}

std::string BridgeListener::describeFailure(std::uint16_t port, const QTcpServer& server) const {
  return "The browser bridge could not listen on port " + std::to_string(port) + " (" +
         server.errorString().toStdString() + ")";
}

std::optional<std::string> BridgeListener::listen(std::uint16_t& port) {
  // With a free port asked for, the IPv4 one may be taken on IPv6 by someone else: try anew.
  const int attempts = port == 0 ? 8 : 1;
  std::string failure;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    servers_.clear();
    auto ipv4 = makeServer();
    if (!ipv4->listen(QHostAddress(QHostAddress::LocalHost), port)) return describeFailure(port, *ipv4);
    const std::uint16_t bound = ipv4->serverPort();
    servers_.push_back(std::move(ipv4));
    auto ipv6 = makeServer();
    if (ipv6->listen(QHostAddress(QHostAddress::LocalHostIPv6), bound)) {
      servers_.push_back(std::move(ipv6));
      port = bound;
      return std::nullopt;
    }
    const QAbstractSocket::SocketError error = ipv6->serverError();
    if (error == QAbstractSocket::UnsupportedSocketOperationError ||
        error == QAbstractSocket::SocketAddressNotAvailableError) {
      configuration_.logger.info("Chrome bridge listens on IPv4 loopback only: this machine has no IPv6 loopback");
      port = bound;
      return std::nullopt;
    }
    failure = describeFailure(bound, *ipv6);
    if (error != QAbstractSocket::AddressInUseError) break;
  }
  servers_.clear();
  return failure;
}

void BridgeListener::accept(int descriptor) {
  // The listeners are bound to loopback addresses only; this second guard keeps any
  // other peer out should that ever change.
  if (!isLoopbackEndpoint(peerHost(descriptor))) {
    ::close(descriptor);
    return;
  }
  if (connections_.size() >= configuration_.options.maximumConnections) {
    configuration_.logger.debug("Closed a Chrome bridge connection because too many are open");
    ::close(descriptor);
    return;
  }
  ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) | O_NONBLOCK);
  connections_.insert(new BridgeConnection(descriptor, *this));
}

// The listener lives on this thread, with its own event loop, for as long as the server runs.
class BridgeThread final : public QThread {
 public:
  using Opened = std::variant<std::uint16_t, std::string>;  // the port, or why it did not open

  explicit BridgeThread(const ServerConfiguration& configuration) : configuration_(configuration) {
    setObjectName(QStringLiteral("chromeBridge"));
  }

  Opened open() {
    auto opened = promise_.get_future();
    start();
    return opened.get();
  }

 protected:
  void run() override {
    BridgeListener listener(configuration_);
    std::uint16_t port = configuration_.options.port;
    if (auto failure = listener.listen(port)) {
      promise_.set_value(std::move(*failure));
      return;
    }
    configuration_.logger.notice("Chrome bridge listening on port " + std::to_string(port));
    promise_.set_value(port);
    exec();
  }

 private:
  const ServerConfiguration& configuration_;
  std::promise<Opened> promise_;
};

}  // namespace

struct LocalBrowserBridgeServer::Impl {
  ServerConfiguration configuration;
  std::unique_ptr<BridgeThread> thread;
  std::optional<std::uint16_t> port;
};

LocalBrowserBridgeServer::LocalBrowserBridgeServer(std::set<std::string> allowedOrigins, EventHandler onEvent,
                                                   ErrorHandler onError, const Clock& clock,
                                                   LocalBrowserBridgeServerOptions options, Logger logger)
    : impl_(std::make_unique<Impl>(Impl{ServerConfiguration{std::move(allowedOrigins), std::move(onEvent),
                                                            std::move(onError), clock, options, std::move(logger)},
                                        nullptr, std::nullopt})) {}

LocalBrowserBridgeServer::~LocalBrowserBridgeServer() { stop(); }

void LocalBrowserBridgeServer::start() {
  if (impl_->thread) return;
  if (QCoreApplication::instance() == nullptr)
    throw std::logic_error("The browser bridge server needs a QCoreApplication for its event loop");
  auto thread = std::make_unique<BridgeThread>(impl_->configuration);
  BridgeThread::Opened opened = thread->open();
  if (const auto* failure = std::get_if<std::string>(&opened)) {
    thread->wait();
    impl_->configuration.onError(LocalBrowserBridgeServerError(ErrorKind::listenerUnavailable, *failure));
    return;
  }
  impl_->port = std::get<std::uint16_t>(opened);
  impl_->thread = std::move(thread);
}

void LocalBrowserBridgeServer::stop() {
  if (!impl_->thread) return;
  impl_->thread->quit();
  impl_->thread->wait();
  impl_->thread.reset();
  impl_->port.reset();
}

std::optional<std::uint16_t> LocalBrowserBridgeServer::port() const { return impl_->port; }

}  // namespace lanternmoss
