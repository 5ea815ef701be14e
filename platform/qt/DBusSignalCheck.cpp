#include "platform/qt/DBusSignalCheck.hpp"

namespace lanternmoss {

bool hasSignature(const QDBusMessage& message, const char* expected, const Logger& logger) {
  if (message.signature() == QLatin1String(expected)) return true;
  logger.error("Ignored the signal " + message.interface().toStdString() + "." + message.member().toStdString() +
               " with arguments of signature '" + message.signature().toStdString() + "' instead of '" + expected +
               "'");
  return false;
}

}  // namespace lanternmoss
