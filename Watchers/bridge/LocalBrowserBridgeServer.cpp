#include "Watchers/bridge/LocalBrowserBridgeServer.hpp"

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
#include <algorithm>
#include <array>
#include <cerrno>
#include <deque>
#include <future>
#include <system_error>
#include <variant>
#include <vector>

#include "platform/RepeatedEventLog.hpp"

namespace lanternmoss {
namespace {

using ErrorKind = LocalBrowserBridgeServerError::Kind;

// How long an answered connection may keep sending before it is closed anyway. Reading
// on after the answer keeps the kernel from resetting the connection over unread bytes,
// which could destroy the answer before the peer has read it.
constexpr int kLingerMilliseconds = 2000;
// Lingering connections do not count toward the cap, so they have a bound of their own:
// beyond it the oldest ends at once, lest peers that never close use up our descriptors.
constexpr std::size_t kMaximumLingeringConnections = 64;
// Anyone on the machine can have connections refused at will; they are logged as a count.
constexpr double kRefusalLogPeriodSeconds = 60;

int milliseconds(double seconds) { return static_cast<int>(seconds * 1000); }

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
  // Still waiting for its request.
  bool reading() const { return phase_ == Phase::reading; }
  // Its request's head is in, the body may still be on its way.
  bool sentHead() const { return sentHead_; }
  // Reads what the peer has sent and the server has not read yet, without waiting: a request
  // that is whole by then is answered.
  void readWaiting();
  // Ends a connection that has its answer and waits for its peer: what the peer has sent
  // is read first, since closing over unread bytes resets the connection.
  void endLingering();

 private:
  enum class Phase { reading, answering, draining, closed };

  // Reads once; whether more may be waiting.
  bool readOnce();
  void answer(std::string bytes);
  void sendPending();

  int descriptor_;
  BridgeListener& listener_;
  Phase phase_ = Phase::reading;
  bool sentHead_ = false;
  std::string buffer_;
  std::string outgoing_;
  std::size_t sent_ = 0;
  QSocketNotifier* readNotifier_;
  QSocketNotifier* writeNotifier_;
  QTimer* deadline_;  // for the whole request, then for the linger
};

class BridgeListener final : public QObject {
 public:
  explicit BridgeListener(const ServerConfiguration& configuration);

  const ServerConfiguration& configuration() const { return configuration_; }
  char* readBuffer() { return readBuffer_.data(); }

  // Listens on the loopback addresses; the failure's description when it can take none.
  // Of a fixed port, an address that another program holds is tried again now and then.
  std::optional<std::string> listen(std::uint16_t& port);

  void accept(int descriptor);
  // Frees a place for a newcomer; false when every place is answering.
  bool makeRoom();
  // The connection has sent its answer and only waits for its peer to close.
  void lingering(BridgeConnection* connection);
  void release(BridgeConnection* connection);

 private:
  struct Endpoint {
    QHostAddress address;
    std::string name;  // as log lines show it
    std::unique_ptr<LoopbackTcpServer> server;
    bool retrying = false;
  };
  struct ListenFailure {
    QAbstractSocket::SocketError error;
    std::string description;
  };

  std::unique_ptr<LoopbackTcpServer> makeServer();
  std::optional<ListenFailure> listenOn(Endpoint& endpoint, std::uint16_t port);
  std::optional<std::string> listenOnFreePort(std::uint16_t& port);
  void listenOnMissingAddresses();
  static std::string describeFailure(std::uint16_t port, const std::string& reason);

