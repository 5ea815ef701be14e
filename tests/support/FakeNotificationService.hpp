#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "model/Json.hpp"
#include "support/harness/ChildProcess.hpp"

namespace lanternmoss::test {

// The desktop's notification service on a test bus (the program lm_fake_notifications),
// running from construction until the object goes.
class FakeNotificationService {
 public:
  static constexpr const char* kAllCapabilities = "actions,body,body-markup,sound";

  // Throws std::runtime_error when the service does not come up. "-" offers no capability.
  explicit FakeNotificationService(const std::string& busAddress, const std::string& capabilities = kAllCapabilities);

  // The next Notify call: id, app, replaces, summary, body, actions, hints, timeout. None when
  // none arrives in time.
  std::optional<Json> nextNotify();
  // The id of the next CloseNotification call.
  std::optional<unsigned> nextClose();
  // Emits: "invoke ID KEY", "closed ID REASON", "bad-invoke ID"; returns once it is sent.
  void tell(const std::string& command);
  // Ends the service; its name is free again.
  void stop() { process_->stop(); }
  ChildProcess& process() { return *process_; }

 private:
  // The first line, read now or earlier, that matches; lines passed over stay for later.
  std::optional<std::string> takeLine(const std::function<bool(std::string_view)>& matches);

  std::unique_ptr<ChildProcess> process_;
  std::deque<std::string> unread_;
};

}  // namespace lanternmoss::test
