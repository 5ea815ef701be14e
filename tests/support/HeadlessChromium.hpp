#pragma once

// A real browser for the bridge's tests: headless Chromium with the test extension
// (tests/browser_bridge/extension) and the native-messaging host installed for it as
// install-browser-host installs it, and a loopback server for the pages it opens.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/FileDescriptor.hpp"
#include "support/harness/ChildProcess.hpp"
#include "support/harness/TemporaryFolder.hpp"

namespace lanternmoss::test {

// Serves one small HTML page to every request, for the browser to load. Each connection is
// answered on its own thread: the browser may open a connection it sends nothing on, and
// the page's request must not wait behind it.
class StaticPageServer {
 public:
  explicit StaticPageServer(std::string html);
  StaticPageServer(const StaticPageServer&) = delete;
  StaticPageServer& operator=(const StaticPageServer&) = delete;
  ~StaticPageServer();

  std::uint16_t port() const { return port_; }

 private:
  void serve();
  // Leaves the descriptor open: the destructor may still shut it down.
  void answer(int connection) const;

  std::string html_;
  FileDescriptor listener_;
  std::uint16_t port_ = 0;
  // Only the serving thread adds to these, and the destructor reads them after joining it.
  std::vector<FileDescriptor> connections_;
  std::vector<std::thread> answers_;
  std::thread thread_;
};

// The test extension's identifier, which follows from the public key in its manifest: the
// first 16 bytes of the key's SHA-256, each half-byte written as a letter from a to p.
std::string testExtensionIdentifier(const std::filesystem::path& sourceDirectory);

class HeadlessChromium {
 public:
  struct Options {
    // The repository: the extension and the install script are used from there.
    std::filesystem::path sourceDirectory;
    // The page the extension opens once it is installed.
    std::string page;
    // Where the extension posts each page besides the native host.
    std::string bridgeURL;
    // A host name the browser resolves to 127.0.0.1, so that nothing leaves the machine.
    std::string loopbackHost;
    // For the browser and the host it starts (the bus, the runtime folder, the bridge secret);
    // its home, cache and configuration are the browser's own folder's.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
  };

  // A first run of a fresh profile, with the browser's own start-up, takes a few seconds;
  // this only bounds a failure.
  static constexpr std::chrono::milliseconds kPatience{45'000};

  // Installs the host for the extension and starts the browser; throws std::runtime_error
  // when the install fails.
  explicit HeadlessChromium(Options options);
  HeadlessChromium(const HeadlessChromium&) = delete;
  HeadlessChromium& operator=(const HeadlessChromium&) = delete;
  ~HeadlessChromium();

  const std::string& extensionIdentifier() const { return extensionIdentifier_; }
  // The last lines of the browser's own log, to show why a run failed.
  std::string logTail() const;
  void stop() { browser_->stop(); }

 private:
  TemporaryFolder folder_;
  std::string extensionIdentifier_;
  std::unique_ptr<ChildProcess> browser_;
};

}  // namespace lanternmoss::test