  const ServerConfiguration& configuration_;
  std::array<Endpoint, 2> endpoints_;  // IPv4, then IPv6
  std::uint16_t port_ = 0;
  QTimer listenRetry_;
  // Reading or answering, in the order they came.
  std::deque<BridgeConnection*> active_;
  std::deque<BridgeConnection*> lingering_;
  RepeatedEventLog refusals_;
  QTimer refusalLogFlush_;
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
  QObject::connect(readNotifier_, &QSocketNotifier::activated, this, [this] { readOnce(); });
  QObject::connect(writeNotifier_, &QSocketNotifier::activated, this, [this] { sendPending(); });
  deadline_->setSingleShot(true);
  QObject::connect(deadline_, &QTimer::timeout, this, [this] { close(); });
  deadline_->start(milliseconds(listener.configuration().options.requestTimeoutSeconds));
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

void BridgeConnection::endLingering() {
  // A few reads at most: a peer that keeps sending is not waited for.
  for (int read = 0; read < 4; ++read)
    if (::recv(descriptor_, listener_.readBuffer(), kBridgeReadChunkBytes, MSG_DONTWAIT) <= 0) break;
  close();
}

bool BridgeConnection::readOnce() {
  const ServerConfiguration& configuration = listener_.configuration();
  const ssize_t count = ::recv(descriptor_, listener_.readBuffer(), kBridgeReadChunkBytes, 0);
  if (count < 0) {
    if (errno == EINTR) return true;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return false;
    if (phase_ == Phase::reading)
      configuration.onError(LocalBrowserBridgeServerError(
          ErrorKind::connectionFailed,
          "A browser bridge connection failed while reading (" + std::generic_category().message(errno) + ")"));
    close();
    return false;
  }
  if (phase_ == Phase::draining) {
    if (count == 0) close();
    return false;
  }
  // The head's end may straddle two reads.
  const std::size_t searchFrom = buffer_.size() < 3 ? 0 : buffer_.size() - 3;
  buffer_.append(listener_.readBuffer(), static_cast<std::size_t>(count));
  sentHead_ = sentHead_ || buffer_.find("\r\n\r\n", searchFrom) != std::string::npos;
  auto exchange =
      LocalBrowserBridgeServer::handleReceived(buffer_, count == 0, configuration.allowedOrigins, configuration.clock);
  if (!exchange) return count > 0;
  if (exchange->event) configuration.onEvent(*exchange->event);
  if (exchange->error) configuration.onError(*exchange->error);
  answer(exchange->response.bytes());
  return false;
}

void BridgeConnection::readWaiting() {
  while (phase_ == Phase::reading && readOnce()) {
  }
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
  listener_.lingering(this);
}

BridgeListener::BridgeListener(const ServerConfiguration& configuration)
    : configuration_(configuration),
      endpoints_{Endpoint{QHostAddress(QHostAddress::LocalHost), "127.0.0.1", nullptr},
                 Endpoint{QHostAddress(QHostAddress::LocalHostIPv6), "::1", nullptr}},
      refusals_(configuration.logger, LogLevel::notice, configuration.clock, kRefusalLogPeriodSeconds,
                [](std::uint64_t count) {
                  return "Closed " + std::to_string(count) + " Chrome bridge connection" + (count == 1 ? "" : "s") +
                         " because too many were open";
                }) {
  QObject::connect(&listenRetry_, &QTimer::timeout, this, [this] { listenOnMissingAddresses(); });
  QObject::connect(&refusalLogFlush_, &QTimer::timeout, this, [this] { refusals_.flushIfDue(); });
  refusalLogFlush_.start(milliseconds(kRefusalLogPeriodSeconds));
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

std::string BridgeListener::describeFailure(std::uint16_t port, const std::string& reason) {
  return "The browser bridge could not listen on port " + std::to_string(port) + " (" + reason + ")";
}

std::optional<BridgeListener::ListenFailure> BridgeListener::listenOn(Endpoint& endpoint, std::uint16_t port) {
  auto server = makeServer();
  if (!server->listen(endpoint.address, port))
    return ListenFailure{server->serverError(), server->errorString().toStdString()};
  endpoint.server = std::move(server);
  return std::nullopt;
}

// The machine has no such loopback address (IPv6 turned off, say): nothing to wait for.
bool addressMissing(QAbstractSocket::SocketError error) {
  return error == QAbstractSocket::UnsupportedSocketOperationError ||
         error == QAbstractSocket::SocketAddressNotAvailableError;
}

std::optional<std::string> BridgeListener::listen(std::uint16_t& port) {
  if (port == 0) return listenOnFreePort(port);
  port_ = port;
  std::vector<std::pair<Endpoint*, ListenFailure>> failures;
  for (Endpoint& endpoint : endpoints_)
    if (auto failure = listenOn(endpoint, port)) failures.emplace_back(&endpoint, std::move(*failure));
  if (failures.size() == endpoints_.size()) {
    std::string reasons;
    for (const auto& [endpoint, failure] : failures)
      reasons += (reasons.empty() ? "" : "; ") + endpoint->name + ": " + failure.description;
    return describeFailure(port, reasons);
  }
  // Serve on the address that could be taken; another program may let the other go later.
  for (const auto& [endpoint, failure] : failures) {
    if (addressMissing(failure.error)) {
      configuration_.logger.info("Chrome bridge does not listen on " + endpoint->name +
                                 ": this machine has no such loopback address");
      continue;
    }
    configuration_.logger.notice("Chrome bridge could not listen on " + endpoint->name + " port " +
                                 std::to_string(port) + " (" + failure.description + "); it tries again later");
    endpoint->retrying = true;
    listenRetry_.start(milliseconds(configuration_.options.listenRetrySeconds));
  }
  return std::nullopt;
}

std::optional<std::string> BridgeListener::listenOnFreePort(std::uint16_t& port) {
  Endpoint& ipv4 = endpoints_[0];
  Endpoint& ipv6 = endpoints_[1];
  // The free IPv4 port may be taken on IPv6 by someone else: try anew.
  std::string reason;
  for (int attempt = 0; attempt < 8; ++attempt) {
    ipv4.server.reset();
    ipv6.server.reset();
    if (auto failure = listenOn(ipv4, 0)) return describeFailure(0, failure->description);
    const std::uint16_t bound = ipv4.server->serverPort();
    const auto failure = listenOn(ipv6, bound);
    if (!failure || addressMissing(failure->error)) {
      if (failure)
        configuration_.logger.info("Chrome bridge does not listen on " + ipv6.name +
                                   ": this machine has no such loopback address");
      port = port_ = bound;
      return std::nullopt;
    }
    reason = describeFailure(bound, failure->description);
    if (failure->error != QAbstractSocket::AddressInUseError) break;
  }
  ipv4.server.reset();
  ipv6.server.reset();
  return reason;
}

void BridgeListener::listenOnMissingAddresses() {
  bool missing = false;
  for (Endpoint& endpoint : endpoints_) {
    if (!endpoint.retrying) continue;
    if (listenOn(endpoint, port_)) {
      missing = true;
      continue;
    }
    endpoint.retrying = false;
    configuration_.logger.notice("Chrome bridge now listening on " + endpoint.name + " port " + std::to_string(port_) +
                                 " too");
  }
  if (!missing) listenRetry_.stop();
}

void BridgeListener::accept(int descriptor) {
  // The listeners are bound to loopback addresses only; this second guard keeps any
  // other peer out should that ever change.
  if (!isLoopbackEndpoint(peerHost(descriptor))) {
    ::close(descriptor);
    return;
  }
  if (active_.size() >= configuration_.options.maximumConnections && !makeRoom()) {
    refusals_.record();
    ::close(descriptor);
    return;
  }
  ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) | O_NONBLOCK);
  active_.push_back(new BridgeConnection(descriptor, *this));
}

bool BridgeListener::makeRoom() {
  // Room is kept for the newcomer (the extension, say) at the cost of a peer that holds its
  // place without finishing, so that peers that stall cannot keep it out. Under a flood of
  // connections the server accepts many in a row before it reads any: each one's bytes are read
  // before it may be closed, so a request that is whole by then is answered instead. Closed
  // first is the oldest that has not sent its request's head; a request whose head is in is
  // on its way, and is closed only when every place holds one (the oldest of those goes).
  const std::vector<BridgeConnection*> waiting(active_.begin(), active_.end());
  for (BridgeConnection* connection : waiting) {
    if (!connection->reading()) continue;
    connection->readWaiting();
    if (active_.size() < configuration_.options.maximumConnections) return true;
    if (connection->reading() && !connection->sentHead()) {
      refusals_.record();
      connection->close();
      return true;
    }
  }
  const auto oldest = std::find_if(active_.begin(), active_.end(),
                                   [](const BridgeConnection* connection) { return connection->reading(); });
  if (oldest == active_.end()) return false;
  refusals_.record();
  (*oldest)->close();
  return true;
}

void BridgeListener::lingering(BridgeConnection* connection) {
  std::erase(active_, connection);
  lingering_.push_back(connection);
  if (lingering_.size() > kMaximumLingeringConnections) lingering_.front()->endLingering();
}

void BridgeListener::release(BridgeConnection* connection) {
  std::erase(active_, connection);
  if (const auto it = std::find(lingering_.begin(), lingering_.end(), connection); it != lingering_.end())
    lingering_.erase(it);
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
