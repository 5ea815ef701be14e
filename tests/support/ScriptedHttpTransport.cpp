#include "tests/support/ScriptedHttpTransport.hpp"

namespace lanternmoss::test {

void ScriptedHttpTransport::answer(HttpResult result) {
  const std::lock_guard lock(mutex_);
  answers_.push_back(std::move(result));
}

void ScriptedHttpTransport::send(HttpRequest request, Completion completion) {
  HttpResult result = HttpError{HttpErrorKind::connectionFailed, "No scripted answer is left."};
  {
    const std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
    if (!answers_.empty()) {
      result = std::move(answers_.front());
      answers_.pop_front();
    }
  }
  loop_.post([completion = std::move(completion), result = std::move(result)] { completion(result); });
}

std::vector<HttpRequest> ScriptedHttpTransport::requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

}  // namespace lanternmoss::test
