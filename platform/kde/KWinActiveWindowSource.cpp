#include "platform/kde/KWinActiveWindowSource.hpp"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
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
#include "platform/qt/DBusClient.hpp"
#include "platform/qt/DBusSteps.hpp"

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

}  // namespace

class KWinActiveWindowSource::Impl : public DBusClient, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "com.velmora.Lanternmoss.KWinActiveWindow")

 public:
  // The source's own bus, not the connection of the call being answered.
  using DBusClient::connection;

  Impl(BusConnection bus, DesktopEntries applications, Logger logger, KWinScriptPlace place, MainLoop* loop,
       std::int32_t ownProcessID)
      : DBusClient(std::move(bus)),
        applications_(std::move(applications)),
        logger_(std::move(logger)),
        place_(std::move(place)),
        scriptPath_(scriptPathIn(place_)),
        ownProcessID_(ownProcessID),
        observers_([this] { observersGone(); }),
        tracker_(logger_, observers_, ActiveWindowTracker::lastReport(current_), loop,
                 ActiveWindowTracker::Trust::untilRestored) {
    if (!connected()) {
      logger_.error("The session bus is not available; the active window under KDE Plasma is unknown");
      return;
    }
    if (!connection().registerObject(qt(kKWinReportPath), this, QDBusConnection::ExportAllSlots)) {
      logger_.error("Could not offer KWin's script its object on the session bus; the active window is unknown");
      return;
    }
    registered_ = true;
    // A script loading for the former owner goes no further once the name has moved.
    followOwner(kKWinService, [this](const BusNameOwner::Change& change) {
      if (change.first && change.owner.isEmpty())
        logger_.notice("KWin is not on the session bus; the active window is unknown until it is");
      setOwner(change.owner);
    });
  }

  ~Impl() override {
    if (script_ != Script::unloaded && !owner_.isEmpty()) {
      // The program is ending: KWin is asked to forget the script before the connection goes.
      const DBusAnswer answer = callAndWait(unloadCall(), 2000);
      if (answer.isError()) logger_.error("KWin did not unload the script (" + answer.described() + ")");
    }
    removeScriptFile();
    if (registered_) connection().unregisterObject(qt(kKWinReportPath));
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
    tracker_.setTrusted(false);
    forget();
    if (owner_.isEmpty()) {
      if (hadOwner) logger_.notice("KWin left the session bus; the active window is unknown until it returns");
      return;
    }
    load();
  }

  void forget() {
    // Nothing still on its way for an earlier load counts.
    startOver();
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
    QDBusMessage loadCall = scriptingCall(QStringLiteral("loadScript"));
    loadCall.setArguments({QString::fromStdString(scriptPath_.string()), qt(kKWinScriptPluginName)});
    DBusSteps(*this)
        .call(unloadCall(), [](const DBusAnswer&) { return DBusSteps::Verdict(); })
        .then([this, load]() -> DBusSteps::Verdict {
          try {
            // Opened and checked afresh for each load: KWin reads the path given below, so the
            // folders on it must be ones no other user can change now.
            folder_.reset();
            folder_.emplace(KWinScriptFolder::open(place_.base, place_.inside));
            folder_->write(kScriptFileName,
                           kwinActiveWindowScript(connection().baseService().toStdString(), std::to_string(load)));
          } catch (const std::runtime_error& error) {
            return std::string("Could not write the script for KWin: ") + error.what();
          }
          return std::nullopt;
        })
        .call(loadCall,
              [](const DBusAnswer& answer) -> DBusSteps::Verdict {
                const auto id = answer.as<int>();
                if (!id) return "KWin did not load the script (" + answer.described() + ")";
                if (std::get<0>(*id) < 0) return std::string("KWin did not load the script (it refused)");
                return std::nullopt;
              })
        .call(scriptingCall(QStringLiteral("start")),
              [](const DBusAnswer& answer) -> DBusSteps::Verdict {
                if (!answer.isReply()) return "KWin did not start the script (" + answer.described() + ")";
                return std::nullopt;
              })
        .run([this] { script_ = Script::loaded; }, [this](const std::string& why) { failed(why); });
  }

  void failed(const std::string& message) {
    logger_.error(message + "; the active window under KDE Plasma is unknown");
    tracker_.setTrusted(false);
    forget();
    removeScriptFile();
  }

  void unload() {
    if (script_ == Script::unloaded) return;
    forget();
    connection().send(unloadCall());
    removeScriptFile();
  }

  void observersGone() {
    // Trust that has been shown stays shown; until then the script keeps running to show it.
    if (tracker_.trusted()) unload();
  }

  void apply(const KWinWindowReport& report) {
    // No window in front is a change too: the same window after it is an activation, unless
    // both came in one burst.
    if (!report.window) {
      current_.reset();
    } else {
      const KWinWindow& window = *report.window;
      current_.emplace(window.id, WindowReport{activeWindowOf(window, applications_, ownProcessID_)});
    }
    tracker_.focusChanged();
    tracker_.setTrusted(true);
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
  return BusNameOwner::ownedNow(BusConnection::session(sessionBusAddress, "kwin-probe").get(), kKWinService);
}

KWinActiveWindowSource::KWinActiveWindowSource(MainLoop& loop, DesktopEntries applications, Logger logger,
                                               Options options, std::int32_t ownProcessID)
    : KWinActiveWindowSource(&loop, std::move(applications), std::move(logger), std::move(options), ownProcessID) {}

KWinActiveWindowSource::KWinActiveWindowSource(DesktopEntries applications, Logger logger, Options options,
                                               std::int32_t ownProcessID)
    : KWinActiveWindowSource(nullptr, std::move(applications), std::move(logger), std::move(options), ownProcessID) {}

KWinActiveWindowSource::KWinActiveWindowSource(MainLoop* loop, DesktopEntries applications, Logger logger,
                                               Options options, std::int32_t ownProcessID)
    : impl_(std::make_shared<Impl>(BusConnection::session(options.sessionBusAddress, "kwin"), std::move(applications),
                                   std::move(logger), scriptPlace(options.runtimeFolder), loop, ownProcessID)) {}

KWinActiveWindowSource::~KWinActiveWindowSource() = default;

Subscription KWinActiveWindowSource::observe(EventHandler handler) { return impl_->observe(std::move(handler)); }

std::optional<ActiveWindow> KWinActiveWindowSource::activeWindow() { return impl_->window(); }

bool KWinActiveWindowSource::accessibilityTrusted() { return impl_->trusted(); }

std::filesystem::path KWinActiveWindowSource::scriptPath() const { return impl_->scriptPath(); }

}  // namespace lanternmoss

#include "KWinActiveWindowSource.moc"
