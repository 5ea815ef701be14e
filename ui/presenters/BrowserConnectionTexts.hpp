#pragma once

// The words for a browser's connection: its status as the screens name it, the sentence under
// it, and the title of the button that starts the Chrome setup.

#include <optional>
#include <string>
#include <string_view>

#include "coordinator/BrowserSetup.hpp"

namespace lanternmoss {

class SessionView;

// "Not Installed", ...
std::string_view browserConnectionStatusTitle(BrowserConnectionStatus status);

// The explanation under a browser's status; `domain` is the latest active domain.
std::string browserConnectionDetail(SetupBrowser browser, BrowserConnectionStatus status,
                                    const std::optional<std::string>& domain);
// The same for the browser's status now.
std::string browserConnectionDetail(const SessionView& session, SetupBrowser browser);

// Names the Web Store listing when one is configured, else Chrome's extensions page.
std::string chromeExtensionSetupButtonTitle(const SessionView& session);

}  // namespace lanternmoss
