#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ManualLoop.hpp"

namespace lanternmoss {
namespace {

using test::FakeClock;
using test::ManualLoop;

struct Fired {
  std::string name;
  Date at;
  bool operator==(const Fired&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Fired& fired) { return out << fired.name << "@" << fired.at; }

TEST(ManualLoop, AdvanceRunsDueTimersInTimeOrderWithTheClockAtEachDueTime) {
  FakeClock clock(100.0);
  ManualLoop loop(clock);
  std::vector<Fired> fired;
  const auto record = [&](std::string name) { return [&, name] { fired.push_back({name, clock.now()}); }; };
  loop.every(1.0, record("tick"));
  loop.after(2.5, record("once"));
  loop.every(1.5, record("poll"));
  loop.after(0, record("now"));
  loop.after(4.0, record("later"));

  loop.advance(2.75);
  EXPECT_EQ(fired,
            (std::vector<Fired>{{"now", 100.0}, {"tick", 101.0}, {"poll", 101.5}, {"tick", 102.0}, {"once", 102.5}}));
  EXPECT_EQ(clock.now(), 102.75);

  fired.clear();
  loop.advance(1.25);
  // Both repeating timers fall due at 103; the one re-armed earlier runs first.
  EXPECT_EQ(fired, (std::vector<Fired>{{"poll", 103.0}, {"tick", 103.0}, {"later", 104.0}, {"tick", 104.0}}));
  EXPECT_EQ(loop.pendingTimers(), 2u);
}

TEST(ManualLoop, PostedTasksRunOnlyWhenDrainedAndBeforeAndBetweenTimers) {
  FakeClock clock;
  ManualLoop loop(clock);
  std::vector<std::string> ran;
  loop.post([&] {
    ran.push_back("first");
    loop.post([&] { ran.push_back("posted by first"); });
  });
  loop.post([&] { ran.push_back("second"); });
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(loop.drain(), 3u);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "posted by first"}));

  ran.clear();
  loop.after(1, [&] {
    ran.push_back("timer 1");
    loop.post([&] { ran.push_back("posted by timer 1"); });
  });
  loop.after(2, [&] { ran.push_back("timer 2"); });
  loop.post([&] { ran.push_back("waiting"); });
  loop.advance(5);
  EXPECT_EQ(ran, (std::vector<std::string>{"waiting", "timer 1", "posted by timer 1", "timer 2"}));
}

TEST(ManualLoop, CancelledTimersNeverRunIncludingFromInsideATask) {
  FakeClock clock;
  ManualLoop loop(clock);
  int ticks = 0;
  int other = 0;
  TimerHandle tick;
  const TimerHandle otherTimer = loop.after(2.5, [&] { ++other; });
  tick = loop.every(1, [&] {
    if (++ticks == 2) {
      loop.cancel(tick);
      loop.cancel(otherTimer);
    }
  });
  loop.advance(10);
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(other, 0);
  EXPECT_EQ(loop.pendingTimers(), 0u);
  loop.cancel(tick);  // cancelling twice, or the empty handle, does nothing
  loop.cancel(TimerHandle());
  EXPECT_THROW(loop.every(0, [] {}), std::invalid_argument);
}

TEST(ManualLoop, KeepsNoOwnerAliveSoAWeaklyCapturedTimerIsHarmlessOnceTheOwnerIsGone) {
  FakeClock clock;
  ManualLoop loop(clock);
  struct Owner {
    int ticks = 0;
  };
  auto owner = std::make_shared<Owner>();
  std::weak_ptr<Owner> watch = owner;
  int firedWithoutOwner = 0;
  loop.every(1, [weak = std::weak_ptr<Owner>(owner), &firedWithoutOwner] {
    if (const auto strong = weak.lock())
      ++strong->ticks;
    else
      ++firedWithoutOwner;
  });
  loop.advance(2);
  EXPECT_EQ(owner->ticks, 2);
  owner.reset();
  EXPECT_TRUE(watch.expired());
  loop.advance(2);
  EXPECT_EQ(firedWithoutOwner, 2);
}

TEST(ManualLoop, TasksPostedFromAnotherThreadRunOnTheLoopsThread) {
  FakeClock clock;
  ManualLoop loop(clock);
  std::vector<bool> onMainThread;
  std::thread worker([&] {
    onMainThread.push_back(loop.isMainThread());
    loop.post([&] { onMainThread.push_back(loop.isMainThread()); });
  });
  worker.join();
  loop.drain();
  EXPECT_EQ(onMainThread, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace lanternmoss
