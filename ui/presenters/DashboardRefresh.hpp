#pragma once

// The dashboard refresh a screen asks for when it is shown: a failure goes to the crash
// reporter without tags and its description to the warning banner, and the last snapshot stays.

namespace lanternmoss {

class SessionRequests;

// `light`: away from the analytics screen only today is read (the home screen's refresh).
void refreshDashboardShowingFailure(SessionRequests& requests, bool light);

}  // namespace lanternmoss
