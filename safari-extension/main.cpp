// lanternmoss-browser-host: the native-messaging host that a Chromium-family browser
// starts for the Lanternmoss extension. It reads framed messages on standard input until
// the browser closes it, and answers each on standard output. Logs go to standard error,
// which the browser keeps.

#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <cerrno>
#include <csignal>

#include "Watchers/bridge/BridgeSignature.hpp"
#include "Watchers/bridge/SafariSharedBridge.hpp"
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

// Signals leave through the bus connection's own thread. A call answered on the same
// connection comes back only after everything sent before it went out, so once it
// returns the notification is on the bus even if the browser ends the host right after
// the reply.
void waitUntilSent() {
  QDBusConnection::sessionBus().call(
      QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                     QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
}

}  // namespace

int main(int argc, char** argv) {
  // A browser that has gone away must not end the host in the middle of a write.
  std::signal(SIGPIPE, SIG_IGN);
  QCoreApplication application(argc, argv);

  const SystemClock clock;
  const BundleInfo bundle = BundleInfo::standard();
  FilePasteboard pasteboard{std::string(SafariSharedBridge::pasteboardName)};
  DBusSignalCenter notificationCenter;
  SafariWebExtensionHandler handler(
      pasteboard, notificationCenter, [&bundle] { return bridgeSharedSecret(bundle, currentEnvironment()); }, clock);
  NativeMessagingHost host(readInput, writeOutput, [&handler](const Json& message) {
    Json reply = handler.handleRequest(message);
    if (reply.value("accepted", false)) waitUntilSent();
    return reply;
  });
  return host.run();
}
