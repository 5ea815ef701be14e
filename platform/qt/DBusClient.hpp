#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <tuple>
#include <utility>

#include "platform/qt/BusConnection.hpp"
#include "platform/qt/BusNameOwner.hpp"
#include "platform/qt/DBusCall.hpp"

namespace lanternmoss {

// What every D-Bus client of the program stands on: its bus, the peer it talks to (the owner of
// a well-known name, followed), and asynchronous calls whose answers are checked against the
// signature the client reads before it sees them. A client that starts over (its own choice,
// or a new owner of the followed name) hears no more of the answers it was waiting for from
// before. Main thread only, on Qt's event loop.
class DBusClient : public QObject {
  Q_OBJECT

 public:
  // How long an answer is waited for.
  enum class Until {
    clientGoes,  // every answer is heard while the client lives
    startOver,   // not once the client has started over since the call was sent
  };

  ~DBusClient() override;

 protected:
  explicit DBusClient(BusConnection bus, QObject* parent = nullptr);

  QDBusConnection& connection() { return bus_.get(); }
  const QDBusConnection& connection() const { return bus_.get(); }
  bool connected() const { return bus_.get().isConnected(); }

  // Follows who owns `name`: `changed` hears the owner once the bus daemon has told it, and each
  // change. Every change after that first answer starts the client over before `changed` hears
  // it, so that nothing the former owner still answers is taken as the new one's. One name per
  // client; nothing is followed without a connection.
  void followOwner(const QString& name, BusNameOwner::Changed changed);
  // The followed name's owner; empty while it has none or the bus daemon has not answered yet.
  QString owner() const;

  // Answers to the calls sent so far Until::startOver are not heard.
  void startOver() { ++epoch_; }

  // Sends the call; `answered` hears whatever comes back (a reply of any signature, or an
  // error).
  void call(const QDBusMessage& message, std::function<void(const DBusAnswer&)> answered,
            Until until = Until::clientGoes);

  // Sends the call; `answered` hears the reply's arguments as these types when the reply carries
  // exactly them, `refused` hears the answer otherwise (an error, or a reply of another
  // signature, from a peer that speaks another version or means harm).
  template <class... Arguments, class Answered>
  void ask(const QDBusMessage& message, Answered answered, std::function<void(const DBusAnswer&)> refused,
           Until until = Until::clientGoes) {
    call(
        message,
        [answered = std::move(answered), refused = std::move(refused)](const DBusAnswer& answer) {
          if (const auto arguments = answer.as<Arguments...>())
            std::apply(answered, *arguments);
          else if (refused)
            refused(answer);
        },
        until);
  }

  // Sends the call and waits for its answer, at most this long (-1: the bus library's default).
  DBusAnswer callAndWait(const QDBusMessage& message, int timeoutMilliseconds = -1);

 private:
  friend class DBusSteps;

  BusConnection bus_;
  BusNameOwner* owner_ = nullptr;
  std::uint64_t epoch_ = 0;
};

}  // namespace lanternmoss
