#include "tests/support/RecordingUserNotificationCenter.hpp"

namespace lanternmoss::test {

void RecordingUserNotificationCenter::setCategories(std::vector<UserNotificationCategory> newCategories) {
  categories = std::move(newCategories);
}

void RecordingUserNotificationCenter::authorizationStatus(StatusHandler handler) {
  ++statusReads;
  loop_.post([handler = std::move(handler), answer = status] { handler(answer); });
}

void RecordingUserNotificationCenter::requestAuthorization(CompletionHandler completion) {
  ++requests;
  if (statusAfterRequest) status = *statusAfterRequest;
  loop_.post([completion = std::move(completion), error = requestError] { completion(error); });
}

void RecordingUserNotificationCenter::capabilities(CapabilitiesHandler handler) {
  loop_.post([handler = std::move(handler), answer = serviceCapabilities] { handler(answer); });
}

void RecordingUserNotificationCenter::add(const UserNotificationRequest& request, CompletionHandler completion) {
  added.push_back(request);
  loop_.post([completion = std::move(completion), error = addError] { completion(error); });
}

void RecordingUserNotificationCenter::remove(const std::string& identifier) { removed.push_back(identifier); }

Subscription RecordingUserNotificationCenter::observeResponses(ResponseHandler handler) {
  return responses_.add(std::move(handler));
}

Subscription RecordingUserNotificationCenter::observeClosed(ClosedHandler handler) {
  return closures_.add(std::move(handler));
}

}  // namespace lanternmoss::test
