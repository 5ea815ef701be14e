#include "tests/support/QtTestApplication.hpp"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace lanternmoss::test {

namespace {

QtApplicationEnvironment::Factory& factory() {
  static QtApplicationEnvironment::Factory value = nullptr;
  return value;
}

}  // namespace

void QtApplicationEnvironment::setFactory(Factory chosen) { factory() = chosen; }

QtApplicationEnvironment::QtApplicationEnvironment() = default;
QtApplicationEnvironment::~QtApplicationEnvironment() = default;

void QtApplicationEnvironment::SetUp() {
  application_ = factory() ? factory()(argc_, argv_) : std::make_unique<QCoreApplication>(argc_, argv_);
}

void QtApplicationEnvironment::TearDown() { application_.reset(); }

bool processQtEventsUntil(const std::function<bool()>& done, double seconds) {
  if (done()) return true;
  QEventLoop loop;
  // The loop sleeps in the event dispatcher between checks instead of spinning.
  QTimer check;
  check.setInterval(2);
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  check.start();
  deadline.start(static_cast<int>(seconds * 1000.0));
  loop.exec();
  return done();
}

}  // namespace lanternmoss::test
