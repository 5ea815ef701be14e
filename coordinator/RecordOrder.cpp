#include "coordinator/RecordOrder.hpp"

namespace lanternmoss {

bool recentSessionOrderBefore(const SessionSnapshot& a, const SessionSnapshot& b) {
  if (a.session.startedAt != b.session.startedAt) return a.session.startedAt > b.session.startedAt;
  return a.session.id > b.session.id;
}

void sortRecentSessions(std::vector<SessionSnapshot>& sessions) {
  std::stable_sort(sessions.begin(), sessions.end(), recentSessionOrderBefore);
}

}  // namespace lanternmoss
