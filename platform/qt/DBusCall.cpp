#include "platform/qt/DBusCall.hpp"

#include <QDBusPendingCallWatcher>

namespace lanternmoss {

std::string DBusAnswer::described(Detail detail) const {
  if (isError()) {
    std::string text = message_.errorName().toStdString();
    if (detail == Detail::errorMessage) text += ": " + message_.errorMessage().toStdString();
    return text;
  }
  return "an answer of signature '" + message_.signature().toStdString() + "'";
}

void callAsync(QDBusConnection& connection, const QDBusMessage& call, QObject* context,
               std::function<void(const DBusAnswer&)> answered) {
  auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(call), context);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, answered = std::move(answered)] {
    watcher->deleteLater();
    answered(DBusAnswer(watcher->reply()));
  });
}

}  // namespace lanternmoss
