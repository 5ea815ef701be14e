#include "platform/qt/QtHttpTransport.hpp"

#include <QCoreApplication>
#include <QSslSocket>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

#include "platform/HttpWire.hpp"

namespace lanternmoss {
namespace {

constexpr int kMaximumRedirects = 5;
// What the socket may hold of an answer that we have not read yet: past it, it stops reading
// until we have counted what it holds against the cap.
constexpr qint64 kReadBufferBytes = 64 * 1024;

constexpr const char* kUnresolvedName = "The server's name could not be resolved.";
constexpr const char* kSecureConnectionFailed = "A secure connection to the server could not be made.";

bool isReservedInvalidHost(QString host) {
  if (host.endsWith('.')) host.chop(1);
  host = host.toLower();
  return host == QLatin1String("invalid") || host.endsWith(QLatin1String(".invalid"));
}

bool isRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

int defaultPort(const QUrl& url) { return url.scheme() == QLatin1String("https") ? 443 : 80; }

bool sameOrigin(const QUrl& a, const QUrl& b) {
  return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
         a.port(defaultPort(a)) == b.port(defaultPort(b));
}

// The path and query as the request line carries them.
std::string requestTarget(const QUrl& url) {
  QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
  if (target.isEmpty()) target = "/";
  if (url.hasQuery()) target += "?" + url.query(QUrl::FullyEncoded).toUtf8();
  return target.toStdString();
}

// The Host header: the name (an IPv6 address in brackets) and a port that is not the scheme's own.
std::string hostHeader(const QUrl& url) {
  QString host = url.host(QUrl::EncodeUnicode);
  if (host.contains(':')) host = "[" + host + "]";
  if (url.port() != -1 && url.port() != defaultPort(url)) host += ":" + QString::number(url.port());
  return host.toStdString();
}

HttpError socketError(QAbstractSocket::SocketError code) {
  switch (code) {
    case QAbstractSocket::HostNotFoundError:
      return {HttpErrorKind::connectionFailed, kUnresolvedName};
    case QAbstractSocket::ConnectionRefusedError:
      return {HttpErrorKind::connectionFailed, "The server refused the connection."};
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
      return {HttpErrorKind::connectionFailed, kSecureConnectionFailed};
    default:
      return {HttpErrorKind::connectionFailed, "The connection to the server failed."};
  }
}

// One request in flight, with the connection of its current step (a redirect opens another);
// touched only on the transport's thread.
struct Exchange {
  HttpRequest request;
  QUrl url;
  int redirects = 0;
  HttpTransport::Completion completion;
  QTimer* deadline = nullptr;
  QTcpSocket* socket = nullptr;
  std::optional<HttpResponseReader> reader;
};

}  // namespace

struct QtHttpTransport::Impl {
  explicit Impl(MainLoop& mainLoop) : loop(mainLoop) {}

  MainLoop& loop;
  QThread thread;
  // The receiver of the work posted to the thread, and the parent of every socket and timer.
  QObject* context = nullptr;
  std::unordered_map<Exchange*, std::unique_ptr<Exchange>> exchanges;

