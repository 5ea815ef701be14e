#include "model/Vocabularies.hpp"

namespace lanternmoss {

std::optional<FocusSessionMode> focusSessionModeFromStoredValue(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  // Sessions of the retired off-screen mode are mixed-study sessions now.
  if (*text == "offscreen_study") return FocusSessionMode::mixedStudy;
  return fromRawValue<FocusSessionMode>(*text);
}

const std::map<std::string, std::string, std::less<>>& supportedBrowserNames() {
  static const std::map<std::string, std::string, std::less<>> names{
      {"com.apple.Safari", "Safari"},
      {"com.google.Chrome", "Chrome"},
      {"com.openai.atlas", "Atlas"},
  };
  return names;
}

}  // namespace lanternmoss
