#include "platform/kde/KWinActiveWindowSource.hpp"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QVariantMap>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/ActiveWindowTracker.hpp"
#include "platform/ObserverList.hpp"
#include "platform/XdgDirectories.hpp"
#include "platform/kde/KWinActiveWindowScript.hpp"
#include "platform/kde/KWinScriptFolder.hpp"
#include "platform/kde/KWinWindowReport.hpp"
#include "platform/qt/BusConnection.hpp"

namespace lanternmoss {

// Where the script's folder is made: a folder of its own in the runtime folder, apart from the
// program's private runtime files (its instance socket, its pasteboard), since what is in it is
// there for KWin to read; without a runtime folder, in the cache folder.
struct KWinScriptPlace {
  std::filesystem::path base;
  std::vector<std::string> inside;
};

namespace {

const QString kKWinService = QStringLiteral("org.kde.KWin");
const QString kScriptingPath = QStringLiteral("/Scripting");
const QString kScriptingInterface = QStringLiteral("org.kde.kwin.Scripting");

QString qt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

constexpr const char* kScriptFileName = "kwin-active-window.js";

KWinScriptPlace scriptPlace(const std::optional<std::filesystem::path>& runtimeFolder) {
  if (runtimeFolder) return {*runtimeFolder, {"lanternmoss-kwin"}};
  if (const auto runtime = xdgRuntimeDir()) return {*runtime, {"lanternmoss-kwin"}};
  return {xdgCacheHome(), {"lanternmoss", "kwin"}};
}

std::filesystem::path scriptPathIn(const KWinScriptPlace& place) {
  std::filesystem::path path = place.base;
  for (const std::string& name : place.inside) path /= name;
  return path / kScriptFileName;
}

std::string answerOf(const QDBusMessage& reply) {
  if (reply.type() == QDBusMessage::ErrorMessage) return reply.errorName().toStdString();
  return "an answer of signature '" + reply.signature().toStdString() + "'";
}

}  // namespace

class KWinActiveWindowSource::Impl : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "com.velmora.Lanternmoss.KWinActiveWindow")

 public:
  Impl(BusConnection bus, DesktopEntries applications, Logger logger, KWinScriptPlace place, MainLoop* loop,
       std::int32_t ownProcessID)
      : bus_(std::move(bus)),
        connection_(bus_.get()),
        applications_(std::move(applications)),
        logger_(std::move(logger)),
        place_(std::move(place)),
        scriptPath_(scriptPathIn(place_)),
        ownProcessID_(ownProcessID),
        observers_([this] { observersGone(); }),
        tracker_(logger_, observers_, ActiveWindowTracker::lastReport(current_), loop,
                 ActiveWindowTracker::Trust::untilRestored) {
    if (!connection_.isConnected()) {
      logger_.error("The session bus is not available; the active window under KDE Plasma is unknown");
      return;
    }
    if (!connection_.registerObject(qt(kKWinReportPath), this, QDBusConnection::ExportAllSlots)) {
      logger_.error("Could not offer KWin's script its object on the session bus; the active window is unknown");
      return;
    }
    registered_ = true;
    watcher_ = new QDBusServiceWatcher(kKWinService, connection_, QDBusServiceWatcher::WatchForOwnerChange, this);
    QObject::connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
                     [this](const QString&, const QString&, const QString& owner) {
                       ++ownerChanges_;
                       setOwner(owner);
                     });
    // The owner may change while the question travels; the change's signal then tells.
    const std::uint64_t changes = ownerChanges_;
    QDBusMessage question =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    question.setArguments({kKWinService});
    whenAnswered(question, [this, changes](const QDBusMessage& reply) {
      if (changes != ownerChanges_) return;
      if (reply.type() == QDBusMessage::ReplyMessage && reply.signature() == QLatin1String("s"))
        setOwner(reply.arguments().at(0).toString());
      else
        logger_.notice("KWin is not on the session bus; the active window is unknown until it is");
    });
  }

  ~Impl() override {
    if (script_ != Script::unloaded && !owner_.isEmpty()) {
      // The program is ending: KWin is asked to forget the script before the connection goes.
      const QDBusMessage reply = connection_.call(unloadCall(), QDBus::Block, 2000);
      if (reply.type() == QDBusMessage::ErrorMessage)
        logger_.error("KWin did not unload the script (" + answerOf(reply) + ")");
    }
    removeScriptFile();
    if (registered_) connection_.unregisterObject(qt(kKWinReportPath));
  }

  Subscription observe(EventHandler handler) {
    Subscription subscription = observers_.add(std::move(handler));
    if (script_ == Script::unloaded && !owner_.isEmpty()) load();
    return subscription;
  }

  std::optional<ActiveWindow> window() { return tracker_.activeWindow(); }
  bool trusted() const { return tracker_.trusted(); }
  const std::filesystem::path& scriptPath() const { return scriptPath_; }

 public Q_SLOTS:
  // The script's call.
  void ActiveWindowChanged(const QVariantMap& fields) {
    const QString sender = message().service();
    if (owner_.isEmpty() || sender != owner_) {
      // Another program that can reach the session bus could make up windows; only the
      // owner of KWin's name speaks for KWin.
      if (refusedSenders_.size() >= 64) refusedSenders_.clear();
      if (refusedSenders_.insert(sender).second)
        logger_.error("Ignored an active-window report from " + sender.toStdString() +
                      ", which is not KWin's connection");
      sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Only KWin reports the active window"));
      return;
    }
    KWinWindowReport report;
    try {
      report = decodeKWinWindowReport(fields);
    } catch (const KWinReportError& error) {
      logger_.error(std::string("Ignored a report of KWin's script: ") + error.what());
      sendErrorReply(QDBusError::InvalidArgs, QString::fromStdString(error.what()));
      return;
    }
    // A report of an earlier load, sent before KWin unloaded it, tells nothing now.
    if (script_ == Script::unloaded || report.load != std::to_string(load_)) return;
    apply(report);
  }

 private:
  enum class Script { unloaded, loading, loaded };

  void setOwner(const QString& owner) {
    if (owner == owner_) return;
    const bool hadOwner = !owner_.isEmpty();
    owner_ = owner;
    // Whatever ran in the former KWin is gone with it; the new one proves itself again.
    if (tracker_.trusted()) tracker_.lost();
    forget();
    if (owner_.isEmpty()) {
      if (hadOwner) logger_.notice("KWin left the session bus; the active window is unknown until it returns");
      return;
    }
    load();
  }

  void forget() {
    script_ = Script::unloaded;
    ++load_;
    current_.reset();
    tracker_.reset(std::nullopt);
  }

  // Unload a leftover, write the script, load it, start it: each step once the one before
  // has been answered, addressed to the owner the reports are checked against.
  void load() {
    forget();
    script_ = Script::loading;
    const std::uint64_t load = load_;
    const QString owner = owner_;
    whenAnswered(unloadCall(), [this, load, owner](const QDBusMessage&) {
      if (!current(load, owner)) return;
      try {
        // Opened and checked afresh for each load: KWin reads the path given below, so the
        // folders on it must be ones no other user can change now.
        folder_.reset();
        folder_.emplace(KWinScriptFolder::open(place_.base, place_.inside));
        folder_->write(kScriptFileName,
                       kwinActiveWindowScript(connection_.baseService().toStdString(), std::to_string(load)));
      } catch (const std::runtime_error& error) {
        failed(std::string("Could not write the script for KWin: ") + error.what());
        return;
      }
      QDBusMessage call = scriptingCall(QStringLiteral("loadScript"));
      call.setArguments({QString::fromStdString(scriptPath_.string()), qt(kKWinScriptPluginName)});
      whenAnswered(call, [this, load, owner](const QDBusMessage& reply) {
        if (!current(load, owner)) return;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("i") ||
            reply.arguments().at(0).toInt() < 0) {
          failed("KWin did not load the script (" +
                 (reply.signature() == QLatin1String("i") ? std::string("it refused") : answerOf(reply)) + ")");
          return;
        }
        whenAnswered(scriptingCall(QStringLiteral("start")), [this, load, owner](const QDBusMessage& started) {
          if (!current(load, owner)) return;
          if (started.type() != QDBusMessage::ReplyMessage) {
            failed("KWin did not start the script (" + answerOf(started) + ")");
            return;
          }
          script_ = Script::loaded;
        });
      });
    });
  }

  bool current(std::uint64_t load, const QString& owner) const {
    return load == load_ && owner == owner_ && script_ == Script::loading;
  }

  void failed(const std::string& message) {
    logger_.error(message + "; the active window under KDE Plasma is unknown");
    if (tracker_.trusted()) tracker_.lost();
    forget();
    removeScriptFile();
  }

  void unload() {
    if (script_ == Script::unloaded) return;
    forget();
    connection_.send(unloadCall());
    removeScriptFile();
  }

  void observersGone() {
    // Trust that has been shown stays shown; until then the script keeps running to show it.
    if (tracker_.trusted()) unload();
  }

  void apply(const KWinWindowReport& report) {
    const bool restored = !tracker_.trusted();
    // No window in front is a change too: the same window after it is an activation, unless
    // both came in one burst.
    if (!report.window) {
      current_.reset();
    } else {
      const KWinWindow& window = *report.window;
      current_.emplace(window.id, WindowReport{activeWindowOf(window, applications_, ownProcessID_)});
    }
    tracker_.focusChanged();
    if (restored) tracker_.restored();
    if (observers_.empty()) unload();
  }

  QDBusMessage scriptingCall(const QString& member) const {
    return QDBusMessage::createMethodCall(owner_, kScriptingPath, kScriptingInterface, member);
  }

  QDBusMessage unloadCall() const {
    QDBusMessage call = scriptingCall(QStringLiteral("unloadScript"));
    call.setArguments({qt(kKWinScriptPluginName)});
    return call;
  }

  void removeScriptFile() {
    if (folder_) folder_->remove(kScriptFileName);
  }

  template <class Answered>
  void whenAnswered(const QDBusMessage& call, Answered answered) {
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call), this);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, answered = std::move(answered)] {
      watcher->deleteLater();
      answered(watcher->reply());
    });
  }

  BusConnection bus_;
  QDBusConnection& connection_;
  DesktopEntries applications_;
  Logger logger_;
  KWinScriptPlace place_;
  std::filesystem::path scriptPath_;
  // The script's folder as last opened and checked; the script is written and removed through it.
  std::optional<KWinScriptFolder> folder_;
  std::int32_t ownProcessID_;
  ObserverList<const ActiveWindowEvent&> observers_;
  ActiveWindowTracker tracker_;
  bool registered_ = false;
  QDBusServiceWatcher* watcher_ = nullptr;
  std::uint64_t ownerChanges_ = 0;
  // KWin's connection, empty while KWin is not on the bus.
  QString owner_;
  Script script_ = Script::unloaded;
  // Counts the loads; a report carries the count of the load that made it.
  std::uint64_t load_ = 0;
  // The window in front as last reported, with KWin's id of it.
  std::optional<std::pair<std::string, WindowReport>> current_;
  std::set<QString> refusedSenders_;
};

