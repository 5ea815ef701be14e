#include "app/TestHost.hpp"

namespace lanternmoss {

namespace {

struct TestHostFlag {
  bool marked = false;
  bool read = false;
};

TestHostFlag& flag() {
  static TestHostFlag value;
  return value;
}

}  // namespace

bool isRunningAsTestHost() {
  flag().read = true;
  return flag().marked;
}

void markProcessAsTestHost() {
  if (!flag().read) flag().marked = true;
}

}  // namespace lanternmoss
