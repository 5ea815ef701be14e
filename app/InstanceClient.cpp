#include "app/InstanceClient.hpp"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string_view>

#include "model/Json.hpp"
#include "platform/FileDescriptor.hpp"
#include "platform/PrivateFolder.hpp"
#include "platform/XdgDirectories.hpp"

namespace lanternmoss {

namespace {

constexpr int kReplyTimeoutMilliseconds = 15'000;

std::optional<std::string> exchange(const std::string& request) {
  const auto found = instanceSocketPath();
  if (!found) return std::nullopt;
  const std::filesystem::path& path = *found;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.string().size() >= sizeof(address.sun_path)) return std::nullopt;
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket.valid()) return std::nullopt;
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) return std::nullopt;
  std::string_view pending = request;
  while (!pending.empty()) {
    const ssize_t written = ::send(socket.get(), pending.data(), pending.size(), MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return std::nullopt;
    pending.remove_prefix(static_cast<std::size_t>(written));
  }
  std::string reply;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReplyTimeoutMilliseconds);
  char buffer[8192];
  while (reply.find('\n') == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return std::nullopt;
    pollfd watch{socket.get(), POLLIN, 0};
    const int ready = ::poll(&watch, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    const ssize_t got = ::recv(socket.get(), buffer, sizeof(buffer), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    reply.append(buffer, static_cast<std::size_t>(got));
    if (reply.size() > kMaximumInstanceLine) return std::nullopt;
  }
  const auto end = reply.find('\n');
  if (end == std::string::npos) return std::nullopt;
  return reply.substr(0, end);
}

std::optional<InstanceReply> request(const char* kind, const std::vector<std::string>& items) {
  Json message = Json::object();
  message[kind] = items;
  const auto line = exchange(writeJson(message) + "\n");
  if (!line) return std::nullopt;
  try {
    const Json reply = parseJson(*line);
    InstanceReply result;
    result.ok = reply.at("ok").get<bool>();
    if (reply.contains("output") && reply["output"].is_string()) result.output = reply["output"].get<std::string>();
    return result;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::filesystem::path> instanceFolder() {
  std::filesystem::path folder;
  if (const auto runtime = xdgRuntimeDir()) {
    folder = *runtime / "lanternmoss";
  } else {
    folder = std::filesystem::temp_directory_path() / ("lanternmoss-" + std::to_string(::geteuid()));
  }
  // Private to this user; none when it cannot be made so.
  if (!checkPrivateFolder(folder, {.create = true, .makePrivate = true})) return std::nullopt;
  return folder;
}

std::optional<std::filesystem::path> instanceSocketPath() {
  const auto folder = instanceFolder();
  if (!folder) return std::nullopt;
  return *folder / "instance.socket";
}

std::optional<InstanceReply> sendInstanceOpen(const std::vector<std::string>& arguments) {
  return request("open", arguments);
}

std::optional<InstanceReply> sendInstanceHook(const std::vector<std::string>& command) {
  return request("hook", command);
}

}  // namespace lanternmoss
