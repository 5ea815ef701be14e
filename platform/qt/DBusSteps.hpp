#pragma once

#include <QDBusMessage>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/DBusCall.hpp"

namespace lanternmoss {

class DBusClient;

// Calls made one after another for one piece of work of a client (KWin's script: unload what a
// crashed run left, write it, load it, start it), each sent once the step before it has been
// answered as it should be. The first step that says why the work cannot go on ends it, and
// `failed` hears why; the client's starting over (a newer piece of work, a new owner of the
// followed name) ends it silently, whichever step it has reached. Built, then run once.
class DBusSteps {
 public:
  // A step's word on how it went: none to go on, or why the work ends.
  using Verdict = std::optional<std::string>;

  explicit DBusSteps(DBusClient& client) : client_(client) {}

  // A call; `judge` reads what came back.
  DBusSteps& call(QDBusMessage message, std::function<Verdict(const DBusAnswer&)> judge);
  // Work of the client's own between two calls.
  DBusSteps& then(std::function<Verdict()> work);

  // Starts the first step; `done` is heard once the last has gone on.
  void run(std::function<void()> done, std::function<void(const std::string& why)> failed);

 private:
  struct Step {
    std::optional<QDBusMessage> message;
    std::function<Verdict(const DBusAnswer&)> judge;
    std::function<Verdict()> work;
  };
  struct Run;
  static void next(const std::shared_ptr<Run>& run, std::size_t step);

  DBusClient& client_;
  std::vector<Step> steps_;
};

}  // namespace lanternmoss