bool KWinActiveWindowSource::kwinRuns(const std::optional<std::string>& sessionBusAddress) {
  BusConnection bus =
      sessionBusAddress ? BusConnection::at(*sessionBusAddress, "kwin-probe") : BusConnection::sessionBus();
  if (!bus.get().isConnected() || bus.get().interface() == nullptr) return false;
  const QDBusReply<bool> registered = bus.get().interface()->isServiceRegistered(kKWinService);
  return registered.isValid() && registered.value();
}

KWinActiveWindowSource::KWinActiveWindowSource(MainLoop& loop, DesktopEntries applications, Logger logger,
                                               Options options, std::int32_t ownProcessID)
    : KWinActiveWindowSource(&loop, std::move(applications), std::move(logger), std::move(options), ownProcessID) {}

KWinActiveWindowSource::KWinActiveWindowSource(DesktopEntries applications, Logger logger, Options options,
                                               std::int32_t ownProcessID)
    : KWinActiveWindowSource(nullptr, std::move(applications), std::move(logger), std::move(options), ownProcessID) {}

KWinActiveWindowSource::KWinActiveWindowSource(MainLoop* loop, DesktopEntries applications, Logger logger,
                                               Options options, std::int32_t ownProcessID)
    : impl_(std::make_shared<Impl>(options.sessionBusAddress ? BusConnection::at(*options.sessionBusAddress, "kwin")
                                                             : BusConnection::sessionBus(),
                                   std::move(applications), std::move(logger), scriptPlace(options.runtimeFolder), loop,
                                   ownProcessID)) {}

KWinActiveWindowSource::~KWinActiveWindowSource() = default;

Subscription KWinActiveWindowSource::observe(EventHandler handler) { return impl_->observe(std::move(handler)); }

std::optional<ActiveWindow> KWinActiveWindowSource::activeWindow() { return impl_->window(); }

bool KWinActiveWindowSource::accessibilityTrusted() { return impl_->trusted(); }

std::filesystem::path KWinActiveWindowSource::scriptPath() const { return impl_->scriptPath(); }

}  // namespace lanternmoss

#include "KWinActiveWindowSource.moc"
