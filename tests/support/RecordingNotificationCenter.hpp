#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/DistributedNotificationCenter.hpp"

namespace lanternmoss::test {

// Records what is posted and hands notifications to observers only when a test calls
// deliver(), as the main loop would.
class RecordingNotificationCenter final : public DistributedNotificationCenter {
 public:
  struct Posted {
    std::string name;
    Json userInfo;
  };

  void post(std::string_view name, const Json& userInfo) override;
  Subscription observe(std::string_view name, Handler handler) override;

  // Calls every current observer of the name with the user info; returns how many.
  std::size_t deliver(std::string_view name, const Json& userInfo);

  const std::vector<Posted>& posted() const { return posted_; }
  std::size_t observerCount() const { return observers_->size(); }

 private:
  using Observers = std::map<std::uint64_t, std::pair<std::string, std::shared_ptr<Handler>>>;

  std::vector<Posted> posted_;
  std::shared_ptr<Observers> observers_ = std::make_shared<Observers>();
  std::uint64_t nextId_ = 1;
};

}  // namespace lanternmoss::test
