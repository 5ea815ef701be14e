#include "platform/qt/QtMainLoop.hpp"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

namespace lanternmoss {

struct QtMainLoop::Impl {
  // Parent of every timer, so destroying the loop destroys them.
  QObject timerOwner;
  std::unordered_map<std::uint64_t, QTimer*> timers;
  std::uint64_t nextId = 1;
  // Read by posted tasks, which may wait in the application's queue after the loop is gone.
  std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);

  void remove(std::uint64_t id) {
    const auto it = timers.find(id);
    if (it == timers.end()) return;
    it->second->stop();
    it->second->deleteLater();  // may be the timer whose signal is being handled
    timers.erase(it);
  }
};

QtMainLoop::QtMainLoop() : impl_(std::make_unique<Impl>()) {
  if (QCoreApplication::instance() == nullptr) throw std::logic_error("QtMainLoop needs a QCoreApplication");
}

QtMainLoop::~QtMainLoop() { impl_->alive->store(false); }

void QtMainLoop::post(Task task) {
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) return;  // the application is shutting down; nothing runs any more
  QMetaObject::invokeMethod(
      application,
      [alive = impl_->alive, task = std::move(task)] {
        if (alive->load()) task();
      },
      Qt::QueuedConnection);
}

namespace {

// Starts a coarse timer just after a half second of the clock, close enough for Qt to move its
// firings there and keep them there. A wait that ends too late (a busy machine) waits for the next
// half second rather than start it elsewhere.
void startOnHalfSecond(QTimer* timer) {
  using namespace std::chrono;
  const auto sinceHalf = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()) % 500;
  if (sinceHalf < milliseconds(timer->interval() / 40)) {
    timer->start();
    return;
  }
  // The timer's own context: cancelled, it never starts.
  QTimer::singleShot(500 - static_cast<int>(sinceHalf.count()), Qt::PreciseTimer, timer,
                     [timer] { startOnHalfSecond(timer); });
}

}  // namespace

TimerHandle QtMainLoop::every(double seconds, Task task) {
  if (!(seconds > 0)) throw std::invalid_argument("A repeating timer needs a positive interval");
  return schedule(seconds, true, std::move(task));
}

TimerHandle QtMainLoop::after(double seconds, Task task) { return schedule(seconds, false, std::move(task)); }

TimerHandle QtMainLoop::schedule(double seconds, bool repeating, Task task) {
  // A QTimer belongs to the thread that starts it; one made elsewhere would never fire here.
  if (!isMainThread()) throw std::logic_error("Timers of the main loop are scheduled on the main thread");
  // QTimer counts whole milliseconds in an int; a repeating timer needs at least one.
  const double wanted = std::isnan(seconds) ? 0.0 : std::round(seconds * 1000.0);
  const int interval = static_cast<int>(std::clamp(wanted, repeating ? 1.0 : 0.0, 2'000'000'000.0));
  const std::uint64_t id = impl_->nextId++;
  auto* timer = new QTimer(&impl_->timerOwner);
  // Repeating timers of whole seconds (the session's second, the idle samples, the compositor's
  // liveness check) fire on the clock's whole seconds, all in one wake-up, rather than each at
  // the phase it happened to start at.
  const bool wholeSeconds = repeating && interval >= 1000 && interval % 1000 == 0;
  // One of whole half-seconds (the window title's sample every 1.5 s) keeps to the clock's half
  // seconds, so that every other firing shares the whole seconds' wake-up: started on one, a
  // coarse timer is held there by Qt, which moves it by up to a twentieth of its interval.
  const bool halfSeconds = repeating && !wholeSeconds && interval >= 500 && interval % 500 == 0;
  timer->setTimerType(wholeSeconds ? Qt::VeryCoarseTimer : halfSeconds ? Qt::CoarseTimer : Qt::PreciseTimer);
  timer->setSingleShot(!repeating);
  timer->setInterval(interval);
  Impl* impl = impl_.get();
  QObject::connect(timer, &QTimer::timeout, &impl_->timerOwner, [impl, id, repeating, task = std::move(task)] {
    if (repeating) {
      task();
      return;
    }
    // The timer is gone before its task runs, so the task may schedule and cancel freely.
    const Task once = task;
    impl->remove(id);
    once();
  });
  impl_->timers.emplace(id, timer);
  if (halfSeconds) {
    startOnHalfSecond(timer);
  } else {
    timer->start();
  }
  return TimerHandle(id);
}

void QtMainLoop::cancel(TimerHandle handle) {
  if (!isMainThread()) throw std::logic_error("Timers of the main loop are cancelled on the main thread");
  impl_->remove(handle.id());
}

bool QtMainLoop::isMainThread() const {
  const QCoreApplication* application = QCoreApplication::instance();
  return application != nullptr && QThread::currentThread() == application->thread();
}

}  // namespace lanternmoss
