#include "app/LanternmossAppDelegate.hpp"

#include <stdlib.h>

#include "platform/Configuration.hpp"
#include "platform/LoginItemService.hpp"
#include "platform/Url.hpp"

namespace lanternmoss {

void LanternmossAppDelegate::applicationWillFinishLaunching(bool isTestHost) {
  if (isTestHost) return;
  launchContext = AppLaunchContext{takeLoginItemLaunchMarker(), {}};
}

void LanternmossAppDelegate::applicationWillTerminate() {
  if (onAppClosure) onAppClosure();
}

void LanternmossAppDelegate::handleIncomingURL(const std::string& text) {
  const auto url = parseUrl(text);
  if (!url) return;
  if (onOpenURL) {
    onOpenURL(url->text);
  } else {
    pendingExternalURLs.push_back(url->text);
  }
}

std::vector<std::string> LanternmossAppDelegate::takePendingExternalURLs() {
  std::vector<std::string> taken;
  taken.swap(pendingExternalURLs);
  return taken;
}

bool takeLoginItemLaunchMarker() {
  const bool login = isLoginItemLaunch(currentEnvironment());
  ::unsetenv(std::string(kLoginItemLaunchVariable).c_str());
  return login;
}

}  // namespace lanternmoss
