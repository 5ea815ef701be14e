#pragma once

// What a session button does to the coordinator. Start asks for the session-start prompt
// afresh with its mode picker; a resume the coordinator refuses puts the refusal's
// description into the warning banner and changes nothing else (pause, stop and start report
// their own failures inside the coordinator).

#include "ui/presenters/SessionControlPresentation.hpp"

namespace lanternmoss {

class SessionRequests;

void performSessionAction(SessionRequests& requests, SessionAction action);

}  // namespace lanternmoss
