#include "platform/qt/QtHttpTransport.hpp"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

namespace lanternmoss {
namespace {

constexpr int kMaximumRedirects = 5;
// What Qt may hold of an answer that we have not read yet.
constexpr qint64 kReadBufferBytes = 64 * 1024;

// One request in flight; touched only on the transport's thread.
struct Exchange {
  std::size_t maximumResponseBytes = 0;
  HttpTransport::Completion completion;
  QNetworkReply* reply = nullptr;
  QTimer* deadline = nullptr;
  std::string body;
  std::optional<HttpError> abortReason;
  bool done = false;
};

constexpr const char* kUnresolvedName = "The server's name could not be resolved.";

bool isReservedInvalidHost(QString host) {
  if (host.endsWith('.')) host.chop(1);
  host = host.toLower();
  return host == QLatin1String("invalid") || host.endsWith(QLatin1String(".invalid"));
}

// Qt reports an answered 4xx or 5xx as an error; to the caller it is an answer.
bool isAnsweredStatus(QNetworkReply::NetworkError code) {
  const int value = static_cast<int>(code);
  return (value >= QNetworkReply::ContentAccessDenied && value <= QNetworkReply::UnknownContentError) ||
         code == QNetworkReply::ProtocolInvalidOperationError ||
         (value >= QNetworkReply::InternalServerError && value <= QNetworkReply::UnknownServerError);
}

HttpError networkError(QNetworkReply::NetworkError code, bool answerStarted) {
  switch (code) {
    case QNetworkReply::TooManyRedirectsError:
      return {HttpErrorKind::redirectRefused, "The server redirected the request too many times."};
    case QNetworkReply::InsecureRedirectError:
      return {HttpErrorKind::redirectRefused, "The server redirected the request to another origin."};
    case QNetworkReply::TimeoutError:
      return {HttpErrorKind::timedOut, "The server did not answer in time."};
    default:
      break;
  }
  if (answerStarted) return {HttpErrorKind::truncatedBody, "The server stopped before the whole answer arrived."};
  switch (code) {
    case QNetworkReply::HostNotFoundError:
      return {HttpErrorKind::connectionFailed, kUnresolvedName};
    case QNetworkReply::ConnectionRefusedError:
      return {HttpErrorKind::connectionFailed, "The server refused the connection."};
    case QNetworkReply::SslHandshakeFailedError:
      return {HttpErrorKind::connectionFailed, "A secure connection to the server could not be made."};
    default:
      return {HttpErrorKind::connectionFailed, "The connection to the server failed."};
  }
}

HttpError tooLarge(std::size_t limit) {
  return {HttpErrorKind::bodyTooLarge, "The server's answer is larger than " + std::to_string(limit) + " bytes."};
}

bool sendsBodyWhenEmpty(const std::string& method) {
  return method != "GET" && method != "HEAD" && method != "DELETE" && method != "OPTIONS";
}

}  // namespace

struct QtHttpTransport::Impl {
  explicit Impl(MainLoop& mainLoop) : loop(mainLoop) {}

  MainLoop& loop;
  QThread thread;
  // The receiver of the work posted to the thread, and the manager's parent.
  QObject* context = nullptr;
  QNetworkAccessManager* manager = nullptr;
  std::unordered_map<QNetworkReply*, std::shared_ptr<Exchange>> exchanges;

  void start(const HttpRequest& request, Completion completion);
  void readAvailable(Exchange& exchange);
  void abort(Exchange& exchange, HttpError reason);
  void finish(Exchange& exchange);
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
        for (auto& [reply, exchange] : impl->exchanges) {
          exchange->done = true;
          QObject::disconnect(reply, nullptr, impl->context, nullptr);
          reply->abort();
        }
        impl->exchanges.clear();
        delete impl->manager;  // deletes the replies with it
        impl->manager = nullptr;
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
        impl->start(request, std::move(completion));
      },
      Qt::QueuedConnection);
}

