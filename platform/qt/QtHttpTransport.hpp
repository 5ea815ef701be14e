#pragma once

#include <memory>

#include "platform/HttpTransport.hpp"
#include "platform/MainLoop.hpp"

namespace lanternmoss {

// The transport as HTTP/1.1 of its own on Qt's sockets (QSslSocket for https, which verifies
// the server against the system's authorities and the URL's host name): Qt's own HTTP client
// adds a user agent, languages and encodings to every request. The sockets live on a worker
// thread of their own, so send() may be called from any thread and neither a slow server nor a
// large answer ever holds up the main loop; completions are posted to `loop`, which must
// outlive the transport. Needs a QCoreApplication.
//
// One connection per request. Redirects are followed only within the request's origin (at
// most five); a redirect elsewhere ends the exchange with redirectRefused. No cookie, cache or
// credential is read or written.
class QtHttpTransport final : public HttpTransport {
 public:
  explicit QtHttpTransport(MainLoop& loop);
  QtHttpTransport(const QtHttpTransport&) = delete;
  QtHttpTransport& operator=(const QtHttpTransport&) = delete;
  // Aborts the exchanges in flight, whose completions then never run, and joins the thread.
  ~QtHttpTransport() override;

  void send(HttpRequest request, Completion completion) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lanternmoss
