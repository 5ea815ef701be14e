#include "ui/presenters/BrowserSetupPresentation.hpp"

#include "coordinator/SessionRequests.hpp"
#include "coordinator/SessionView.hpp"
#include "ui/presenters/BrowserConnectionTexts.hpp"

namespace lanternmoss {

BrowserSetupPresentation BrowserSetupPresentation::make(const SessionView& view, SessionRequests& requests) {
  BrowserSetupPresentation presentation;
  presentation.bannerDetail = requests.browserSetupBannerDetailCopy();
  for (const SetupBrowser browser : {SetupBrowser::safari, SetupBrowser::chrome})
    presentation.cards.push_back(card(view, browser));
  return presentation;
}

BrowserSetupCardPresentation BrowserSetupPresentation::card(const SessionView& coordinator, SetupBrowser browser) {
  BrowserSetupCardPresentation card;
  card.browser = browser;
  card.title = std::string(counterpart(browser).applicationName);
  card.status = coordinator.browserConnectionStatus(browser);
  card.subtitle = std::string(browserConnectionStatusTitle(card.status));
  card.detail = browserConnectionDetail(browser, card.status, coordinator.inputs.liveBrowserDomain.get());
  // Linux has no Safari: its card says so and offers no setup.
  if (browser == SetupBrowser::chrome) {
    card.buttonTitle = chromeExtensionSetupButtonTitle(coordinator);
    card.instructions =
        "Google Chrome path: open the Lanternmoss Chrome Web Store listing, add the extension, keep Lanternmoss "
        "running, then test on a normal web page in Google Chrome.";
  }
  return card;
}

const std::vector<BrowserSetupExplanation>& BrowserSetupPresentation::explanations() {
  static const std::vector<BrowserSetupExplanation> cards{
      {"What Browser Data Lanternmoss Uses",
       "Keep this local and understandable.",
       {"The browser extensions can send the active page URL and page title from the frontmost browser page locally "
        "so Lanternmoss can verify setup and derive the domain and URL scheme.",
        "Lanternmoss records the browser name, domain, URL scheme, and page title only while a session is running.",
        "Full URLs are used transiently for local browser-to-app delivery and are not stored or sent off-device.",
        "Browser metadata stays local unless you explicitly export your data."}},
      {"What Browser Setup Does Not Do",
       "The hard boundary matters more than reassurance.",
       {"It does not read background tabs or every open tab in the browser.",
        "It does not send your full browsing history off this computer.",
        "It does not affect session state when the matching browser is not frontmost.",
        "It can be disabled or removed later, and Lanternmoss still works without it."}},
      {"What Gets Better",
       "Why setup is worth doing.",
       {"Distracting sites can be classified correctly while the browser is frontmost.",
        "Summaries and analytics can explain what interrupted a session more clearly.",
        "Browser support is optional. The app still works without it, but computer activity is less specific."}},
  };
  return cards;
}

void BrowserSetupPresentation::dismiss(SessionRequests& requests, std::string_view action) {
  requests.dismissBrowserSetupOnboarding(action);
}

}  // namespace lanternmoss
