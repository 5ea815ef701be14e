#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ObserverList.hpp"

namespace lanternmoss {
namespace {

TEST(ObserverList, TheLastSubscriptionEndingTellsTheOwnerEachTime) {
  int emptied = 0;
  ObserverList<int> list([&] { ++emptied; });
  Subscription first = list.add([](int) {});
  Subscription second = list.add([](int) {});
  first.cancel();
  EXPECT_EQ(emptied, 0);
  second.cancel();
  second.cancel();
  EXPECT_EQ(emptied, 1);
  EXPECT_TRUE(list.empty());

  Subscription again = list.add([](int) {});
  again.cancel();
  EXPECT_EQ(emptied, 2);
}

TEST(ObserverList, ChangesDuringANotificationAndTheListGoingAway) {
  auto list = std::make_unique<ObserverList<const std::string&>>();
  std::vector<std::string> calls;
  std::optional<Subscription> added;
  Subscription second;
  Subscription first = list->add([&](const std::string& v) {
    calls.push_back("first " + v);
    second.cancel();
    if (!added) added = list->add([&](const std::string& w) { calls.push_back("added " + w); });
  });
  second = list->add([&](const std::string& v) { calls.push_back("second " + v); });
  list->notify("a");
  list->notify("b");
  EXPECT_EQ(calls, (std::vector<std::string>{"first a", "first b", "added b"}));

  Subscription closing = list->add([&](const std::string&) {
    calls.push_back("closing");
    list.reset();
  });
  Subscription after = list->add([&](const std::string&) { calls.push_back("after"); });
  calls.clear();
  list->notify("c");
  EXPECT_EQ(calls, (std::vector<std::string>{"first c", "added c", "closing"}));
  after.cancel();  // the list is gone; nothing to remove and nothing breaks
}

}  // namespace
}  // namespace lanternmoss
