#include "tests/support/HeadlessChromium.hpp"

#include <netinet/in.h>
#include <openssl/evp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "model/Json.hpp"
#include "platform/Base64.hpp"
#include "support/harness/Process.hpp"

namespace lanternmoss::test {

StaticPageServer::StaticPageServer(std::string html)
    : html_(std::move(html)), listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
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

StaticPageServer::~StaticPageServer() {
  ::shutdown(listener_.get(), SHUT_RDWR);
  thread_.join();
  // Wakes the answers still waiting for a request.
  for (const auto& connection : connections_) ::shutdown(connection.get(), SHUT_RDWR);
  for (auto& answer : answers_) answer.join();
}

void StaticPageServer::serve() {
  for (;;) {
    FileDescriptor connection(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!connection.valid()) return;
    const int fd = connection.get();
    connections_.push_back(std::move(connection));
    answers_.emplace_back([this, fd] { answer(fd); });
  }
}

void StaticPageServer::answer(int connection) const {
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

namespace {

std::filesystem::path extensionSource(const std::filesystem::path& sourceDirectory) {
  return sourceDirectory / "tests" / "browser_bridge" / "extension";
}

}  // namespace

std::string testExtensionIdentifier(const std::filesystem::path& sourceDirectory) {
  const Json manifest = parseJson(fileBytes(extensionSource(sourceDirectory) / "manifest.json"));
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

HeadlessChromium::HeadlessChromium(Options options)
    : extensionIdentifier_(testExtensionIdentifier(options.sourceDirectory)) {
  const std::filesystem::path& folder = folder_.path();
  const auto profile = folder / "profile";
  const auto extension = folder / "extension";
  std::filesystem::create_directories(profile);

  // The extension opens the page itself once it is installed: a page given to the browser
  // on its command line may finish loading before the extension can see it.
  std::filesystem::copy(extensionSource(options.sourceDirectory), extension, std::filesystem::copy_options::recursive);
  writeFileBytes(extension / "config.json", writeJson(Json{{"nativeHost", "com.velmora.lanternmoss.browser_host"},
                                                           {"bridgeURL", options.bridgeURL},
                                                           {"page", options.page}}));
  const auto install = runForked([&] {
    ::setenv("CHROME_EXTENSION_IDS", extensionIdentifier_.c_str(), 1);
    const std::string script = (options.sourceDirectory / "safari-extension" / "install-browser-host").string();
    const std::string program = siblingProgram("lanternmoss-browser-host").string();
    const std::string bin = (folder / "bin").string();
    const std::string manifests = (profile / "NativeMessagingHosts").string();
    ::execl(script.c_str(), script.c_str(), "--program", program.c_str(), "--bin-dir", bin.c_str(), "--manifest-dir",
            manifests.c_str(), nullptr);
    ::_exit(127);
  });
  if (install.exitStatus != 0) throw std::runtime_error("install-browser-host failed: " + install.output);

  std::vector<std::string> arguments{"chromium", "--headless=new"};
  if (::geteuid() == 0) arguments.push_back("--no-sandbox");  // the sandbox refuses to run as root
  arguments.insert(arguments.end(), {"--disable-gpu", "--disable-background-networking", "--disable-component-update",
                                     "--disable-sync", "--no-first-run", "--password-store=basic", "--enable-logging",
                                     "--user-data-dir=" + profile.string(), "--load-extension=" + extension.string(),
                                     "--host-resolver-rules=MAP " + options.loopbackHost + " 127.0.0.1"});
  // Everything the browser and the host keep goes into the browser's folder.
  ChildProcess::Options childOptions{.environment = {{"HOME", folder.string()},
                                                     {"XDG_CACHE_HOME", (folder / "cache").string()},
                                                     {"XDG_CONFIG_HOME", (folder / "config").string()}},
                                     .errorOutput = ChildProcess::ErrorOutput::discard};
  childOptions.environment.insert(childOptions.environment.end(), options.environment.begin(),
                                  options.environment.end());
  browser_ = std::make_unique<ChildProcess>(arguments, childOptions);
}

// The browser stops before its folder goes (members go in reverse order).
HeadlessChromium::~HeadlessChromium() = default;

std::string HeadlessChromium::logTail() const {
  const std::string log = fileBytes(folder_.path() / "profile" / "chrome_debug.log");
  return log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
}

}  // namespace lanternmoss::test
