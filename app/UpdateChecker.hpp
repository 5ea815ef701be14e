#pragma once

// "Check for Updates...": reads the signed feed, and tells the user whether a newer version
// exists, with a button that opens its page. Never installs anything.

#include <QObject>
#include <memory>
#include <optional>
#include <string>

#include "app/UpdateFeed.hpp"

namespace lanternmoss {

class HttpTransport;
class QtMainLoop;

class UpdateChecker : public QObject {
  Q_OBJECT

 public:
  // The outcome of one check, for the message and the tests.
  struct Outcome {
    std::optional<UpdateFeedItem> newer;
    // A failure's user-facing text.
    std::optional<std::string> error;

    bool operator==(const Outcome&) const = default;
  };

  // `feed` none: the gate allowed the updater but its keys do not make a feed, so every check
  // reports that. `transport` none: the desktop's HTTPS client.
  UpdateChecker(std::optional<UpdateFeed> feed, std::string currentVersion,
                std::shared_ptr<HttpTransport> transport = nullptr);
  ~UpdateChecker() override;

  // The feed as configured, or none when the keys do not make one.
  static std::optional<UpdateFeed> configuredFeed();

  // Fetches the feed and shows the outcome in a message window.
  void checkForUpdates();

 Q_SIGNALS:
  void checked(const lanternmoss::UpdateChecker::Outcome& outcome);

 private:
  void show(const Outcome& outcome);

  std::optional<UpdateFeed> feed_;
  std::string currentVersion_;
  std::unique_ptr<QtMainLoop> loop_;
  std::shared_ptr<HttpTransport> transport_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace lanternmoss
