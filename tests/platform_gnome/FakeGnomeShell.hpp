#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace lanternmoss::test {

// What GNOME Shell offers on the session bus to the active-window and idle sources, on a
// private bus: a connection of its own that owns org.gnome.Shell and
// org.gnome.Mutter.IdleMonitor, with the Shell's extension service (GetExtensionInfo, its
// ShellVersion, ExtensionStateChanged), the window reporter of Lanternmoss's extension (when
// enabled: the interface of its XML file, with Subscribe, Unsubscribe, GetActiveWindow for
// subscribers and ActiveWindowChanged sent to each of them) and Mutter's idle monitor.
class FakeGnomeShell {
 public:
  // `connectionName` must be unique in the process.
  FakeGnomeShell(const std::string& busAddress, const QString& connectionName);
  FakeGnomeShell(const FakeGnomeShell&) = delete;
  FakeGnomeShell& operator=(const FakeGnomeShell&) = delete;
  ~FakeGnomeShell();

  // Owns the Shell's names (both), or gives them up, as a Shell that ends; one that starts
  // again knows no subscriber and no watch.
  void own(bool owned);
  // The extension's object comes or goes, and the Shell says so as it does
  // (ExtensionStateChanged of the extension's uuid, with state 1 or 2); GetExtensionInfo
  // answers the same from then on.
  void enableExtension(bool enabled);
  // The extension's object comes or goes, without a word from the Shell (which a test then
  // says in its own steps).
  void exportReporter(bool exported);
  // What GetExtensionInfo answers for Lanternmoss's extension from now on (an empty map: the
  // Shell does not know it), without a signal.
  void setExtensionInfo(const QVariantMap& info) { extensionInfo_ = info; }
  // An extension object that answers as an older copy did: GetActiveWindow only.
  void offerOlderInterface(bool older) { olderInterface_ = older; }
  // An extension object exported with a description it does not find its methods in (what GLib
  // did to one enabled again): its introspection offers Subscribe, which answers "No such
  // method" all the same.
  void answerNoSuchMethod(bool broken) { noSuchMethod_ = broken; }
  // Questions of the extension object's interfaces (Introspect) are kept unanswered from now
  // on, as a busy Shell answers them late, until released; then they are answered in order, as
  // the object was when they came.
  void holdIntrospection();
  void releaseIntrospection();
  // Calls of the extension object's methods wait from now on, as they do in GLib while the
  // Shell's main loop is busy (its bus thread answers introspection at once), until released;
  // then they are answered in order by the object as it is then: one the Shell has taken away
  // meanwhile answers UnknownMethod, as GLib does.
  void holdCalls();
  void releaseCalls();
  // How many questions of the extension's object are held now.
  std::size_t held() const;

  // What Subscribe and GetActiveWindow answer from now on.
  void setWindow(const QVariantMap& window) { window_ = window; }
  // ActiveWindowChanged with this argument (any type: a wrong one is a test's too), sent to
  // each subscriber.
  void activeWindowChanged(const QVariant& argument);
  // With `enabled`, the info tells it too, as GNOME Shell 46 and later do: when the user turns
  // the extension off it first says so with the state still active, then steps through
  // deactivating (7) to inactive (2); turned on, through inactive to activating (8) and active.
  void extensionStateChanged(const QString& uuid, double state = 1, std::optional<bool> enabled = std::nullopt);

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
  // The connections subscribed now, and how many Subscribe calls were answered.
  const std::set<QString>& subscribers() const { return subscribers_; }
  int subscriptions() const { return subscriptions_; }

  QDBusConnection& connection() { return bus_; }

 private:
  class Reporter;
  class Extensions;
  class IdleMonitor;

  QString name_;
  QDBusConnection bus_;
  std::unique_ptr<Reporter> reporter_;
  std::unique_ptr<Extensions> extensions_;
  std::unique_ptr<IdleMonitor> monitor_;
  QVariantMap window_;
  QVariantMap extensionInfo_;
  bool olderInterface_ = false;
  bool noSuchMethod_ = false;
  // The bus's thread hands the extension's object its questions.
  mutable std::mutex heldLock_;
  bool holdingIntrospection_ = false;
  std::vector<QDBusMessage> heldIntrospection_;
  bool holdingCalls_ = false;
  std::vector<QDBusMessage> heldCalls_;
  std::set<QString> subscribers_;
  int subscriptions_ = 0;
  std::uint64_t idleMilliseconds_ = 0;
  std::vector<Watch> watches_;
  std::uint32_t nextWatch_ = 1;
  bool extensionEnabled_ = false;
};

}  // namespace lanternmoss::test
