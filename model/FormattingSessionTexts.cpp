#include "model/FormattingSessionTexts.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "model/FormattingDates.hpp"
#include "model/FormattingDurations.hpp"
#include "model/FormattingUnicode.hpp"

namespace lanternmoss {
namespace {

std::int64_t roundedHalfAwayFromZero(double value) {
  constexpr double limit = 9223372036854775808.0;  // 2^63
  if (std::isnan(value)) return 0;
  if (value >= limit) return std::numeric_limits<std::int64_t>::max();
  if (value < -limit) return std::numeric_limits<std::int64_t>::min();
  // std::round rounds halves away from zero (printf-style rounding would round them to even).
  return static_cast<std::int64_t>(std::round(value));
}

}  // namespace

std::string percentText(double fraction) { return std::to_string(roundedHalfAwayFromZero(fraction * 100.0)) + "%"; }

std::string minutesText(double seconds) { return std::to_string(roundedHalfAwayFromZero(seconds / 60.0)) + "m"; }

std::string sessionTitle(const std::optional<std::string>& goal, Date start, const LocaleContext& context) {
  std::string title = "Focus Session";
  if (goal) {
    std::string trimmed = trimmingWhitespaceAndNewlines(*goal);
    if (!trimmed.empty()) title = std::move(trimmed);
  }
  return title + " \u00B7 " + shortTimeFormatter(context).string(start);
}

std::string shareSummaryText(const SessionSnapshot& snapshot) {
  const SessionBreakdown& b = snapshot.breakdown;
  const std::string interruptions =
      b.interruptions == 1 ? "1 interruption" : std::to_string(b.interruptions) + " interruptions";

  const double shownFocus = std::max(b.focused, 0.0);
  std::optional<std::string> focusDuration = compactDurationFormatter.string(shownFocus);
  if (!focusDuration) focusDuration = elapsedDurationFormatter.string(shownFocus);

  // Setup time is not tracked time; a negative focused value enters the rate unchanged.
  const double tracked = b.focused + b.neutral + b.attention + b.phone + b.digital + b.away + b.unknown;
  const double rate = tracked > 0 ? b.focused / tracked : 0;

  return focusDuration.value_or("00:00") + " of real focus. " + interruptions + ". " + percentText(rate) +
         " focus.\n\n" + "Lanternmoss measures real focus time, session by session, on this computer.";
}

}  // namespace lanternmoss
