#include "platform/RepeatedEventLog.hpp"

namespace lanternmoss {

RepeatedEventLog::RepeatedEventLog(Logger logger, LogLevel level, const Clock& clock, double periodSeconds,
                                   Describe describe)
    : logger_(std::move(logger)),
      level_(level),
      clock_(clock),
      periodSeconds_(periodSeconds),
      describe_(std::move(describe)) {}

RepeatedEventLog::~RepeatedEventLog() {
  if (counted_ > 0) write();
}

void RepeatedEventLog::record() {
  ++counted_;
  if (due()) write();
}

void RepeatedEventLog::flushIfDue() {
  if (counted_ > 0 && due()) write();
}

bool RepeatedEventLog::due() const {
  if (!lastLineAt_) return true;
  const Date now = clock_.now();
  // A clock set back must not silence the log until it has caught up again.
  return now < *lastLineAt_ || now - *lastLineAt_ >= periodSeconds_;
}

void RepeatedEventLog::write() {
  logger_.log(level_, describe_(counted_));
  counted_ = 0;
  lastLineAt_ = clock_.now();
}

}  // namespace lanternmoss
