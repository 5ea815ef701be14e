#include "tests/support/FakeHttpServer.hpp"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>

namespace lanternmoss::test {
namespace {

// Requests larger than this are answered by closing the connection.
constexpr std::size_t kMaximumRequestBytes = 16 * 1024 * 1024;

std::string reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 307:
      return "Temporary Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 404:
      return "Not Found";
    case 409:
      return "Conflict";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

// The request's head parsed, when the whole head has arrived.
struct Head {
  FakeHttpRequest request;
  std::size_t bodyOffset = 0;
  std::size_t contentLength = 0;
};

std::optional<Head> parseHead(const std::string& bytes) {
  const std::size_t end = bytes.find("\r\n\r\n");
  if (end == std::string::npos) return std::nullopt;
  Head head;
  head.bodyOffset = end + 4;
  std::size_t lineStart = 0;
  bool first = true;
  while (lineStart < end) {
    std::size_t lineEnd = bytes.find("\r\n", lineStart);
    const std::string_view line(bytes.data() + lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 2;
    if (first) {
      first = false;
      const std::size_t space = line.find(' ');
      const std::size_t secondSpace = line.find(' ', space + 1);
      head.request.method = std::string(line.substr(0, space));
      head.request.target = std::string(line.substr(space + 1, secondSpace - space - 1));
      head.request.path = head.request.target.substr(0, head.request.target.find('?'));
      continue;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    HttpHeader header{std::string(line.substr(0, colon)), trimmed(line.substr(colon + 1))};
    head.request.headers.push_back(std::move(header));
  }
  if (const auto length = head.request.header("Content-Length")) head.contentLength = std::stoull(*length);
  return head;
}

// What one connection has sent so far.
struct Connection {
  std::string buffer;
  bool taken = false;
};

}  // namespace

struct FakeHttpServer::Impl {
  QThread thread;
  QObject* context = nullptr;  // lives on the thread; parent of the server and the sockets
  QTcpServer* server = nullptr;
  std::uint16_t port = 0;

  mutable std::mutex mutex;
  mutable std::condition_variable arrived;
  std::vector<FakeHttpRequest> requests;
  std::map<std::pair<std::string, std::string>, FakeHttpReply> standing;
  std::map<std::pair<std::string, std::string>, std::deque<FakeHttpReply>> once;

  FakeHttpReply replyFor(const FakeHttpRequest& request) {
    const std::lock_guard lock(mutex);
    requests.push_back(request);
    arrived.notify_all();
    const auto key = std::make_pair(request.method, request.path);
    if (auto queued = once.find(key); queued != once.end() && !queued->second.empty()) {
      FakeHttpReply reply = std::move(queued->second.front());
      queued->second.pop_front();
      return reply;
    }
    if (auto found = standing.find(key); found != standing.end()) return found->second;
    FakeHttpReply missing;
    missing.status = 404;
    missing.body = "not found";
    return missing;
  }

  void accept() {
    while (QTcpSocket* socket = server->nextPendingConnection()) {
      socket->setParent(context);
      auto connection = std::make_shared<Connection>();
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, connection] {
        const QByteArray bytes = socket->readAll();
        if (connection->taken) return;  // one request per connection; later bytes are ignored
        connection->buffer.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        if (connection->buffer.size() > kMaximumRequestBytes) {
          socket->abort();
          return;
        }
        const std::optional<Head> head = parseHead(connection->buffer);
        if (!head || connection->buffer.size() < head->bodyOffset + head->contentLength) return;
        connection->taken = true;
        FakeHttpRequest request = head->request;
        request.body = connection->buffer.substr(head->bodyOffset, head->contentLength);
        const FakeHttpReply reply = replyFor(request);
        if (reply.noReply) return;
        const int delay = static_cast<int>(reply.delaySeconds * 1000.0);
        QTimer::singleShot(delay, socket, [socket, reply] { answer(*socket, reply); });
      });
    }
  }

