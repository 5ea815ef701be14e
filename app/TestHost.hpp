#pragma once

// Whether the process is a test host: a test program that constructs the application object
// in-process. Such a program says so before the first read; the lanternmoss program never
// does, so it is never a test host, whatever its environment says (test programs mark their
// environment, which the programs they start inherit, only to keep telemetry off).

namespace lanternmoss {

// Read once and kept for the life of the process.
bool isRunningAsTestHost();
// Called by an in-process test before the first read; later calls change nothing.
void markProcessAsTestHost();

}  // namespace lanternmoss
