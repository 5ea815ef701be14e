#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lanternmoss::test {

// What GNOME Shell offers on the session bus to the active-window and idle sources, on a
// private bus: a connection of its own that owns org.gnome.Shell and
// org.gnome.Mutter.IdleMonitor, with the window reporter of Lanternmoss's extension (when
// enabled) and Mutter's idle monitor, and sends their signals when told to.
class FakeGnomeShell {
 public:
  // `connectionName` must be unique in the process.
  FakeGnomeShell(const std::string& busAddress, const QString& connectionName);
  FakeGnomeShell(const FakeGnomeShell&) = delete;
  FakeGnomeShell& operator=(const FakeGnomeShell&) = delete;
  ~FakeGnomeShell();

  // Owns the Shell's names (both), or gives them up, as a Shell that ends.
  void own(bool owned);
  // The extension's object comes or goes, and the Shell says so as it does
  // (ExtensionStateChanged of the extension's uuid).
  void enableExtension(bool enabled);

  // What GetActiveWindow answers from now on.
  void setWindow(const QVariantMap& window) { window_ = window; }
  // ActiveWindowChanged with this argument (any type: a wrong one is a test's too).
  void activeWindowChanged(const QVariant& argument);
  void extensionStateChanged(const QString& uuid);

  // What GetIdletime answers, in milliseconds.
  void setIdleTime(std::uint64_t milliseconds) { idleMilliseconds_ = milliseconds; }
  void watchFired(std::uint32_t watch);
  // The watches the idle monitor holds: the interval of an idle watch, 0 for a user-active one.
  struct Watch {
    std::uint32_t id;
    std::uint64_t interval;
  };
  const std::vector<Watch>& watches() const { return watches_; }
  std::optional<std::uint32_t> idleWatch() const;
  std::optional<std::uint32_t> userActiveWatch() const;
  // How many GetActiveWindow calls were answered.
  int windowQuestions() const { return windowQuestions_; }

  QDBusConnection& connection() { return bus_; }

 private:
  class Reporter;
  class IdleMonitor;

  QString name_;
  QDBusConnection bus_;
  std::unique_ptr<Reporter> reporter_;
  std::unique_ptr<IdleMonitor> monitor_;
  QVariantMap window_;
  std::uint64_t idleMilliseconds_ = 0;
  std::vector<Watch> watches_;
  std::uint32_t nextWatch_ = 1;
  int windowQuestions_ = 0;
  bool extensionEnabled_ = false;
};

}  // namespace lanternmoss::test