  // Closes every connection, stops listening and ends the thread.
  void stop() {
    QMetaObject::invokeMethod(
        context,
        [this] {
          const QObjectList children = context->children();  // the server and every socket
          for (QObject* child : children) delete child;
        },
        Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    delete context;
    context = nullptr;
  }

  static void answer(QTcpSocket& socket, const FakeHttpReply& reply) {
    using Framing = FakeHttpReply::Framing;
    std::string text = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonPhrase(reply.status) + "\r\n";
    for (const HttpHeader& header : reply.headers) text += header.name + ": " + header.value + "\r\n";
    if (reply.framing == Framing::contentLength && !httpHeaderValue(reply.headers, "Content-Length"))
      text += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    if (reply.framing == Framing::chunked) text += "Transfer-Encoding: chunked\r\n";
    if (!httpHeaderValue(reply.headers, "Connection")) text += "Connection: close\r\n";
    text += "\r\n";
    const std::string body = reply.cutOffAfter ? reply.body.substr(0, *reply.cutOffAfter) : reply.body;
    if (reply.framing == Framing::chunked) {
      constexpr std::size_t kChunk = 16 * 1024;
      for (std::size_t offset = 0; offset < body.size(); offset += kChunk) {
        const std::string chunk = body.substr(offset, kChunk);
        text += QByteArray::number(static_cast<qulonglong>(chunk.size()), 16).toStdString() + "\r\n" + chunk + "\r\n";
      }
      if (!reply.neverEnds && !reply.cutOffAfter) text += "0\r\n\r\n";
    } else {
      text += body;
    }
    if (reply.endless) {
      // More of the body each time the socket has sent most of what it was given.
      std::string more(64 * 1024, 'm');
      if (reply.framing == Framing::chunked)
        more = QByteArray::number(static_cast<qulonglong>(more.size()), 16).toStdString() + "\r\n" + more + "\r\n";
      QObject::connect(&socket, &QTcpSocket::bytesWritten, &socket, [&socket, more] {
        if (socket.bytesToWrite() < static_cast<qint64>(more.size()))
          socket.write(more.data(), static_cast<qint64>(more.size()));
      });
      socket.write(text.data(), static_cast<qint64>(text.size()));
      return;
    }
    socket.write(text.data(), static_cast<qint64>(text.size()));
    socket.flush();
    if (!reply.neverEnds) socket.disconnectFromHost();
  }
};

FakeHttpReply fakeHttpReply(int status, std::string body, HttpHeaders headers) {
  FakeHttpReply reply;
  reply.status = status;
  reply.body = std::move(body);
  reply.headers = std::move(headers);
  return reply;
}

FakeHttpServer::FakeHttpServer() : impl_(std::make_unique<Impl>()) {
  if (QCoreApplication::instance() == nullptr) throw std::logic_error("FakeHttpServer needs a QCoreApplication");
  impl_->context = new QObject;
  impl_->context->moveToThread(&impl_->thread);
  impl_->thread.setObjectName("fake-http");
  impl_->thread.start();
  Impl* impl = impl_.get();
  bool listening = false;
  QMetaObject::invokeMethod(
      impl->context,
      [impl, &listening] {
        impl->server = new QTcpServer(impl->context);
        listening = impl->server->listen(QHostAddress::LocalHost, 0);
        impl->port = impl->server->serverPort();
        QObject::connect(impl->server, &QTcpServer::newConnection, impl->context, [impl] { impl->accept(); });
      },
      Qt::BlockingQueuedConnection);
  if (!listening) {
    impl->stop();
    throw std::runtime_error("The fake HTTP server could not listen on 127.0.0.1");
  }
}

FakeHttpServer::~FakeHttpServer() { impl_->stop(); }

std::uint16_t FakeHttpServer::port() const { return impl_->port; }

std::string FakeHttpServer::url(std::string_view target) const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + std::string(target);
}

void FakeHttpServer::reply(std::string method, std::string path, FakeHttpReply reply) {
  const std::lock_guard lock(impl_->mutex);
  impl_->standing[{std::move(method), std::move(path)}] = std::move(reply);
}

void FakeHttpServer::replyOnce(std::string method, std::string path, FakeHttpReply reply) {
  const std::lock_guard lock(impl_->mutex);
  impl_->once[{std::move(method), std::move(path)}].push_back(std::move(reply));
}

std::vector<FakeHttpRequest> FakeHttpServer::requests() const {
  const std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

bool FakeHttpServer::waitForRequests(std::size_t count, double seconds) const {
  std::unique_lock lock(impl_->mutex);
  return impl_->arrived.wait_for(lock, std::chrono::duration<double>(seconds),
                                 [&] { return impl_->requests.size() >= count; });
}

}  // namespace lanternmoss::test
