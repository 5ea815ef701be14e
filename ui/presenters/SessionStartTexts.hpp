#pragma once

// What the session-start prompt says the chosen mode will do with the camera, the phone and
// on-screen attention.

#include <string>

namespace lanternmoss {

class SessionView;

std::string sessionStartCameraLine(const SessionView& session);
std::string sessionStartPhoneLine(const SessionView& session);
std::string sessionStartAttentionLine(const SessionView& session);

}  // namespace lanternmoss
