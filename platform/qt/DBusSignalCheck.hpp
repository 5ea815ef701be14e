#pragma once

#include <QDBusMessage>

#include "platform/Logger.hpp"

namespace lanternmoss {

// Whether a received signal carries the arguments its handler reads. A signal of another
// signature comes from a peer that speaks another version or means harm; it is dropped
// with one log line naming the signal and what it carried.
bool hasSignature(const QDBusMessage& message, const char* expected, const Logger& logger);

}  // namespace lanternmoss
