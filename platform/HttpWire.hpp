#pragma once

// HTTP/1.1 as the transport writes and reads it, free of sockets: the request's bytes, and a
// reader that takes an answer's bytes as they arrive.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/HttpTransport.hpp"

namespace lanternmoss {

// The bytes of a request: its line, Host, the caller's headers in their order (a repeated
// name joined into one line the way HTTP allows), Content-Length when there is a body or the
// method carries one, and "Connection: close" (one request per connection). Nothing else: no
// user agent, language or encoding the caller did not ask for. `target` is the path and query
// as they go on the request line, `host` the Host header's value.
std::string httpRequestBytes(const HttpRequest& request, std::string_view target, std::string_view host);

// Whether a method sends "Content-Length: 0" when its body is empty.
bool httpMethodSendsEmptyBody(std::string_view method);

// One answer, read as its bytes arrive: the status line and headers (interim 1xx answers
// skipped), then the body as its headers frame it (a length, chunks, or the end of the
// connection), counted against the cap as it comes.
class HttpResponseReader {
 public:
  enum class State { reading, complete, failed };

  // A head answer has no body, whatever its headers say.
  HttpResponseReader(bool headRequest, std::size_t maximumBodyBytes);

  // Takes the next bytes of the connection; bytes after a complete answer are ignored.
  State received(std::string_view bytes);
  // The server closed the connection: completes an answer that runs to the close, and
  // fails any other that is not complete.
  State closed();

  State state() const { return state_; }
  // Whether a status line and headers have arrived.
  bool headComplete() const { return phase_ != Phase::head; }
  // The answer so far (status and headers once the head is complete), all of it once complete.
  const HttpResponse& response() const { return response_; }
  HttpResponse takeResponse() { return std::move(response_); }
  // Why it failed, once failed.
  const HttpError& error() const { return error_; }

  // Answers whose head alone may be this long; a longer one is not an answer we can use.
  static constexpr std::size_t kMaximumHeadBytes = 64 * 1024;

 private:
  enum class Phase { head, lengthBody, chunkSize, chunkData, chunkDataEnd, trailers, untilClose, done };

  State fail(HttpErrorKind kind, std::string description);
  State complete();
  // Consumes whole lines of the head; false when the head is not complete yet.
  bool readHead();
  bool startBody();
  bool takeBody(std::string_view bytes);
  // One line of buffer_ from offset_ (without its line break), when one has arrived.
  std::optional<std::string_view> nextLine();

  const bool headRequest_;
  const std::size_t maximumBodyBytes_;
  State state_ = State::reading;
  Phase phase_ = Phase::head;
  // Bytes received and not yet consumed, from offset_ on.
  std::string buffer_;
  std::size_t offset_ = 0;
  // Where the search for the next line break goes on: nothing before it holds one.
  std::size_t searched_ = 0;
  std::size_t headBytes_ = 0;
  bool statusRead_ = false;
  std::uint64_t remaining_ = 0;
  HttpResponse response_;
  HttpError error_;
};

}  // namespace lanternmoss
