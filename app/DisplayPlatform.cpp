#include "app/DisplayPlatform.hpp"

#include <cstdlib>

namespace lanternmoss {

std::optional<std::string> qtPlatformFor(const SessionVariables& session, const std::optional<std::string>& display,
                                         const std::optional<std::string>& requestedPlatform) {
  if (requestedPlatform && !requestedPlatform->empty()) return std::nullopt;
  if (displayServerOf(session) != DisplayServer::wayland) return std::nullopt;
  if (!display || display->empty()) return std::nullopt;
  return "xcb";
}

void chooseQtPlatform() {
  const auto variable = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
  if (const auto platform =
          qtPlatformFor(SessionVariables::fromEnvironment(), variable("DISPLAY"), variable("QT_QPA_PLATFORM")))
    ::setenv("QT_QPA_PLATFORM", platform->c_str(), 1);
  ::setenv("QT_XCB_NO_MITSHM", "1", 0);
}

}  // namespace lanternmoss
