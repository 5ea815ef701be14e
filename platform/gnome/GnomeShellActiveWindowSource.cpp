#include "platform/gnome/GnomeShellActiveWindowSource.hpp"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QVariantMap>
#include <set>
#include <utility>

#include "platform/ObserverList.hpp"
#include "platform/gnome/ShellWindowReport.hpp"
#include "platform/qt/BusConnection.hpp"
#include "platform/qt/DBusSignalCheck.hpp"

namespace lanternmoss {
namespace {

const QString kShell = QStringLiteral("org.gnome.Shell");
const QString kReporterPath = QStringLiteral("/com/velmora/Lanternmoss/ActiveWindow");
const QString kReporterInterface = QStringLiteral("com.velmora.Lanternmoss.ActiveWindow");
const QString kShellPath = QStringLiteral("/org/gnome/Shell");
const QString kExtensionsInterface = QStringLiteral("org.gnome.Shell.Extensions");

}  // namespace

class GnomeShellActiveWindowSource::Impl : public QObject {
  Q_OBJECT

 public:
  Impl(BusConnection bus, DesktopEntries applications, Logger logger, std::int32_t ownProcessID)
      : bus_(std::move(bus)),
        connection_(bus_.get()),
        applications_(std::move(applications)),
        logger_(std::move(logger)),
        ownProcessID_(ownProcessID),
        shellWatcher_(kShell, connection_, QDBusServiceWatcher::WatchForOwnerChange) {
    if (!connection_.isConnected()) {
      logger_.error("The session bus is not available; the active window goes unnoticed");
      return;
    }
    // The matches are in place before the first question, so no change after its answer is
    // missed. Naming the Shell as the sender makes the bus library drop any other's signal.
    connection_.connect(kShell, kReporterPath, kReporterInterface, QStringLiteral("ActiveWindowChanged"), this,
                        SLOT(activeWindowChanged(QDBusMessage)));
    connection_.connect(kShell, kShellPath, kExtensionsInterface, QStringLiteral("ExtensionStateChanged"), this,
                        SLOT(extensionStateChanged(QDBusMessage)));
    QObject::connect(&shellWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
                     [this](const QString&, const QString&, const QString& newOwner) {
                       forget();
                       if (!newOwner.isEmpty()) ask();
                     });
    ask();
  }

  Subscription observe(EventHandler handler) { return observers_.add(std::move(handler)); }

  std::optional<ActiveWindow> activeWindow() const { return trusted_ ? active_ : std::nullopt; }

  bool trusted() const { return trusted_; }

 public Q_SLOTS:
  void activeWindowChanged(const QDBusMessage& message) {
    if (!hasSignature(message, "a{sv}", logger_)) return;
    // A signal is the extension's own word that it runs, even before the first answer.
    trustAndTake(message.arguments().at(0));
  }

  void extensionStateChanged(const QDBusMessage& message) {
    if (!hasSignature(message, "sa{sv}", logger_)) return;
    if (message.arguments().at(0).toString().toStdString() == kGnomeShellExtensionUUID) ask();
  }

 private:
  // Asks the extension for the focused window; its answer, or its absence, settles the trust.
  void ask() {
    const std::uint64_t question = ++questions_;
    auto* watcher = new QDBusPendingCallWatcher(
        connection_.asyncCall(
            QDBusMessage::createMethodCall(kShell, kReporterPath, kReporterInterface, QStringLiteral("GetActiveWindow"))),
        this);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, question] {
      watcher->deleteLater();
      if (question != questions_) return;  // a newer question is on its way
      answered(watcher->reply());
    });
  }

  void answered(const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ErrorMessage) {
      if (trusted_ || !saidUntrusted_)
        logger_.notice("The GNOME Shell extension " + std::string(kGnomeShellExtensionUUID) +
                       " does not answer (" + reply.errorName().toStdString() +
                       "); window titles and the application in front stay unknown until it is enabled");
      saidUntrusted_ = true;
      forget();
      return;
    }
    if (reply.signature() != QLatin1String("a{sv}")) {
      logger_.error("The GNOME Shell extension answered with arguments of signature '" +
                    reply.signature().toStdString() + "' instead of 'a{sv}'");
      forget();
      return;
    }
    saidUntrusted_ = false;
    trustAndTake(reply.arguments().at(0));
  }

  // The extension's report; a source that could not tell before is restored by it, once its
  // window is taken.
  void trustAndTake(const QVariant& report) {
    const bool restored = !trusted_;
    if (restored) logger_.notice("The GNOME Shell extension reports the active window");
    trusted_ = true;
    take(report);
    if (restored) observers_.notify(ActiveWindowEvent{ActiveWindowEvent::Kind::restored, {}});
  }

  // The extension is gone, disabled or silent: nothing is known of the window in front from now.
  void forget() {
    const bool lost = trusted_;
    trusted_ = false;
    active_.reset();
    activeID_.reset();
    if (lost) observers_.notify(ActiveWindowEvent{ActiveWindowEvent::Kind::lost, {}});
  }

  void take(const QVariant& argument) {
    ShellWindowReport report = decodeShellWindowReport(qdbus_cast<QVariantMap>(argument));
    const std::uint64_t windowID = report.window ? report.window->id : 0;
    for (const std::string& problem : report.problems) {
      // Windows come and go all day; the memory of what was said stays small.
      if (logged_.size() >= 256) logged_.clear();
      if (logged_.emplace(windowID, problem).second)
        logger_.notice("The GNOME Shell extension's report of a window was read without its part: " + problem);
    }
    if (!report.usable) return;
    if (!report.window) {
      active_.reset();
      activeID_.reset();
      return;
    }
    active_ = activeWindowFrom(*report.window, applications_, ownProcessID_);
    const bool activation = activeID_ != report.window->id;
    activeID_ = report.window->id;
    if (activation) observers_.notify(ActiveWindowEvent{ActiveWindowEvent::Kind::activated, *active_});
  }

  BusConnection bus_;
  QDBusConnection& connection_;
  DesktopEntries applications_;
  Logger logger_;
  std::int32_t ownProcessID_;
  QDBusServiceWatcher shellWatcher_;
  ObserverList<const ActiveWindowEvent&> observers_;
  bool trusted_ = false;
  bool saidUntrusted_ = false;
  std::uint64_t questions_ = 0;
  std::optional<ActiveWindow> active_;
  std::optional<std::uint64_t> activeID_;
  std::set<std::pair<std::uint64_t, std::string>> logged_;
};

GnomeShellActiveWindowSource::GnomeShellActiveWindowSource(DesktopEntries applications, Logger logger,
                                                           std::int32_t ownProcessID)
    : impl_(std::make_shared<Impl>(BusConnection::sessionBus(), std::move(applications), std::move(logger),
                                   ownProcessID)) {}

GnomeShellActiveWindowSource::GnomeShellActiveWindowSource(const std::string& busAddress, DesktopEntries applications,
                                                           Logger logger, std::int32_t ownProcessID)
    : impl_(std::make_shared<Impl>(BusConnection::at(busAddress, "gnome-shell"), std::move(applications),
                                   std::move(logger), ownProcessID)) {}

GnomeShellActiveWindowSource::~GnomeShellActiveWindowSource() = default;

Subscription GnomeShellActiveWindowSource::observe(EventHandler handler) { return impl_->observe(std::move(handler)); }

std::optional<ActiveWindow> GnomeShellActiveWindowSource::activeWindow() { return impl_->activeWindow(); }

bool GnomeShellActiveWindowSource::accessibilityTrusted() { return impl_->trusted(); }

}  // namespace lanternmoss

#include "GnomeShellActiveWindowSource.moc"
