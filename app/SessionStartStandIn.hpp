#pragma once

// Until the session-start prompt exists, the sheet the start request raises: the prompt's
// title, headline and detail with Cancel and "Start Session", which start a session with the
// prompt's current choices (the remembered mode and its switches, no goal) exactly as the
// prompt's own confirm will. The prompt replaces it.

#include <QWidget>

namespace lanternmoss {

class SessionCoordinator;

class SessionStartStandIn : public QWidget {
  Q_OBJECT

 public:
  explicit SessionStartStandIn(SessionCoordinator& coordinator, QWidget* parent = nullptr);
};

}  // namespace lanternmoss
