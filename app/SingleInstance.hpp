#pragma once

// One Lanternmoss per user: the first process listens on a local socket in the user's
// private runtime folder; a later one hands it its arguments there and exits. The same socket
// answers the test hook's commands when the running instance has LANTERNMOSS_TEST_HOOKS=1.
// The requests and the client's side are app/InstanceClient.hpp.

#include <QObject>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/InstanceClient.hpp"

class QLocalServer;
class QLocalSocket;

namespace lanternmoss {

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  using OpenHandler = std::function<void(const std::vector<std::string>& arguments)>;
  using HookHandler = std::function<InstanceReply(const std::vector<std::string>& command)>;

  static std::optional<std::filesystem::path> socketPath() { return instanceSocketPath(); }
  static std::optional<InstanceReply> sendOpen(const std::vector<std::string>& arguments) {
    return sendInstanceOpen(arguments);
  }
  static std::optional<InstanceReply> sendHook(const std::vector<std::string>& command) {
    return sendInstanceHook(command);
  }

  // `hook` none: the socket accepts links only and refuses hook commands.
  SingleInstance(OpenHandler open, HookHandler hook, QObject* parent = nullptr);
  ~SingleInstance() override;

  // Starts listening; false when another instance already does. A socket file left by a
  // process that is gone is replaced. Without a private folder for the socket the process runs
  // alone, reachable by no other.
  bool listen();

 private:
  void serve(QLocalSocket* socket);
  void receive(QLocalSocket* socket);
  InstanceReply answer(const std::string& line);

  OpenHandler open_;
  HookHandler hook_;
  QLocalServer* server_ = nullptr;
};

}  // namespace lanternmoss
