#include "coordinator/SetupBrowser.hpp"

#include "model/ApplicationIdentity.hpp"

namespace lanternmoss {

namespace {

// The launch scripts of Chrome's packages.
constexpr std::array<std::string_view, 3> kChromePrograms{"google-chrome", "chromium", "chromium-browser"};
// The scripts start the browser as one of these.
constexpr std::array<std::string_view, 4> kChromeProcessNames{"chrome", "chromium", "chromium-browser",
                                                              "google-chrome"};

constexpr std::array kCounterparts{
    SetupBrowserCounterpart{SetupBrowser::safari, "com.apple.Safari", "Safari", {}, "Safari"},
    SetupBrowserCounterpart{SetupBrowser::chrome, kChromeBundleID, "Chrome", kChromeDesktopIDs, "Google Chrome",
                            kChromePrograms, kChromeProcessNames},
};

}  // namespace

const SetupBrowserCounterpart& counterpart(SetupBrowser browser) {
  for (const SetupBrowserCounterpart& entry : kCounterparts)
    if (entry.browser == browser) return entry;
  return kCounterparts.front();
}

const SetupBrowserCounterpart* counterpartNamed(std::string_view applicationName) {
  for (const SetupBrowserCounterpart& entry : kCounterparts)
    if (entry.applicationName == applicationName) return &entry;
  return nullptr;
}

DesktopApplicationNames desktopApplicationNames(const SetupBrowserCounterpart& browser) {
  DesktopApplicationNames names;
  names.programs.assign(browser.programs.begin(), browser.programs.end());
  for (const std::string_view id : browser.desktopIDs) names.desktopFiles.push_back(std::string(id) + ".desktop");
  names.processNames.assign(browser.processNames.begin(), browser.processNames.end());
  return names;
}

}  // namespace lanternmoss
