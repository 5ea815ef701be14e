#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Property.hpp"

namespace lanternmoss {
namespace {

TEST(Property, EverySetNotifiesEveryObserverInOrderEvenWithAnEqualValue) {
  Property<std::string> banner("ready");
  std::vector<std::string> seen;
  Subscription first =
      banner.subscribe([&](const std::string& value) { seen.push_back("first " + value + " " + banner.get()); });
  Subscription second = banner.subscribe([&](const std::string& value) { seen.push_back("second " + value); });
  EXPECT_TRUE(seen.empty());  // subscribing alone does not notify

  banner.set("saved");
  banner.set("saved");
  EXPECT_EQ(banner.get(), "saved");
  EXPECT_EQ(seen, (std::vector<std::string>{"first saved saved", "second saved", "first saved saved", "second saved"}));
}

TEST(Property, AReaderHoldingItConstObservesTheOwnersWrites) {
  Property<int> count(3);
  const Property<int>& shown = count;
  std::vector<int> seen;
  Subscription observer = shown.subscribe([&](int value) { seen.push_back(value); });
  EXPECT_EQ(shown.get(), 3);  // observing leaves the value as it was

  count.set(4);
  count.modify([](int& value) { value *= 2; });
  EXPECT_EQ(seen, (std::vector<int>{4, 8}));
  observer.cancel();
  count.set(9);
  EXPECT_EQ(seen, (std::vector<int>{4, 8}));
}

TEST(Property, AnInPlaceChangeNotifiesOnceWithTheChangedValue) {
  Property<std::vector<int>> segments(std::vector<int>{1});
  std::vector<std::vector<int>> seen;
  Subscription observer = segments.subscribe([&](const std::vector<int>& value) { seen.push_back(value); });

  segments.modify([](std::vector<int>& value) {
    value.push_back(2);
    value.push_back(3);
  });
  EXPECT_EQ(segments.get(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(seen, (std::vector<std::vector<int>>{{1, 2, 3}}));
}

TEST(Property, ASubscriptionEndsWhenItsTokenIsDestroyedOrCancelledAndMayOutliveTheProperty) {
  auto count = std::make_unique<Property<int>>(0);
  int calls = 0;
  Subscription kept = count->subscribe([&](int) { ++calls; });
  {
    Subscription dropped = count->subscribe([&](int) { calls += 100; });
  }
  Subscription moved = count->subscribe([&](int) { calls += 10; });
  Subscription target = std::move(moved);
  count->set(1);
  EXPECT_EQ(calls, 11);

  target.cancel();
  EXPECT_FALSE(target.active());
  count->set(2);
  EXPECT_EQ(calls, 12);

  count.reset();
  EXPECT_TRUE(kept.active());
  kept.cancel();  // the property is gone; nothing to remove and nothing breaks
}

TEST(Property, ObserversAddedOrRemovedDuringANotificationTakeEffectAsDocumented) {
  Property<int> value(0);
  std::vector<std::string> calls;
  std::optional<Subscription> later;
  Subscription second;
  Subscription first = value.subscribe([&](int v) {
    calls.push_back("first " + std::to_string(v));
    second.cancel();
    if (!later) later = value.subscribe([&](int w) { calls.push_back("later " + std::to_string(w)); });
  });
  second = value.subscribe([&](int v) { calls.push_back("second " + std::to_string(v)); });

  value.set(1);
  value.set(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "first 2", "later 2"}));
}

TEST(Property, AnObserverMayDestroyTheProperty) {
  auto flag = std::make_unique<Property<bool>>(false);
  int calls = 0;
  Subscription closing = flag->subscribe([&](bool) {
    ++calls;
    flag.reset();
  });
  Subscription after = flag->subscribe([&](bool) { ++calls; });
  flag->set(true);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace lanternmoss
