#pragma once

// What the first-open onboarding sheet says: its header, the three badges, the five section
// cards with their rows, and the footer. Fixed texts; the sheet lays them out in this order.

#include <optional>
#include <string>
#include <vector>

#include "ui/presenters/NamedColor.hpp"

namespace lanternmoss {

class SessionView;

struct OnboardingBadgeContent {
  std::string title{};
  std::string systemImage{};
  NamedColor tint = NamedColor::blue;

  bool operator==(const OnboardingBadgeContent&) const = default;
};

struct OnboardingFactRowContent {
  std::string systemImage{};
  NamedColor tint = NamedColor::blue;
  std::string text{};

  bool operator==(const OnboardingFactRowContent&) const = default;
};

struct OnboardingSectionContent {
  std::string title{};
  std::optional<std::string> detail{};
  NamedColor tint = NamedColor::blue;
  std::string systemImage{};
  std::vector<OnboardingFactRowContent> rows{};

  bool operator==(const OnboardingSectionContent&) const = default;
};

struct FirstOpenOnboardingContent {
  std::string title{};
  std::string headline{};
  std::string detail{};
  std::vector<OnboardingBadgeContent> badges{};
  std::vector<OnboardingSectionContent> sections{};
  std::string footerText{};
  std::string footerSymbol{};
  std::string continueTitle{};
  std::string continueSymbol{};

  bool operator==(const FirstOpenOnboardingContent&) const = default;

  static const FirstOpenOnboardingContent& standard();

  // After a press of the continue button: the failure to show in the sheet, which is the
  // coordinator's warning while the sheet is still raised (completing it failed), else none.
  static std::optional<std::string> failureAfterContinue(const SessionView& coordinator);
};

}  // namespace lanternmoss
