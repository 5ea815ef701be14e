#pragma once

// One Lanternmoss per user: the first process listens on a local socket in the user's
// private runtime folder; a later one hands it its arguments there and exits. The same socket
// answers the test hook's commands when the running instance has LANTERNMOSS_TEST_HOOKS=1.
//
// Each connection carries one request line and one reply line, both JSON:
//   {"open": ["lanternmoss://…", "--show-panel"]}        → {"ok": true}
//   {"hook": ["dump-ui"]}                                  → {"ok": true, "output": "…"}

#include <QObject>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace lanternmoss {

struct InstanceReply {
  bool ok = false;
  std::string output;

  bool operator==(const InstanceReply&) const = default;
};

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  using OpenHandler = std::function<void(const std::vector<std::string>& arguments)>;
  using HookHandler = std::function<InstanceReply(const std::vector<std::string>& command)>;

  // The socket's path: "lanternmoss/instance.socket" in $XDG_RUNTIME_DIR, or in a private
  // folder of the temporary folder without one. The folder is made private (0700) here; none
  // when it is not this user's own, since a socket there could be anyone's.
  static std::optional<std::filesystem::path> socketPath();

  // Sends one request to the running instance and waits for its reply; none when no instance
  // listens (or it does not answer in time).
  static std::optional<InstanceReply> sendOpen(const std::vector<std::string>& arguments);
  static std::optional<InstanceReply> sendHook(const std::vector<std::string>& command);

  // `hook` none: the socket accepts links only and refuses hook commands.
  SingleInstance(OpenHandler open, HookHandler hook, QObject* parent = nullptr);
  ~SingleInstance() override;

  // Starts listening; false when another instance already does. A socket file left by a
  // process that is gone is replaced. Without a private folder for the socket the process runs
  // alone, reachable by no other.
  bool listen();

 private:
  void serve(QLocalSocket* socket);
  InstanceReply answer(const std::string& line);

  OpenHandler open_;
  HookHandler hook_;
  QLocalServer* server_ = nullptr;
};

}  // namespace lanternmoss
