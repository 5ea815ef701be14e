#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

namespace lanternmoss {

// The D-Bus signature of arguments of these types, in this order ("" for none): QString "s",
// bool "b", int "i", uint "u", qulonglong "t", QStringList "as", QVariantMap "a{sv}",
// QDBusVariant "v", QDBusObjectPath "o", QDBusUnixFileDescriptor "h", ...
template <class... Arguments>
QString dbusSignatureOf() {
  QString signature;
  (signature.append(QLatin1String(QDBusMetaType::typeToSignature(QMetaType::fromType<Arguments>()))), ...);
  return signature;
}

// What came back for one D-Bus call: its reply, or the error in its place.
class DBusAnswer {
 public:
  // How an error is told: by its name, or by its name and the peer's message.
  enum class Detail { errorName, errorMessage };

  explicit DBusAnswer(QDBusMessage message) : message_(std::move(message)) {}

  // A reply whose arguments have exactly this signature ("" for none).
  bool is(QLatin1String signature) const {
    return message_.type() == QDBusMessage::ReplyMessage && message_.signature() == signature;
  }
  bool is(const QString& signature) const {
    return message_.type() == QDBusMessage::ReplyMessage && message_.signature() == signature;
  }
  // A reply, whatever it carries.
  bool isReply() const { return message_.type() == QDBusMessage::ReplyMessage; }
  bool isError() const { return message_.type() == QDBusMessage::ErrorMessage; }
  QString errorName() const { return message_.errorName(); }
  QVariant argument(int index) const { return message_.arguments().value(index); }
  // The connection that answered.
  QString sender() const { return message_.service(); }
  const QDBusMessage& message() const { return message_; }

  // The reply's arguments as these types, when it is a reply of exactly their signature.
  template <class... Arguments>
  std::optional<std::tuple<Arguments...>> as() const {
    if (!is(dbusSignatureOf<Arguments...>())) return std::nullopt;
    return typed<Arguments...>(std::index_sequence_for<Arguments...>());
  }

  // For the log: the error (its name, with Detail::errorMessage its message after it), or "an
  // answer of signature '...'".
  std::string described(Detail detail = Detail::errorName) const;

 private:
  template <class... Arguments, std::size_t... Index>
  std::tuple<Arguments...> typed(std::index_sequence<Index...>) const {
    const QList<QVariant> arguments = message_.arguments();
    return std::tuple<Arguments...>(qdbus_cast<Arguments>(arguments.at(static_cast<qsizetype>(Index)))...);
  }

  QDBusMessage message_;
};

// Sends the call and hands its answer to `answered`, once, from Qt's event loop on the
// context's thread; nothing reaches `answered` once the context is destroyed.
void callAsync(QDBusConnection& connection, const QDBusMessage& call, QObject* context,
               std::function<void(const DBusAnswer&)> answered);

}  // namespace lanternmoss
