#include "Watchers/bridge/LocalBrowserBridgeServer.hpp"

namespace lanternmoss {

BrowserBridgeServer::Maker localBrowserBridgeServerMaker(const Clock& clock, LocalBrowserBridgeServerOptions options,
                                                         Logger logger) {
  return [&clock, options, logger = std::move(logger)](std::set<std::string> allowedOrigins,
                                                       BrowserBridgeServer::EventHandler onEvent,
                                                       BrowserBridgeServer::ErrorHandler onError) {
    return std::make_unique<LocalBrowserBridgeServer>(std::move(allowedOrigins), std::move(onEvent), std::move(onError),
                                                      clock, options, logger);
  };
}

}  // namespace lanternmoss
