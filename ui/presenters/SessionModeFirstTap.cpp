#include "ui/presenters/SessionModeFirstTap.hpp"

#include "model/VocabularyTexts.hpp"
#include "platform/UserDefaults.hpp"

namespace lanternmoss {

SessionModeFirstTap::SessionModeFirstTap(UserDefaults& defaults)
    : defaults_(defaults), logger_(kLogSubsystem, "SessionModeFirstTap") {}

bool SessionModeFirstTap::hasExplained(FocusSessionMode mode) const {
  return defaults_.boolValue(firstTapExplainerKey(mode)).value_or(false);
}

bool SessionModeFirstTap::explainsOnTap(FocusSessionMode mode) {
  if (hasExplained(mode)) return false;
  markExplained(mode);
  return true;
}

void SessionModeFirstTap::markExplained(FocusSessionMode mode) {
  if (hasExplained(mode)) return;
  try {
    defaults_.setBool(firstTapExplainerKey(mode), true);
  } catch (const UserDefaultsError& error) {
    // The explainer still opens; an unkept marker only means it may open by itself once more.
    logger_.error("Could not keep the mode explainer's first-tap marker: " + std::string(error.what()));
  }
}

}  // namespace lanternmoss
