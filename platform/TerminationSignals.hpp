#pragma once

#include <functional>
#include <vector>

#include "platform/DescriptorWatch.hpp"
#include "platform/FileDescriptor.hpp"
#include "platform/Subscription.hpp"

namespace lanternmoss {

// Hands the signals that ask the process to end (SIGTERM from a logout or `kill`, SIGINT from
// a terminal, SIGHUP) to the main loop, so that the program leaves its loop and takes itself
// down in order: the coordinator stops the camera and closes the database instead of the
// process ending in the middle of either.
//
// The signal handler only writes the signal's number into a pipe that the main loop watches;
// `onSignal` runs there. One instance per process at a time, on the main thread; the earlier
// dispositions come back when it goes.
class TerminationSignals {
 public:
  TerminationSignals(DescriptorWatch& watch, std::function<void(int signal)> onSignal);
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;
  ~TerminationSignals();

  static const std::vector<int>& handledSignals();

 private:
  void readSignals();

  std::function<void(int)> onSignal_;
  FileDescriptor readEnd_;
  FileDescriptor writeEnd_;
  Subscription watch_;
};

}  // namespace lanternmoss
