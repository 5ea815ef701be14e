#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/SerialQueue.hpp"

namespace lanternmoss {
namespace {

TEST(SerialQueue, RunsTasksInPostedOrderOnOneThreadOfItsOwn) {
  SerialQueue queue("com.velmora.Lanternmoss.camera");
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  std::vector<bool> current;
  std::promise<void> done;
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(queue.post([&, i] {
      order.push_back(i);
      threads.push_back(std::this_thread::get_id());
      current.push_back(queue.isCurrent());
      if (i == 199) done.set_value();
    }));
  }
  done.get_future().wait();
  ASSERT_EQ(order.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
  EXPECT_NE(threads.front(), std::this_thread::get_id());
  for (const auto& thread : threads) EXPECT_EQ(thread, threads.front());
  EXPECT_EQ(std::count(current.begin(), current.end(), true), 200);
  EXPECT_FALSE(queue.isCurrent());
}

// A background queue's thread yields to the others: its nice value is ten above the caller's
// (at most 19), and a normal queue's is the caller's.
TEST(SerialQueue, ABackgroundQueueRunsAtALowerPriorityThanTheCaller) {
  const int callerNice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
  const auto niceOn = [](SerialQueue& queue) {
    std::promise<int> nice;
    queue.post([&] { nice.set_value(::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()))); });
    return nice.get_future().get();
  };
  SerialQueue background("com.velmora.Lanternmoss.records", SerialQueue::Priority::background);
  SerialQueue normal("com.velmora.Lanternmoss.period1");
  EXPECT_EQ(niceOn(background), std::min(callerNice + 10, 19));
  EXPECT_EQ(niceOn(normal), callerNice);
  // The caller's own thread is left as it was.
  EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())), callerNice);
}

TEST(SerialQueue, DelayedTasksRunByDueTimeAndCancelledOnesNever) {
  SerialQueue queue("delays");
  std::mutex mutex;
  std::vector<std::string> ran;
  const auto record = [&](std::string name) {
    return [&, name] {
      const std::lock_guard lock(mutex);
      ran.push_back(name);
    };
  };
  std::promise<void> lastRan;
  queue.after(0.2, [&] {
    record("late")();
    lastRan.set_value();
  });
  queue.after(0.05, record("early"));
  const TimerHandle cancelled = queue.after(0.1, record("cancelled"));
  queue.cancel(cancelled);
  queue.post(record("posted"));
  lastRan.get_future().wait();
  const std::lock_guard lock(mutex);
  EXPECT_EQ(ran, (std::vector<std::string>{"posted", "early", "late"}));
}

TEST(SerialQueue, StopLetsTheRunningTaskFinishDropsTheQueuedOnesAndRefusesNewOnes) {
  auto queue = std::make_unique<SerialQueue>("stopping");
  std::promise<void> started;
  std::promise<void> release;
  std::atomic<int> ran{0};
  queue->post([&, gate = release.get_future().share()] {
    started.set_value();
    gate.wait();
    ++ran;
  });
  started.get_future().wait();
  // What a dropped task holds must be released, not kept.
  auto captured = std::make_shared<int>(7);
  for (int i = 0; i < 3; ++i) queue->post([&, captured] { ++ran; });
  queue->after(0, [&, captured] { ++ran; });
  EXPECT_EQ(captured.use_count(), 5);

  std::thread stopper([&] { queue->stop(); });
  // stop() refuses new tasks at once, while it waits for the running one.
  while (queue->post([] {})) std::this_thread::yield();
  release.set_value();
  stopper.join();

  EXPECT_EQ(ran.load(), 1);
  EXPECT_EQ(captured.use_count(), 1);
  EXPECT_FALSE(queue->post([&] { ++ran; }));
  EXPECT_FALSE(queue->after(0, [&] { ++ran; }));
  queue.reset();
  EXPECT_EQ(ran.load(), 1);
}

TEST(SerialQueue, ATaskMayStopItsOwnQueue) {
  auto queue = std::make_unique<SerialQueue>("self-stop");
  std::promise<bool> accepted;
  queue->post([&] {
    queue->stop();
    accepted.set_value(queue->post([] {}));
  });
  EXPECT_FALSE(accepted.get_future().get());
  queue.reset();  // neither deadlocks nor joins the thread from itself
}

TEST(SerialQueue, ATaskMayStopItsQueueAndThenDropTheLastReferenceToIt) {
  auto queue = std::make_shared<SerialQueue>("self-release");
  const std::weak_ptr<SerialQueue> watched = queue;
  std::promise<void> released;
  std::promise<void> done;
  queue->post([owner = queue, released = released.get_future().share(), &done]() mutable {
    released.wait();
    owner->stop();
    owner.reset();  // the destructor stops once more, on the queue's own thread
    done.set_value();
  });
  queue.reset();
  released.set_value();
  done.get_future().wait();
  EXPECT_TRUE(watched.expired());
}

}  // namespace
}  // namespace lanternmoss
