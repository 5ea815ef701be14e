#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "platform/HttpTransport.hpp"
#include "platform/MainLoop.hpp"

namespace lanternmoss::test {

// A transport that records every request it is handed. It either answers them itself,
// through the given main loop (200 with an empty body unless a responder says otherwise),
// or passes them on to a real transport, so that a test can tell at once whether anything
// was sent at all.
class RecordingHttpTransport final : public HttpTransport {
 public:
  using Responder = std::function<HttpResult(const HttpRequest&)>;

  explicit RecordingHttpTransport(MainLoop& loop, Responder responder = {});
  explicit RecordingHttpTransport(HttpTransport& forwardTo);

  void setResponder(Responder responder);
  void send(HttpRequest request, Completion completion) override;

  std::vector<HttpRequest> requests() const;

 private:
  MainLoop* loop_ = nullptr;
  HttpTransport* forwardTo_ = nullptr;
  mutable std::mutex mutex_;
  Responder responder_;
  std::vector<HttpRequest> requests_;
};

}  // namespace lanternmoss::test
