#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/MainLoop.hpp"
#include "platform/ObserverList.hpp"
#include "platform/UserNotificationCenter.hpp"

namespace lanternmoss::test {

// A notification center that shows nothing: it records what it is given and answers from
// what the test sets, each answer posted to the main loop as the desktop's would be.
// respond() and close() play the user.
class RecordingUserNotificationCenter final : public UserNotificationCenter {
 public:
  explicit RecordingUserNotificationCenter(MainLoop& loop) : loop_(loop) {}

  void setCategories(std::vector<UserNotificationCategory> categories) override;
  void authorizationStatus(StatusHandler handler) override;
  void requestAuthorization(CompletionHandler completion) override;
  void capabilities(CapabilitiesHandler handler) override;
  void add(const UserNotificationRequest& request, CompletionHandler completion) override;
  void remove(const std::string& identifier) override;
  Subscription observeResponses(ResponseHandler handler) override;
  Subscription observeClosed(ClosedHandler handler) override;

  // Hands the response to the observers at once.
  void respond(const UserNotificationResponse& response) { responses_.notify(response); }
  void close(const std::string& identifier) { closures_.notify(identifier); }
  std::size_t responseObserverCount() const { return responses_.size(); }

  // The answers.
  UserNotificationAuthorizationStatus status = UserNotificationAuthorizationStatus::notDetermined;
  // What the status becomes once a request was made.
  std::optional<UserNotificationAuthorizationStatus> statusAfterRequest;
  std::optional<std::string> requestError;
  std::optional<std::string> addError;
  std::optional<UserNotificationCapabilities> serviceCapabilities =
      UserNotificationCapabilities{true, true, true, true};

  // What it was given.
  std::vector<UserNotificationCategory> categories;
  std::vector<UserNotificationRequest> added;
  std::vector<std::string> removed;
  int statusReads = 0;
  int requests = 0;

 private:
  MainLoop& loop_;
  ObserverList<const UserNotificationResponse&> responses_;
  ObserverList<const std::string&> closures_;
};

}  // namespace lanternmoss::test
