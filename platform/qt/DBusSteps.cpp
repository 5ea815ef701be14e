#include "platform/qt/DBusSteps.hpp"

#include <utility>

#include "platform/qt/DBusClient.hpp"

namespace lanternmoss {

struct DBusSteps::Run {
  DBusClient& client;
  std::uint64_t epoch;
  std::vector<Step> steps;
  std::function<void()> done;
  std::function<void(const std::string&)> failed;
};

DBusSteps& DBusSteps::call(QDBusMessage message, std::function<Verdict(const DBusAnswer&)> judge) {
  steps_.push_back(Step{std::move(message), std::move(judge), {}});
  return *this;
}

DBusSteps& DBusSteps::then(std::function<Verdict()> work) {
  steps_.push_back(Step{std::nullopt, {}, std::move(work)});
  return *this;
}

void DBusSteps::run(std::function<void()> done, std::function<void(const std::string& why)> failed) {
  next(std::make_shared<Run>(Run{client_, client_.epoch_, std::move(steps_), std::move(done), std::move(failed)}), 0);
}

void DBusSteps::next(const std::shared_ptr<Run>& run, std::size_t step) {
  for (; step < run->steps.size(); ++step) {
    // Started over by the work of a step, or while a call travelled.
    if (run->client.epoch_ != run->epoch) return;
    const Step& current = run->steps[step];
    if (!current.message) {
      if (const Verdict verdict = current.work()) return run->failed(*verdict);
      continue;
    }
    run->client.call(
        *current.message,
        [run, step](const DBusAnswer& answer) {
          if (const Verdict verdict = run->steps[step].judge(answer)) return run->failed(*verdict);
          next(run, step + 1);
        },
        DBusClient::Until::startOver);
    return;
  }
  if (run->client.epoch_ == run->epoch) run->done();
}

}  // namespace lanternmoss
