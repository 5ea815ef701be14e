#include "tests/support/RecordingHttpTransport.hpp"

namespace lanternmoss::test {

RecordingHttpTransport::RecordingHttpTransport(MainLoop& loop, Responder responder)
    : loop_(&loop), responder_(std::move(responder)) {}

RecordingHttpTransport::RecordingHttpTransport(HttpTransport& forwardTo) : forwardTo_(&forwardTo) {}

void RecordingHttpTransport::setResponder(Responder responder) {
  const std::lock_guard lock(mutex_);
  responder_ = std::move(responder);
}

void RecordingHttpTransport::send(HttpRequest request, Completion completion) {
  Responder responder;
  {
    const std::lock_guard lock(mutex_);
    requests_.push_back(request);
    responder = responder_;
  }
  if (forwardTo_ != nullptr) {
    forwardTo_->send(std::move(request), std::move(completion));
    return;
  }
  HttpResult result = responder ? responder(request) : HttpResult(HttpResponse{200, {}, {}});
  loop_->post(
      [completion = std::move(completion), result = std::move(result)]() mutable { completion(std::move(result)); });
}

std::vector<HttpRequest> RecordingHttpTransport::requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

}  // namespace lanternmoss::test
