#pragma once

// What a screen is given: the view of what it shows and the requests its controls make. A
// screen observes the view's fields and keeps its transient input (a goal typed, a search, a
// draft) in them; everything else it changes goes through a request.

#include "coordinator/SessionRequests.hpp"
#include "coordinator/SessionView.hpp"

namespace lanternmoss {

class SessionFace : public SessionView, public SessionRequests {
 protected:
  SessionFace() = default;
  ~SessionFace() override = default;
};

}  // namespace lanternmoss