  void start(HttpRequest request, Completion completion);
  void connect(Exchange& exchange);
  void closeSocket(Exchange& exchange);
  // Reads what the socket holds; false once the exchange has finished or moved on to a redirect's
  // connection.
  bool readAvailable(Exchange& exchange);
  void socketFailed(Exchange& exchange, QAbstractSocket::SocketError code);
  void answered(Exchange& exchange);
  void finish(Exchange& exchange, HttpResult result);
  void deliver(Completion completion, HttpResult result) {
    loop.post(
        [completion = std::move(completion), result = std::move(result)]() mutable { completion(std::move(result)); });
  }
};

QtHttpTransport::QtHttpTransport(MainLoop& loop) : impl_(std::make_unique<Impl>(loop)) {
  if (QCoreApplication::instance() == nullptr) throw std::logic_error("QtHttpTransport needs a QCoreApplication");
  impl_->context = new QObject;
  impl_->context->moveToThread(&impl_->thread);
  impl_->thread.setObjectName("lm-http");
  impl_->thread.start();
}

QtHttpTransport::~QtHttpTransport() {
  Impl* impl = impl_.get();
  QMetaObject::invokeMethod(
      impl->context,
      [impl] {
        for (auto& [key, exchange] : impl->exchanges) {
          impl->closeSocket(*exchange);
          delete exchange->deadline;
        }
        impl->exchanges.clear();
      },
      Qt::BlockingQueuedConnection);
  impl->thread.quit();
  impl->thread.wait();
  delete impl->context;
}

void QtHttpTransport::send(HttpRequest request, Completion completion) {
  if (std::optional<HttpError> invalid = invalidHttpRequest(request)) {
    impl_->deliver(std::move(completion), std::move(*invalid));
    return;
  }
  // A name under "invalid" never resolves (RFC 6761), and it is what an unconfigured service
  // is given: answered here, so that not even a name lookup leaves the machine for it.
  if (isReservedInvalidHost(QUrl(QString::fromStdString(request.url)).host())) {
    impl_->deliver(std::move(completion), HttpError{HttpErrorKind::connectionFailed, kUnresolvedName});
    return;
  }
  Impl* impl = impl_.get();
  QMetaObject::invokeMethod(
      impl->context,
      [impl, request = std::move(request), completion = std::move(completion)]() mutable {
        impl->start(std::move(request), std::move(completion));
      },
      Qt::QueuedConnection);
}

void QtHttpTransport::Impl::start(HttpRequest request, Completion completion) {
  const QUrl url(QString::fromStdString(request.url), QUrl::StrictMode);
  if (!url.isValid()) {
    deliver(std::move(completion), HttpError{HttpErrorKind::invalidRequest, "The request URL is not valid."});
    return;
  }
  auto owned = std::make_unique<Exchange>();
  Exchange& exchange = *owned;
  exchange.url = url;
  exchange.completion = std::move(completion);
  exchange.deadline = new QTimer(context);
  exchange.deadline->setSingleShot(true);
  exchange.deadline->setTimerType(Qt::PreciseTimer);
  exchange.deadline->setInterval(
      static_cast<int>(std::clamp(std::ceil(request.timeoutSeconds * 1000.0), 1.0, 2'000'000'000.0)));
  exchange.request = std::move(request);
  exchanges.emplace(&exchange, std::move(owned));
  QObject::connect(exchange.deadline, &QTimer::timeout, context, [this, raw = &exchange] {
    finish(*raw, HttpError{HttpErrorKind::timedOut, "The server did not answer in time."});
  });
  exchange.deadline->start();
  connect(exchange);
}

void QtHttpTransport::Impl::connect(Exchange& exchange) {
  const bool secure = exchange.url.scheme() == QLatin1String("https");
  QTcpSocket* socket = nullptr;
  if (secure) {
    if (!QSslSocket::supportsSsl()) {
      finish(exchange, HttpError{HttpErrorKind::connectionFailed, kSecureConnectionFailed});
      return;
    }
    socket = new QSslSocket(context);
  } else {
    socket = new QTcpSocket(context);
  }
  exchange.socket = socket;
  exchange.reader.emplace(exchange.request.method == "HEAD", exchange.request.maximumResponseBytes);
  socket->setReadBufferSize(kReadBufferBytes);

  Exchange* raw = &exchange;
  const auto write = [raw] {
    const QUrl& url = raw->url;
    const std::string bytes = httpRequestBytes(raw->request, requestTarget(url), hostHeader(url));
    raw->socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
  };
  QObject::connect(socket, &QIODevice::readyRead, context, [this, raw] { readAvailable(*raw); });
  QObject::connect(socket, &QAbstractSocket::errorOccurred, context,
                   [this, raw](QAbstractSocket::SocketError code) { socketFailed(*raw, code); });
  const QString host = exchange.url.host(QUrl::EncodeUnicode);
  const auto port = static_cast<quint16>(exchange.url.port(defaultPort(exchange.url)));
  if (secure) {
    auto* tls = static_cast<QSslSocket*>(socket);
    // The peer is verified against the system's authorities and the URL's host name (Qt's
    // default for a client); any error ends the handshake.
    QObject::connect(tls, &QSslSocket::encrypted, context, write);
    tls->connectToHostEncrypted(host, port);
  } else {
    QObject::connect(socket, &QAbstractSocket::connected, context, write);
    socket->connectToHost(host, port);
  }
}

void QtHttpTransport::Impl::closeSocket(Exchange& exchange) {
  QTcpSocket* socket = std::exchange(exchange.socket, nullptr);
  if (!socket) return;
  QObject::disconnect(socket, nullptr, context, nullptr);
  socket->abort();
  socket->deleteLater();
}

bool QtHttpTransport::Impl::readAvailable(Exchange& exchange) {
  while (exchange.socket->bytesAvailable() > 0) {
    const QByteArray bytes = exchange.socket->read(kReadBufferBytes);
    const HttpResponseReader::State state =
        exchange.reader->received(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (state == HttpResponseReader::State::failed) {
      finish(exchange, exchange.reader->error());
      return false;
    }
    if (state == HttpResponseReader::State::complete) {
      answered(exchange);
      return false;
    }
  }
  return true;
}

void QtHttpTransport::Impl::socketFailed(Exchange& exchange, QAbstractSocket::SocketError code) {
  if (code != QAbstractSocket::RemoteHostClosedError) {
    finish(exchange, socketError(code));
    return;
  }
  // What the server sent before it closed is still to be read.
  if (!readAvailable(exchange)) return;
  const HttpResponseReader::State state = exchange.reader->closed();
  if (state == HttpResponseReader::State::complete)
    answered(exchange);
  else
    finish(exchange, exchange.reader->error());
}

void QtHttpTransport::Impl::answered(Exchange& exchange) {
  HttpResponse response = exchange.reader->takeResponse();
  const std::optional<std::string> location = response.header("Location");
  if (!isRedirect(response.status) || !location) {
    finish(exchange, std::move(response));
    return;
  }
  const QUrl next = exchange.url.resolved(QUrl(QString::fromStdString(*location)));
  if (!next.isValid() || !sameOrigin(next, exchange.url)) {
    finish(exchange, HttpError{HttpErrorKind::redirectRefused, "The server redirected the request to another origin."});
    return;
  }
  if (++exchange.redirects > kMaximumRedirects) {
    finish(exchange, HttpError{HttpErrorKind::redirectRefused, "The server redirected the request too many times."});
    return;
  }
  // "See other" asks for the new place with GET, and so, by long custom, do the two older
  // redirects after a POST; the body and what describes it stay behind.
  HttpRequest& request = exchange.request;
  if ((response.status == 303 && request.method != "HEAD") ||
      ((response.status == 301 || response.status == 302) && request.method == "POST")) {
    request.method = "GET";
    request.body.clear();
    std::erase_if(request.headers, [](const HttpHeader& header) {
      return QString::fromStdString(header.name).compare(QLatin1String("Content-Type"), Qt::CaseInsensitive) == 0;
    });
  }
  exchange.url = next;
  request.url = next.toString(QUrl::FullyEncoded).toStdString();
  closeSocket(exchange);
  connect(exchange);
}

void QtHttpTransport::Impl::finish(Exchange& exchange, HttpResult result) {
  const auto found = exchanges.find(&exchange);
  if (found == exchanges.end()) return;
  std::unique_ptr<Exchange> owned = std::move(found->second);
  exchanges.erase(found);
  closeSocket(exchange);
  exchange.deadline->stop();
  exchange.deadline->deleteLater();
  deliver(std::move(exchange.completion), std::move(result));
}

}  // namespace lanternmoss
