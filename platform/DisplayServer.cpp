#include "platform/DisplayServer.hpp"

#include <cstdlib>

namespace lanternmoss {
namespace {

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace

SessionVariables SessionVariables::fromEnvironment() {
  return SessionVariables{variable("WAYLAND_DISPLAY"), variable("XDG_SESSION_TYPE")};
}

DisplayServer displayServerOf(const SessionVariables& session) {
  if (session.waylandDisplay && !session.waylandDisplay->empty()) return DisplayServer::wayland;
  if (session.sessionType == "wayland") return DisplayServer::wayland;
  return DisplayServer::x11;
}

}  // namespace lanternmoss
