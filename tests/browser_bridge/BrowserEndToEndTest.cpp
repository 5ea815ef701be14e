#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "Watchers/BrowserDomainWatcher.hpp"
#include "Watchers/LocalBrowserBridgeServer.hpp"
#include "Watchers/bridge/SafariSharedBridge.hpp"
#include "platform/Base64.hpp"
#include "platform/FileDescriptor.hpp"
#include "platform/FilePasteboard.hpp"
#include "platform/qt/DBusSignalCenter.hpp"
#include "tests/bridge/BridgeTestSupport.hpp"
#include "tests/browser_bridge/BridgeNotificationWitness.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/PrivateDBus.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TemporaryFolder.hpp"

namespace lanternmoss {
namespace {

using SafariBridge::DomainEvent;
using test::kTestSecret;

const std::filesystem::path kExtensionSource = std::filesystem::path(LM_SOURCE_DIR) / "tests/browser_bridge/extension";
const std::string kPageHost = "docs.lanternmoss.test";
const std::string kPageTitle = "Bridge Guide";
// A first run of a fresh profile, with the browser's own start-up, takes a few seconds;
// this only bounds a failure.
constexpr std::chrono::milliseconds kBrowserPatience{45'000};

// The extension's identifier follows from the public key in its manifest: the first 16
// bytes of the key's SHA-256, each half-byte written as a letter from a to p.
std::string extensionIdentifier() {
  const Json manifest = parseJson(test::fileBytes(kExtensionSource / "manifest.json"));
  const auto key = base64Decode(manifest.at("key").get<std::string>());
  if (!key) throw std::runtime_error("the test extension's key is not base64");
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(key->data(), key->size(), digest, &length, EVP_sha256(), nullptr);
  std::string id;
  for (int i = 0; i < 16; ++i) {
    id += static_cast<char>('a' + (digest[i] >> 4));
    id += static_cast<char>('a' + (digest[i] & 0xF));
  }
  return id;
}

// Serves one small HTML page to every request, for the browser to load. Each connection is
// answered on its own thread: the browser may open a connection it sends nothing on, and
// the page's request must not wait behind it.
class StaticPageServer {
 public:
  explicit StaticPageServer(std::string html) : html_(std::move(html)), listener_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
        ::listen(listener_.get(), 16) != 0 ||
        ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("the page server could not listen");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~StaticPageServer() {
    ::shutdown(listener_.get(), SHUT_RDWR);
    thread_.join();
    // Wakes the answers still waiting for a request.
    for (const auto& connection : connections_) ::shutdown(connection.get(), SHUT_RDWR);
    for (auto& answer : answers_) answer.join();
  }

  std::uint16_t port() const { return port_; }

 private:
  void serve() {
    for (;;) {
      FileDescriptor connection(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!connection.valid()) return;
      const int fd = connection.get();
      connections_.push_back(std::move(connection));
      answers_.emplace_back([this, fd] { answer(fd); });
    }
  }

  // Leaves the descriptor open: the destructor may still shut it down.
  void answer(int connection) const {
    std::string request;
    char buffer[4096];
    ssize_t count = 0;
    while (request.find("\r\n\r\n") == std::string::npos && (count = ::recv(connection, buffer, sizeof buffer, 0)) > 0)
      request.append(buffer, static_cast<std::size_t>(count));
    if (count <= 0) return;
    const std::string response =
        "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + std::to_string(html_.size()) +
        "\r\nConnection: close\r\n\r\n" + html_;
    ::send(connection, response.data(), response.size(), MSG_NOSIGNAL);
    ::shutdown(connection, SHUT_WR);
  }

  std::string html_;
  FileDescriptor listener_;
  std::uint16_t port_ = 0;
  // Only the serving thread adds to these, and the destructor reads them after joining it.
  std::vector<FileDescriptor> connections_;
  std::vector<std::thread> answers_;
  std::thread thread_;
};

// The last lines of the browser's own log, to show why a run failed.
std::string browserLogTail(const std::filesystem::path& profile) {
  const std::string log = test::fileBytes(profile / "chrome_debug.log");
  return log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
}

TEST(BrowserEndToEnd, APageLoadReachesTheApplicationByTheNativeHostAndByTheLoopbackServer) {
  const std::string extensionId = extensionIdentifier();
  const std::string origin = "chrome-extension://" + extensionId;
  test::TemporaryFolder folder;
  const auto profile = folder.path() / "profile";
  const auto extension = folder.path() / "extension";
  const auto runtime = folder.path() / "runtime";
  std::filesystem::create_directories(profile);
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);

  test::PrivateDBus bus;
  test::BridgeNotificationWitness witness(bus.address());
  // The application's own watcher, with the secret where the application reads it.
  test::ScopedEnvironment secret("BROWSER_BRIDGE_SHARED_SECRET", std::string(kTestSecret));
  DBusSignalCenter applicationCenter(bus.address());
  const BundleInfo noBundleFiles({});
  const SystemClock watcherClock;
  std::vector<DomainEvent> watcherEvents;
  BrowserDomainWatcher watcher(applicationCenter, noBundleFiles, watcherClock,
                               [&](const DomainEvent& event) { watcherEvents.push_back(event); });
  watcher.start();
  ASSERT_TRUE(watcher.isObserving());
  StaticPageServer page("<!doctype html><html><head><title>" + kPageTitle + "</title></head><body>Guide</body></html>");

  std::mutex mutex;
  std::vector<DomainEvent> serverEvents;
  const SystemClock clock;
  LocalBrowserBridgeServer server(
      {origin},
      [&](const DomainEvent& event) {
        std::lock_guard lock(mutex);
        serverEvents.push_back(event);
      },
      [](const LocalBrowserBridgeServerError&) {}, clock, {.port = 0});
  server.start();
  ASSERT_TRUE(server.port());

  // The extension opens the page itself once it is installed: a page given to the browser
  // on its command line may finish loading before the extension can see it.
  const std::string href = "http://" + kPageHost + ":" + std::to_string(page.port()) + "/guide?step=1";
  std::filesystem::copy(kExtensionSource, extension, std::filesystem::copy_options::recursive);
  test::writeFileBytes(
      extension / "config.json",
      writeJson(Json{{"nativeHost", "com.velmora.lanternmoss.browser_host"},
                     {"bridgeURL", "http://127.0.0.1:" + std::to_string(*server.port()) + "/browser-domain"},
                     {"page", href}}));
  const auto install = test::runForked([&] {
    ::setenv("CHROME_EXTENSION_IDS", extensionId.c_str(), 1);
    const std::string script = std::string(LM_SOURCE_DIR) + "/safari-extension/install-browser-host";
    const std::string program = test::siblingProgram("lanternmoss-browser-host").string();
    const std::string bin = (folder.path() / "bin").string();
    const std::string manifests = (profile / "NativeMessagingHosts").string();
    ::execl(script.c_str(), script.c_str(), "--program", program.c_str(), "--bin-dir", bin.c_str(), "--manifest-dir",
            manifests.c_str(), nullptr);
    ::_exit(127);
  });
  ASSERT_EQ(install.exitStatus, 0) << install.output;

  std::vector<std::string> arguments{"chromium", "--headless=new"};
  if (::geteuid() == 0) arguments.push_back("--no-sandbox");  // the sandbox refuses to run as root
  arguments.insert(arguments.end(), {"--disable-gpu", "--disable-background-networking", "--disable-component-update",
                                     "--disable-sync", "--no-first-run", "--password-store=basic", "--enable-logging",
                                     "--user-data-dir=" + profile.string(), "--load-extension=" + extension.string(),
                                     "--host-resolver-rules=MAP " + kPageHost + " 127.0.0.1"});
  // Everything the browser and the host keep goes into the test's folder.
  test::ChildProcess browser(arguments, {.environment = {{"HOME", folder.path().string()},
                                                         {"XDG_CACHE_HOME", (folder.path() / "cache").string()},
                                                         {"DBUS_SESSION_BUS_ADDRESS", bus.address()},
                                                         {"XDG_RUNTIME_DIR", runtime.string()},
                                                         {"XDG_CONFIG_HOME", (folder.path() / "config").string()},
                                                         {"BROWSER_BRIDGE_SHARED_SECRET", kTestSecret}},
                                         .errorOutput = test::ChildProcess::ErrorOutput::discard});

  const auto serverEventCount = [&] {
    std::lock_guard lock(mutex);
    return serverEvents.size();
  };
  ASSERT_TRUE(witness.waitUntil(
      [&] { return !witness.verifiedEvents(kTestSecret).empty() && !watcherEvents.empty() && serverEventCount() > 0; },
      kBrowserPatience))
      << "signed events: " << witness.verifiedEvents(kTestSecret).size() << ", watcher events: " << watcherEvents.size()
      << ", server events: " << serverEventCount() << "\n"
      << browserLogTail(profile);
  browser.stop();

  const auto matchesPage = [&](const DomainEvent& event) {
    return event.browser == "Chrome" && event.domain == kPageHost && event.urlScheme == "http" && event.href == href &&
           event.pageTitle == kPageTitle && event.sequence >= 1;
  };
  // The native road: signed by the host, announced on the bus and left on the pasteboard.
  const DomainEvent signedEvent = witness.verifiedEvents(kTestSecret).front();
  EXPECT_TRUE(matchesPage(signedEvent)) << writeJson(SafariBridge::userInfo(signedEvent));
  // The running application's watcher verified and handed on the same event.
  EXPECT_EQ(watcherEvents.front(), signedEvent);
  FilePasteboard pasteboard(std::string(SafariSharedBridge::pasteboardName), runtime / "lanternmoss");
  const auto data = pasteboard.data(SafariSharedBridge::pasteboardType);
  ASSERT_TRUE(data.has_value());
  const auto stored = SafariSharedBridge::verifiedEventFromPasteboardData(*data, kTestSecret);
  ASSERT_TRUE(stored.has_value());
  EXPECT_TRUE(matchesPage(*stored));
  // The loopback road: the server takes requests only from the extension's origin.
  std::lock_guard lock(mutex);
  EXPECT_TRUE(matchesPage(serverEvents.front())) << writeJson(SafariBridge::userInfo(serverEvents.front()));
}

}  // namespace
}  // namespace lanternmoss
