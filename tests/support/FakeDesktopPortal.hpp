#pragma once

// The XDG desktop portal's settings on a bus of the test's own, answered as a desktop's portal
// answers them: version 2 (ReadOne and Read) or version 1 (Read only, its value wrapped in one
// more variant), the values the test sets, and SettingChanged at each change. A key it does not
// hold is answered with the portal's NotFound error.

#include <QDBusConnection>
#include <QString>
#include <QVariant>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace lanternmoss::test {

class FakeDesktopPortal {
 public:
  FakeDesktopPortal(const std::string& busAddress, int version = 2);
  ~FakeDesktopPortal();
  FakeDesktopPortal(const FakeDesktopPortal&) = delete;
  FakeDesktopPortal& operator=(const FakeDesktopPortal&) = delete;

  // Takes the portal's name on the bus (org.freedesktop.portal.Desktop).
  void own();
  // Holds the value from now on and tells its listeners.
  void set(const QString& space, const QString& key, const QVariant& value);
  // How many questions it has been asked.
  int questions() const { return questions_; }

 private:
  class Settings;

  QString name_;
  QDBusConnection bus_;
  int version_;
  std::map<std::pair<QString, QString>, QVariant> values_;
  std::unique_ptr<Settings> settings_;
  int questions_ = 0;
};

}  // namespace lanternmoss::test
