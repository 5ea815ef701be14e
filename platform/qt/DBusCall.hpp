#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <string>

namespace lanternmoss {

// What came back for one D-Bus call: its reply, or the error in its place.
class DBusAnswer {
 public:
  explicit DBusAnswer(QDBusMessage message) : message_(std::move(message)) {}

  // A reply whose arguments have exactly this signature ("" for none).
  bool is(QLatin1String signature) const {
    return message_.type() == QDBusMessage::ReplyMessage && message_.signature() == signature;
  }
  bool isError() const { return message_.type() == QDBusMessage::ErrorMessage; }
  QVariant argument(int index) const { return message_.arguments().value(index); }
  // The connection that answered.
  QString sender() const { return message_.service(); }
  const QDBusMessage& message() const { return message_; }

  // For the log: the error's name, or "an answer of signature '...'".
  std::string described() const;

 private:
  QDBusMessage message_;
};

// Sends the call and hands its answer to `answered`, once, from Qt's event loop on the
// context's thread; nothing reaches `answered` once the context is destroyed.
void callAsync(QDBusConnection& connection, const QDBusMessage& call, QObject* context,
               std::function<void(const DBusAnswer&)> answered);

}  // namespace lanternmoss
