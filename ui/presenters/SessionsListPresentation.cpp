#include "ui/presenters/SessionsListPresentation.hpp"

namespace lanternmoss {

SessionsListPresentation SessionsListPresentation::make(const std::vector<SessionSnapshot>& recentSessions,
                                                        const std::optional<std::string>& selectedSessionID) {
  SessionsListPresentation list;
  for (const SessionSnapshot& snapshot : recentSessions)
    list.rows.push_back({snapshot.session.id, selectedSessionID && *selectedSessionID == snapshot.session.id});
  return list;
}

}  // namespace lanternmoss
