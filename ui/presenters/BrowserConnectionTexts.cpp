#include "ui/presenters/BrowserConnectionTexts.hpp"

#include "coordinator/SessionView.hpp"

namespace lanternmoss {

std::string_view browserConnectionStatusTitle(BrowserConnectionStatus status) {
  switch (status) {
    case BrowserConnectionStatus::notInstalled:
      return "Not Installed";
    case BrowserConnectionStatus::installed:
      return "Installed, Needs Enablement";
    case BrowserConnectionStatus::running:
      return "Enabled, Waiting to Connect";
    case BrowserConnectionStatus::connected:
      return "Connected";
  }
  return {};
}

std::string browserConnectionDetail(SetupBrowser browser, BrowserConnectionStatus status,
                                    const std::optional<std::string>& domain) {
  const std::string site = domain.value_or("a site");
  if (browser == SetupBrowser::safari) {
    switch (status) {
      case BrowserConnectionStatus::notInstalled:
        return "Safari is not available on Linux.";
      case BrowserConnectionStatus::installed:
        return "Open Safari, then go to Safari > Settings > Extensions > Lanternmoss Safari Extension. Turn it on and "
               "allow website access.";
      case BrowserConnectionStatus::running:
        return "Safari is open, but Lanternmoss has not received a recent active-domain message yet. Refresh a normal "
               "web page and confirm the extension is enabled.";
      case BrowserConnectionStatus::connected:
        return "Safari is connected locally. The latest active domain is " + site + ".";
    }
  }
  switch (status) {
    case BrowserConnectionStatus::notInstalled:
      return "Google Chrome is not installed on this computer. Install Chrome first, then add the Lanternmoss "
             "extension from the Chrome Web Store.";
    case BrowserConnectionStatus::installed:
      return "Open the Lanternmoss Chrome Web Store listing, add the extension in Google Chrome, keep Lanternmoss "
             "running, then open a normal web page so Lanternmoss can receive active-domain updates locally.";
    case BrowserConnectionStatus::running:
      return "Google Chrome is open, but Lanternmoss has not received a recent active-domain message yet. Open a "
             "normal "
             "http or https tab in Google Chrome, not chrome:// or extension pages, and confirm the Lanternmoss "
             "extension is enabled.";
    case BrowserConnectionStatus::connected:
      return "Google Chrome is connected locally. The latest active domain is " + site + ".";
  }
  return {};
}

std::string browserConnectionDetail(const SessionView& session, SetupBrowser browser) {
  return browserConnectionDetail(browser, session.browserConnectionStatus(browser),
                                 session.inputs.liveBrowserDomain.get());
}

std::string chromeExtensionSetupButtonTitle(const SessionView& session) {
  return session.hasChromeWebStoreListing() ? "Open Chrome Web Store" : "Open Google Chrome Extensions";
}

}  // namespace lanternmoss
