#pragma once

// One Lanternmoss per store: the program (the holder of the instance lock, app/InstanceLock.hpp)
// listens on a local socket in the user's private runtime folder; a later start hands it its
// arguments there and exits. The same socket answers the test hook's commands when the running
// instance has LANTERNMOSS_TEST_HOOKS=1. The requests and the client's side are
// app/InstanceClient.hpp.

#include <sys/types.h>

#include <QObject>
#include <QPointer>
#include <chrono>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/InstanceClient.hpp"
#include "app/InstanceLock.hpp"
#include "platform/FileDescriptor.hpp"
#include "platform/Logger.hpp"

class QLocalSocket;
class QSocketNotifier;

namespace lanternmoss {

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  using OpenHandler = std::function<void(const std::vector<std::string>& arguments)>;
  using HookHandler = std::function<InstanceReply(const std::vector<std::string>& command)>;

  // What one client may take of the program. Any process of the user can connect; one that
  // never sends, never reads or never goes must not keep others out, nor use up the
  // descriptors the rest of the program needs (the store's files among them).
  struct Limits {
    // To send the whole request line, from the connection on.
    std::chrono::milliseconds requestDeadline{5'000};
    // To take the whole reply, once it is written.
    std::chrono::milliseconds replyDeadline{30'000};
    // Connections open at once; a new one beyond them closes the oldest that has sent nothing.
    std::size_t maximumConnections = 64;
  };

  static std::optional<std::filesystem::path> socketPath() { return instanceSocketPath(); }
  static std::optional<InstanceReply> sendOpen(const std::vector<std::string>& arguments,
                                               const std::string& startId = {}) {
    return sendInstanceOpen(arguments, startId);
  }
  static std::optional<InstanceReply> sendHook(const std::vector<std::string>& command) {
    return sendInstanceHook(command);
  }

  // `hook` none: the socket accepts links only and refuses hook commands.
  SingleInstance(OpenHandler open, HookHandler hook, QObject* parent = nullptr);
  SingleInstance(OpenHandler open, HookHandler hook, Limits limits, QObject* parent = nullptr);
  // Removes the socket it made, unless something else has taken its place meanwhile.
  ~SingleInstance() override;

  // Starts listening when `lock` is held, at the socket it announced: whatever is in the socket's
  // place (a socket left by a program that ended, a file) is replaced. False when the lock is not
  // held, or no socket can be made (logged). Without a private runtime folder (none announced)
  // the program is reachable by no later start: true, and nothing listens (logged).
  bool listen(const InstanceLock& lock);

 private:
  void acceptWaiting();
  void serve(int descriptor);
  void receive(QLocalSocket* socket);
  InstanceReply answer(const std::string& line);
  // Closes the oldest connection that has not sent its request; false when there is none.
  bool dropOldestSilent();
  // Ends a connection now, unless its request is being answered.
  static void drop(QLocalSocket* socket);

  OpenHandler open_;
  HookHandler hook_;
  Limits limits_;
  Logger logger_;
  std::filesystem::path path_;
  FileDescriptor listener_;
  // The socket file made, to be told from whatever may replace it.
  dev_t device_ = 0;
  ino_t inode_ = 0;
  QSocketNotifier* notifier_ = nullptr;
  // Open connections, oldest first.
  std::deque<QPointer<QLocalSocket>> connections_;
  // The starts whose arguments were taken lately, oldest first: one that asks again (its answer
  // was lost) is answered without opening anything twice.
  std::deque<std::string> recentStarts_;
};

}  // namespace lanternmoss
