#pragma once

// What the explainer sheet of one session mode shows: its header, the summary card and the
// four rows, and its buttons.

#include <string>
#include <vector>

#include "model/Vocabularies.hpp"
#include "ui/presenters/NamedColor.hpp"

namespace lanternmoss {

struct SessionModeExplainerRowPresentation {
  std::string title{};
  std::string detail{};
  std::string symbolName{};
  NamedColor tint = NamedColor::accent;

  bool operator==(const SessionModeExplainerRowPresentation&) const = default;
};

struct SessionModeExplainerPresentation {
  FocusSessionMode mode = FocusSessionMode::screenFocus;
  std::string title{};
  std::string symbolName{};
  std::string summary{};
  std::string summaryNote{};
  std::vector<SessionModeExplainerRowPresentation> rows{};
  std::string closeTitle{};
  std::string continueTitle{};
  std::string closeButtonLabel{};

  static SessionModeExplainerPresentation make(FocusSessionMode mode);

  bool operator==(const SessionModeExplainerPresentation&) const = default;
};

}  // namespace lanternmoss
