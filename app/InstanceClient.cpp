#include "app/InstanceClient.hpp"

#include <errno.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string_view>
#include <system_error>

#include "model/Json.hpp"
#include "platform/FileDescriptor.hpp"
#include "platform/PrivateFolder.hpp"
#include "platform/XdgDirectories.hpp"

namespace lanternmoss {

namespace {

constexpr std::chrono::milliseconds kReplyTimeout{15'000};

struct Exchange {
  HandOver outcome = HandOver::notReached;
  std::string line;
};

Exchange exchange(const std::filesystem::path& path, const std::string& request, std::chrono::milliseconds wait) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.string().size() >= sizeof(address.sun_path)) return {};
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket.valid()) return {};
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) return {};
  std::string_view pending = request;
  while (!pending.empty()) {
    const ssize_t written = ::send(socket.get(), pending.data(), pending.size(), MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return {};
    pending.remove_prefix(static_cast<std::size_t>(written));
  }
  std::string reply;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  char buffer[8192];
  while (reply.find('\n') == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return {HandOver::unanswered, {}};
    pollfd watch{socket.get(), POLLIN, 0};
    const int ready = ::poll(&watch, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return {};
    if (ready == 0) return {HandOver::unanswered, {}};
    const ssize_t got = ::recv(socket.get(), buffer, sizeof(buffer), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    reply.append(buffer, static_cast<std::size_t>(got));
    if (reply.size() > kMaximumInstanceLine) return {};
  }
  const auto end = reply.find('\n');
  // Closed without a whole reply: whoever listened went before answering.
  if (end == std::string::npos) return {};
  return {HandOver::taken, reply.substr(0, end)};
}

std::optional<InstanceReply> parseReply(const std::string& line) {
  try {
    const Json reply = parseJson(line);
    InstanceReply result;
    result.ok = reply.at("ok").get<bool>();
    if (reply.contains("output") && reply["output"].is_string()) result.output = reply["output"].get<std::string>();
    return result;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string requestLine(const char* kind, const std::vector<std::string>& items, const std::string& startId) {
  Json message = Json::object();
  message[kind] = items;
  if (!startId.empty()) message["start"] = startId;
  return writeJson(message) + "\n";
}

std::optional<InstanceReply> request(const char* kind, const std::vector<std::string>& items,
                                     const std::string& startId = {}) {
  const auto path = instanceSocketPath();
  if (!path) return std::nullopt;
  const Exchange result = exchange(*path, requestLine(kind, items, startId), kReplyTimeout);
  if (result.outcome != HandOver::taken) return std::nullopt;
  return parseReply(result.line);
}

// The folder of the socket, made private here; none when it is not this user's own, since a
// socket there could be anyone's.
std::optional<std::filesystem::path> instanceFolder() {
  std::filesystem::path folder;
  if (const auto runtime = xdgRuntimeDir()) {
    folder = *runtime / "lanternmoss";
  } else {
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    folder = (error ? std::filesystem::path("/tmp") : temporary) / ("lanternmoss-" + std::to_string(::geteuid()));
  }
  if (!checkPrivateFolder(folder, {.create = true, .makePrivate = true})) return std::nullopt;
  return folder;
}

}  // namespace

std::optional<std::filesystem::path> instanceSocketPath() {
  const auto folder = instanceFolder();
  if (!folder) return std::nullopt;
  return *folder / "instance.socket";
}

std::string newStartId() {
  unsigned char bytes[16];
  std::size_t filled = 0;
  while (filled < sizeof(bytes)) {
    const ssize_t got = ::getrandom(bytes + filled, sizeof(bytes) - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    filled += static_cast<std::size_t>(got);
  }
  std::string id = std::to_string(::getpid()) + "-" +
                   std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-";
  static constexpr char kDigits[] = "0123456789abcdef";
  for (std::size_t i = 0; i < filled; ++i) {
    id.push_back(kDigits[bytes[i] >> 4]);
    id.push_back(kDigits[bytes[i] & 0xF]);
  }
  return id;
}

HandOver handOverToInstance(const std::filesystem::path& socket, const std::vector<std::string>& arguments,
                            const std::string& startId, std::chrono::milliseconds wait) {
  const Exchange result = exchange(socket, requestLine("open", arguments, startId), wait);
  // A reply that is not the program's counts as no one reached.
  if (result.outcome == HandOver::taken && !parseReply(result.line)) return HandOver::notReached;
  return result.outcome;
}

std::optional<InstanceReply> sendInstanceOpen(const std::vector<std::string>& arguments, const std::string& startId) {
  return request("open", arguments, startId);
}

std::optional<InstanceReply> sendInstanceHook(const std::vector<std::string>& command) {
  return request("hook", command);
}

}  // namespace lanternmoss
