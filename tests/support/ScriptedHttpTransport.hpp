#pragma once

#include <deque>
#include <mutex>
#include <vector>

#include "platform/HttpTransport.hpp"
#include "platform/MainLoop.hpp"

namespace lanternmoss::test {

// A transport that answers from a script instead of the network: each request is recorded
// and answered with the next queued result (connectionFailed when none is left), posted to
// the loop like a real completion. For tests that drive a service with a ManualLoop.
class ScriptedHttpTransport final : public HttpTransport {
 public:
  explicit ScriptedHttpTransport(MainLoop& loop) : loop_(loop) {}

  void answer(HttpResult result);
  void send(HttpRequest request, Completion completion) override;

  std::vector<HttpRequest> requests() const;

 private:
  MainLoop& loop_;
  mutable std::mutex mutex_;
  std::deque<HttpResult> answers_;
  std::vector<HttpRequest> requests_;
};

}  // namespace lanternmoss::test