void QtHttpTransport::Impl::start(const HttpRequest& request, Completion completion) {
  const QUrl url(QString::fromStdString(request.url), QUrl::StrictMode);
  if (!url.isValid()) {
    deliver(std::move(completion), HttpError{HttpErrorKind::invalidRequest, "The request URL is not valid."});
    return;
  }
  if (manager == nullptr) manager = new QNetworkAccessManager(context);

  QNetworkRequest outgoing(url);
  outgoing.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
  outgoing.setMaximumRedirectsAllowed(kMaximumRedirects);
  outgoing.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  outgoing.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  outgoing.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
  outgoing.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  outgoing.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  // Qt keeps one value per name; a repeated name is joined the way HTTP allows.
  std::vector<std::pair<QByteArray, QByteArray>> headers;
  for (const HttpHeader& header : request.headers) {
    const QByteArray name = QByteArray::fromStdString(header.name);
    const auto same = std::find_if(headers.begin(), headers.end(), [&](const auto& pair) {
      return pair.first.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (same == headers.end())
      headers.emplace_back(name, QByteArray::fromStdString(header.value));
    else
      same->second += ", " + QByteArray::fromStdString(header.value);
  }
  for (const auto& [name, value] : headers) outgoing.setRawHeader(name, value);

  const QByteArray verb = QByteArray::fromStdString(request.method);
  QNetworkReply* reply = request.body.empty() && !sendsBodyWhenEmpty(request.method)
                             ? manager->sendCustomRequest(outgoing, verb)
                             : manager->sendCustomRequest(outgoing, verb, QByteArray::fromStdString(request.body));

  // Without a limit Qt reads the answer off the socket as fast as it comes and may pile it up
  // before telling us (when the server outruns this thread), so the cap would only be checked
  // once it is all in memory. With one, Qt stops reading until we have taken what it holds.
  reply->setReadBufferSize(kReadBufferBytes);

  auto exchange = std::make_shared<Exchange>();
  exchange->maximumResponseBytes = request.maximumResponseBytes;
  exchange->completion = std::move(completion);
  exchange->reply = reply;
  exchange->deadline = new QTimer(reply);
  exchange->deadline->setSingleShot(true);
  exchange->deadline->setTimerType(Qt::PreciseTimer);
  exchange->deadline->setInterval(
      static_cast<int>(std::clamp(std::ceil(request.timeoutSeconds * 1000.0), 1.0, 2'000'000'000.0)));
  exchanges.emplace(reply, exchange);

  Exchange* raw = exchange.get();
  QObject::connect(exchange->deadline, &QTimer::timeout, context, [this, raw] {
    abort(*raw, {HttpErrorKind::timedOut, "The server did not answer in time."});
  });
  QObject::connect(reply, &QNetworkReply::metaDataChanged, context, [this, raw] {
    // A body announced as too large is refused before any of it is read.
    bool known = false;
    const qlonglong length = raw->reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (known && length > 0 && static_cast<unsigned long long>(length) > raw->maximumResponseBytes)
      abort(*raw, tooLarge(raw->maximumResponseBytes));
  });
  QObject::connect(reply, &QIODevice::readyRead, context, [this, raw] { readAvailable(*raw); });
  QObject::connect(reply, &QNetworkReply::finished, context, [this, raw] { finish(*raw); });
  exchange->deadline->start();
}

void QtHttpTransport::Impl::readAvailable(Exchange& exchange) {
  if (exchange.done || exchange.abortReason) return;
  const qint64 available = exchange.reply->bytesAvailable();
  if (available <= 0) return;
  if (exchange.body.size() + static_cast<std::size_t>(available) > exchange.maximumResponseBytes) {
    abort(exchange, tooLarge(exchange.maximumResponseBytes));
    return;
  }
  const QByteArray bytes = exchange.reply->readAll();
  exchange.body.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void QtHttpTransport::Impl::abort(Exchange& exchange, HttpError reason) {
  if (exchange.done || exchange.abortReason) return;
  exchange.abortReason = std::move(reason);
  exchange.reply->abort();  // finishes the reply, and with it the exchange
}

void QtHttpTransport::Impl::finish(Exchange& exchange) {
  if (exchange.done) return;
  readAvailable(exchange);
  exchange.done = true;
  exchange.deadline->stop();
  QNetworkReply* reply = exchange.reply;

  HttpResult result;
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  const QNetworkReply::NetworkError code = reply->error();
  if (exchange.abortReason) {
    result = *exchange.abortReason;
  } else if (status.isValid() && (code == QNetworkReply::NoError || isAnsweredStatus(code))) {
    HttpResponse response;
    response.status = status.toInt();
    for (const auto& [name, value] : reply->rawHeaderPairs())
      response.headers.push_back({name.toStdString(), value.toStdString()});
    response.body = std::move(exchange.body);
    result = std::move(response);
  } else {
    result = networkError(code, status.isValid());
  }

  Completion completion = std::move(exchange.completion);
  exchanges.erase(reply);  // the last owner of the exchange
  reply->deleteLater();
  deliver(std::move(completion), std::move(result));
}

}  // namespace lanternmoss
