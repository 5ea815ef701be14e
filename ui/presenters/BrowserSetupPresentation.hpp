#pragma once

// What the browser setup sheet shows: the banner's detail, one card per browser (its status,
// the sentence under it, the setup button and the instructions) and the three explanation
// cards, whose texts never change. Computed from the coordinator each time the sheet redraws.

#include <string>
#include <string_view>
#include <vector>

#include "coordinator/BrowserSetup.hpp"

namespace lanternmoss {

class SessionRequests;
class SessionView;

struct BrowserSetupCardPresentation {
  SetupBrowser browser = SetupBrowser::safari;
  std::string title{};
  BrowserConnectionStatus status = BrowserConnectionStatus::notInstalled;
  // The status as the card's subtitle.
  std::string subtitle{};
  std::string detail{};
  // Empty for Safari, which Linux does not have: no button and no instructions.
  std::string buttonTitle{};
  // The button starts the setup in every status, also for a browser that is not installed.
  bool buttonEnabled = true;
  std::string instructions{};

  bool operator==(const BrowserSetupCardPresentation&) const = default;
};

struct BrowserSetupExplanation {
  std::string title{};
  std::string subtitle{};
  std::vector<std::string> lines{};

  bool operator==(const BrowserSetupExplanation&) const = default;
};

struct BrowserSetupPresentation {
  static constexpr std::string_view bannerTitle = "Browser Setup";
  static constexpr std::string_view bannerSymbol = "globe";
  static constexpr std::string_view closeSymbol = "xmark.circle.fill";
  static constexpr std::string_view closeTitle = "Close Browser Setup";
  static constexpr std::string_view laterTitle = "I’ll Do This Later";
  static constexpr std::string_view doneTitle = "Done";
  // The dismissal actions the telemetry names.
  static constexpr std::string_view closeAction = "close";
  static constexpr std::string_view laterAction = "later";
  // The grid of browser cards.
  static constexpr int minimumColumnWidth = 280;
  static constexpr int gridSpacing = 16;

  std::string bannerDetail{};
  // Safari, then Google Chrome.
  std::vector<BrowserSetupCardPresentation> cards{};

  bool operator==(const BrowserSetupPresentation&) const = default;

  static BrowserSetupPresentation make(const SessionView& view, SessionRequests& requests);
  static BrowserSetupCardPresentation card(const SessionView& coordinator, SetupBrowser browser);
  // What the data is, what setup does not do, and what gets better, in that order.
  static const std::vector<BrowserSetupExplanation>& explanations();
  // The sheet's close and later exits: hides it and reports the dismissal with `action` and the
  // surface that opened it. ("Done" is the coordinator's own completion.)
  static void dismiss(SessionRequests& requests, std::string_view action);
};

}  // namespace lanternmoss
