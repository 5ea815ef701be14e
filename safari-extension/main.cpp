// lanternmoss-browser-host: the native-messaging host that a Chromium-family browser
// starts for the Lanternmoss extension. It reads framed messages on standard input until
// the browser closes it, and answers each on standard output. Logs go to standard error,
// which the browser keeps.

#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "Watchers/bridge/BridgeSignature.hpp"
#include "Watchers/bridge/SafariSharedBridge.hpp"
#include "model/ChromeExtensionIdentifiers.hpp"
#include "platform/FilePasteboard.hpp"
#include "platform/qt/DBusSignalCenter.hpp"
#include "safari-extension/NativeMessagingHost.hpp"
#include "safari-extension/SafariWebExtensionHandler.hpp"

using namespace lanternmoss;

namespace {

std::size_t readInput(char* into, std::size_t size) {
  for (;;) {
    const ssize_t count = ::read(STDIN_FILENO, into, size);
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno != EINTR) return 0;
  }
}

bool writeOutput(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

// For the installer: the identifiers in CHROME_EXTENSION_IDS, one a line, read as the bridge
// server reads them, so that the manifest lets in exactly the extensions the server does.
// Exits with 2, naming the entry, when an entry is not an identifier or there is none.
int printExtensionIdentifiers() {
  const char* list = std::getenv("CHROME_EXTENSION_IDS");
  const ChromeExtensionIdentifierList read = chromeExtensionIdentifiers(list == nullptr ? "" : list);
  for (const std::string& entry : read.refused)
    std::fprintf(stderr, "not an extension identifier: %s\n", entry.c_str());
  if (!read.refused.empty()) return 2;
  if (read.identifiers.empty()) {
    std::fprintf(stderr, "set CHROME_EXTENSION_IDS to the browser extension's identifier\n");
    return 2;
  }
  for (const std::string& identifier : read.identifiers) std::printf("%s\n", identifier.c_str());
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--extension-identifiers") return printExtensionIdentifiers();

  // A browser that has gone away must not end the host in the middle of a write.
  std::signal(SIGPIPE, SIG_IGN);
  QCoreApplication application(argc, argv);

  const SystemClock clock;
  const BundleInfo bundle = BundleInfo::standard();
  FilePasteboard pasteboard{std::string(SafariSharedBridge::pasteboardName)};
  DBusSignalCenter notificationCenter;
  SafariWebExtensionHandler handler(
      pasteboard, notificationCenter, [&bundle] { return bridgeSharedSecret(bundle, currentEnvironment()); }, clock);
  NativeMessagingHost host(readInput, writeOutput, [&handler, &notificationCenter](const Json& message) {
    Json reply = handler.handleRequest(message);
    // The browser may end the host right after the reply: the notification is on the bus first.
    if (reply.value("accepted", false)) notificationCenter.waitUntilSent();
    return reply;
  });
  return host.run();
}
