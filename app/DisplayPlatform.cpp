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

std::vector<std::string> chooseQtPlatform() {
  const auto variable = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
  std::vector<std::string> set;
  if (const auto platform =
          qtPlatformFor(SessionVariables::fromEnvironment(), variable("DISPLAY"), variable("QT_QPA_PLATFORM"))) {
    ::setenv("QT_QPA_PLATFORM", platform->c_str(), 1);
    set.emplace_back("QT_QPA_PLATFORM");
  }
  // Qt takes any value, even an empty one, as the wish: the user's own stays as it is.
  if (!variable("QT_XCB_NO_MITSHM")) {
    ::setenv("QT_XCB_NO_MITSHM", "1", 1);
    set.emplace_back("QT_XCB_NO_MITSHM");
  }
  return set;
}

void forgetQtPlatformChoice(const std::vector<std::string>& variables) {
  for (const std::string& name : variables) ::unsetenv(name.c_str());
}

}  // namespace lanternmoss
