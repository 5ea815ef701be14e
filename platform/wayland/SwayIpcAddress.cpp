#include "platform/wayland/SwayIpcAddress.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace lanternmoss {
namespace {

std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::optional<std::string>(value) : std::nullopt;
}

std::string waylandNameOf(const std::optional<std::string>& waylandDisplay) {
  if (waylandDisplay) return *waylandDisplay;
  return environment("WAYLAND_DISPLAY").value_or("wayland-0");
}

}  // namespace

std::string SwayIpcAddress::waylandFolderOf(const std::optional<std::string>& waylandDisplay) {
  const std::string name = waylandNameOf(waylandDisplay);
  if (name.starts_with('/')) return std::filesystem::path(name).parent_path().string();
  return environment("XDG_RUNTIME_DIR").value_or("/run/user/" + std::to_string(::getuid()));
}

std::optional<SwayIpcAddress> SwayIpcAddress::find(const std::optional<std::string>& swaySock, int waylandSocket,
                                                   const std::string& waylandFolder) {
  if (swaySock && !swaySock->empty()) return SwayIpcAddress{*swaySock};
  ucred peer{};
  socklen_t length = sizeof peer;
  if (waylandSocket < 0 || ::getsockopt(waylandSocket, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.pid <= 0)
    return std::nullopt;
  const std::string path =
      waylandFolder + "/sway-ipc." + std::to_string(peer.uid) + "." + std::to_string(peer.pid) + ".sock";
  std::error_code error;
  if (!std::filesystem::is_socket(path, error)) return std::nullopt;
  return SwayIpcAddress{path, peer.pid};
}

std::optional<SwayIpcAddress> SwayIpcAddress::find(const std::optional<std::string>& swaySock,
                                                   const std::optional<std::string>& waylandDisplay) {
  if (swaySock && !swaySock->empty()) return SwayIpcAddress{*swaySock};
  const std::string folder = waylandFolderOf(waylandDisplay);
  const std::string name = waylandNameOf(waylandDisplay);
  const std::string path = name.starts_with('/') ? name : folder + "/" + name;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, path.data(), path.size());
  // Connected only to learn who listens: the compositor sees a client come and go.
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (socket < 0) return std::nullopt;
  std::optional<SwayIpcAddress> found;
  if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
    found = find(std::nullopt, socket, folder);
  ::close(socket);
  return found;
}

}  // namespace lanternmoss
