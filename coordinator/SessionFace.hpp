#pragma once

// What a screen is given: the view of what it shows and the requests its controls make. A
// screen observes the view's fields and changes them only through requests, its transient input
// (a goal typed, a search, a draft) too.

#include "coordinator/SessionRequests.hpp"
#include "coordinator/SessionView.hpp"

namespace lanternmoss {

class SessionFace : public SessionView, public SessionRequests {
 protected:
  SessionFace() = default;
  ~SessionFace() override = default;
};

}  // namespace lanternmoss
