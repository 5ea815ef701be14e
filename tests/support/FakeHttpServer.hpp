#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/HttpTransport.hpp"

namespace lanternmoss::test {

// What the fake server answers to one request.
struct FakeHttpReply {
  int status = 200;
  // Content-Length (with the default framing) and "Connection: close" are added unless given here.
  HttpHeaders headers;
  std::string body;
  // Waits this long before answering.
  double delaySeconds = 0;
  // Reads the request and never answers (the connection stays open until the server stops).
  bool noReply = false;
  // Announces the whole body but sends only this many bytes of it, then closes.
  std::optional<std::size_t> cutOffAfter;
  // How the end of the body is told: by Content-Length, by chunks ("Transfer-Encoding:
  // chunked", no length), or only by closing the connection.
  enum class Framing { contentLength, chunked, closing };
  Framing framing = Framing::contentLength;
  // Sends the body but never ends it: no last chunk, and the connection stays open.
  bool neverEnds = false;
  // Sends the body, then filler for ever, as fast as the client takes it, until the client
  // closes the connection (a server that never stops talking).
  bool endless = false;
};

// A reply with the status, body and headers, answered at once.
FakeHttpReply fakeHttpReply(int status, std::string body = {}, HttpHeaders headers = {});

// One request as the server received it.
struct FakeHttpRequest {
  std::string method;
  std::string target;  // path and query, as sent
  std::string path;    // without the query
  HttpHeaders headers;
  std::string body;

  std::optional<std::string> header(std::string_view name) const { return httpHeaderValue(headers, name); }
};

// A small HTTP/1.1 responder on a free port of 127.0.0.1, standing in for a remote service.
// It runs on a thread of its own (a QTcpServer there), so it answers whatever the test's
// main thread is doing; it needs a QCoreApplication. Every request is recorded, then
// answered with the reply scripted for its method and path (query ignored): replies
// queued with replyOnce first, one each, then the standing reply; 404 when there is none.
// One request per connection.
class FakeHttpServer {
 public:
  FakeHttpServer();
  FakeHttpServer(const FakeHttpServer&) = delete;
  FakeHttpServer& operator=(const FakeHttpServer&) = delete;
  // Closes every connection and stops listening.
  ~FakeHttpServer();

  std::uint16_t port() const;
  // "http://127.0.0.1:<port>" followed by `target` (which starts with "/").
  std::string url(std::string_view target = "") const;

  void reply(std::string method, std::string path, FakeHttpReply reply);
  void replyOnce(std::string method, std::string path, FakeHttpReply reply);

  std::vector<FakeHttpRequest> requests() const;
  // Waits until at least `count` requests have arrived, at most `seconds`; whether they have.
  bool waitForRequests(std::size_t count, double seconds = 10) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lanternmoss::test
