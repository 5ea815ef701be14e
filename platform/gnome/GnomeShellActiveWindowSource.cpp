#include "platform/gnome/GnomeShellActiveWindowSource.hpp"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QTimer>
#include <QVariantMap>
#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/ActiveWindowTracker.hpp"
#include "platform/ObserverList.hpp"
#include "platform/XdgDirectories.hpp"
#include "platform/gnome/ShellExtensionState.hpp"
#include "platform/gnome/ShellWindowReport.hpp"
#include "platform/qt/BusConnection.hpp"
#include "platform/qt/DBusClient.hpp"
#include "platform/qt/DBusSignalCheck.hpp"

namespace lanternmoss {
namespace {

const QString kShell = QStringLiteral("org.gnome.Shell");
const QString kReporterPath = QStringLiteral("/com/velmora/Lanternmoss/ActiveWindow");
const QString kReporterInterface = QStringLiteral("com.velmora.Lanternmoss.ActiveWindow");
const QString kShellPath = QStringLiteral("/org/gnome/Shell");
const QString kExtensionsInterface = QStringLiteral("org.gnome.Shell.Extensions");
const QString kUUID =
    QString::fromLatin1(kGnomeShellExtensionUUID.data(), static_cast<qsizetype>(kGnomeShellExtensionUUID.size()));

std::vector<std::filesystem::path> standardExtensionFolders() {
  std::vector<std::filesystem::path> folders;
  for (const std::filesystem::path& data : xdgDataFolders()) folders.push_back(data / "gnome-shell" / "extensions");
  return folders;
}

// What the extension's interface looks like from the outside: an extension that runs but
// does not offer Subscribe is an older copy the Shell read at an earlier login.
bool introspectionOffersSubscribe(const QString& xml) {
  const qsizetype interface = xml.indexOf(QStringLiteral("<interface name=\"") + kReporterInterface + '"');
  return interface >= 0 && xml.indexOf(QStringLiteral("<method name=\"Subscribe\""), interface) >= 0;
}

}  // namespace

class GnomeShellActiveWindowSource::Impl : public DBusClient {
  Q_OBJECT

 public:
  Impl(BusConnection bus, DesktopEntries applications, Logger logger, std::vector<std::filesystem::path> folders,
       MainLoop* loop, std::int32_t ownProcessID)
      : DBusClient(std::move(bus)),
        applications_(std::move(applications)),
        logger_(std::move(logger)),
        extensionFolders_(std::move(folders)),
        ownProcessID_(ownProcessID),
        observers_([this] { unsubscribe(); }),
        tracker_(logger_, observers_, ActiveWindowTracker::lastReport(current_), loop,
                 ActiveWindowTracker::Trust::untilRestored) {
    if (!connected()) {
      logger_.error("The session bus is not available; the active window goes unnoticed");
      return;
    }
    // The matches are in place before the first question, so no change after its answer is
    // missed. Naming the Shell as the sender makes the bus library drop any other's signal.
    connection().connect(kShell, kReporterPath, kReporterInterface, QStringLiteral("ActiveWindowChanged"), this,
                         SLOT(activeWindowChanged(QDBusMessage)));
    connection().connect(kShell, kShellPath, kExtensionsInterface, QStringLiteral("ExtensionStateChanged"), this,
                         SLOT(extensionStateChanged(QDBusMessage)));
    // Whatever the former owner still answers is not the new one's: each change starts over.
    followOwner(kShell, [this](const BusNameOwner::Change& change) { ownerChanged(change.owner); });
    retry_.setSingleShot(true);
    QObject::connect(&retry_, &QTimer::timeout, this, [this] { retry(); });
  }

  ~Impl() override {
    // The extension forgets a subscriber that leaves the bus; one that stays on a shared
    // connection says goodbye.
    if (!believed_.isEmpty()) connection().send(call(believed_, kReporterPath, kReporterInterface, "Unsubscribe"));
  }

  Subscription observe(EventHandler handler) {
    Subscription subscription = observers_.add(std::move(handler));
    if (believed_.isEmpty() && !subscribing_) subscribe();
    return subscription;
  }

  std::optional<ActiveWindow> activeWindow() {
    if (believed_.isEmpty()) return std::nullopt;
    return tracker_.activeWindow();
  }

  bool trusted() const { return tracker_.trusted(); }

  TrustRemedy remedy() const {
    return TrustRemedy{shellExtensionStep(state_, installed(), tracker_.trusted()), shellVersion_};
  }

 public Q_SLOTS:
  void activeWindowChanged(const QDBusMessage& message) {
    // Only the connection that answered this source's Subscribe reports to it.
    if (believed_.isEmpty() || message.service() != believed_) return;
    if (!hasSignature(message, "a{sv}", logger_)) return;
    take(message.arguments().at(0));
  }

  void extensionStateChanged(const QDBusMessage& message) {
    if (message.service() != owner() || !hasSignature(message, "sa{sv}", logger_)) return;
    if (message.arguments().at(0).toString() != kUUID) return;
    const std::optional<ShellExtensionState> before = state_;
    state_ = shellExtensionStateOf(qdbus_cast<QVariantMap>(message.arguments().at(1)));
    if (state_ != ShellExtensionState::active) {
      // Disabled, being disabled, or failed: its reports have stopped, and what its reporter still
      // answers to the questions asked of it is not the next one's.
      ++reporter_;
      subscribing_ = false;
      untrusted("is no longer active");
      return;
    }
    // Active before and still: the Shell tells of something else of it (GNOME Shell 46 and later
    // first tell that the user turned it off, and then turn it off), and the reporter is the one
    // already asked.
    if (before == ShellExtensionState::active) return;
    // Enabled (again): a new reporter, which knows no subscriber yet.
    probe();
    if (!observers_.empty()) subscribe();
  }

 private:
  void ownerChanged(const QString& owner) {
    const QString before = owner_;
    owner_ = owner;
    if (!before.isEmpty() && owner.isEmpty()) {
      logger_.notice("GNOME Shell left the session bus; the application in front is unknown until it returns");
    } else if (!before.isEmpty()) {
      // Any program of the user's can take the name; what it says counts only once the
      // extension answers there.
      logger_.notice(
          "GNOME Shell's name moved to another connection of the session bus; its reports count once "
          "Lanternmoss's extension answers there");
    } else if (hadOwner_ && !owner.isEmpty()) {
      logger_.notice("GNOME Shell is on the session bus again");
    } else if (!hadOwner_ && owner.isEmpty()) {
      logger_.notice("GNOME Shell is not on the session bus; the application in front is unknown until it is");
    }
    hadOwner_ = hadOwner_ || !owner.isEmpty();
    believed_.clear();
    subscribing_ = false;
    state_.reset();
    shellVersion_.clear();
    tracker_.setTrusted(false);
    forgetWindow();
    if (owner.isEmpty()) return;
    askExtensionInfo();
    askShellVersion();
    probe();
    if (!observers_.empty()) subscribe();
  }

  // Starts the reports to this connection; their first is the answer. A new owner is asked anew.
  void subscribe() {
    if (owner_.isEmpty()) return;
    subscribing_ = true;
    const QString owner = owner_;
    ask<QVariantMap>(
        call(owner, kReporterPath, kReporterInterface, "Subscribe"),
        [this, owner, reporter = reporter_](const QVariantMap& report) {
          // A reporter the Shell has turned off since (or is turning off) forgets its subscribers.
          if (reporter != reporter_) return;
          subscribing_ = false;
          retryDelay_ = kFirstRetrySeconds;
          if (observers_.empty()) {
            // The session ended while the answer travelled.
            connection().send(call(owner, kReporterPath, kReporterInterface, "Unsubscribe"));
            return;
          }
          believed_ = owner;
          // Its answer is the extension's own, whether or not the question of what runs there
          // is answered yet: the window in front is taken as trusted (a window told before
          // the trust would keep no title), and then the observers hear that the source is
          // back.
          answered(QVariant(report));
        },
        [this, reporter = reporter_](const DBusAnswer& answer) {
          // Its object gone under the question as the Shell turned it off: no fault of the next.
          if (reporter != reporter_) return;
          subscribing_ = false;
          untrusted("does not answer (" + answer.described() + ")");
          askAgainLater();
        },
        Until::startOver);
  }

  void unsubscribe() {
    if (!believed_.isEmpty()) connection().send(call(believed_, kReporterPath, kReporterInterface, "Unsubscribe"));
    believed_.clear();
    forgetWindow();
    retry_.stop();
    retryDelay_ = kFirstRetrySeconds;
  }

  // An extension the Shell calls active that does not answer Subscribe (its object not exported
  // yet, or exported half: GLib once left one that answered "No such method" after it was
  // enabled again) is asked again, less and less often, while a session wants it; a change of
  // its state or of the Shell asks at once.
  void askAgainLater() {
    if (observers_.empty() || retry_.isActive()) return;
    retry_.start(static_cast<int>(retryDelay_ * 1000));
    retryDelay_ = std::min(retryDelay_ * 2, kLongestRetrySeconds);
  }

  void retry() {
    const bool mayAnswer =
        !state_ || *state_ == ShellExtensionState::active || *state_ == ShellExtensionState::changing;
    if (observers_.empty() || !believed_.isEmpty() || subscribing_ || !mayAnswer) return;
    subscribe();
  }

  // Whether the extension that runs there is this program's, without subscribing.
  void probe() {
    ask<QString>(
        call(owner_, kReporterPath, QStringLiteral("org.freedesktop.DBus.Introspectable"), "Introspect"),
        [this, reporter = reporter_](const QString& xml) {
          // The Shell's bus thread answers this at once, also while its main loop is turning the
          // extension off: such an answer tells nothing of the reporter that comes next.
          if (reporter != reporter_) return;
          if (introspectionOffersSubscribe(xml))
            answered();
          else
            untrusted("does not answer (GNOME Shell runs no copy of it, or an older one it read at login)");
        },
        [this, reporter = reporter_](const DBusAnswer& answer) {
          if (reporter == reporter_) untrusted("does not answer (" + answer.described() + ")");
        },
        Until::startOver);
  }

  void askExtensionInfo() {
    QDBusMessage question = call(owner_, kShellPath, kExtensionsInterface, "GetExtensionInfo");
    question.setArguments({kUUID});
    ask<QVariantMap>(
        question, [this](const QVariantMap& info) { state_ = shellExtensionStateOf(info); },
        [this](const DBusAnswer&) { state_.reset(); }, Until::startOver);
  }

  void askShellVersion() {
    QDBusMessage question = call(owner_, kShellPath, QStringLiteral("org.freedesktop.DBus.Properties"), "Get");
    question.setArguments({kExtensionsInterface, QStringLiteral("ShellVersion")});
    ask<QDBusVariant>(
        question,
        [this](const QDBusVariant& value) {
          const QVariant version = value.variant();
          if (version.metaType().id() == QMetaType::QString) shellVersion_ = version.toString().toStdString();
        },
        {}, Until::startOver);
  }

  // The extension answers: a source that could not tell before is restored. A report that came
  // with the answer is taken before the observers hear of it.
  void answered(const std::optional<QVariant>& report = std::nullopt) {
    saidUntrusted_ = false;
    if (report) take(*report);
    if (tracker_.setTrusted(true)) logger_.notice("The GNOME Shell extension reports the active window");
  }

  void untrusted(const std::string& why) {
    if (tracker_.trusted() || !saidUntrusted_)
      logger_.notice("The GNOME Shell extension " + std::string(kGnomeShellExtensionUUID) + " " + why +
                     "; window titles and the application in front stay unknown until it answers");
    saidUntrusted_ = true;
    believed_.clear();
    // Nothing is known of the window in front from now on.
    tracker_.setTrusted(false);
    forgetWindow();
  }

  bool installed() const {
    for (const std::filesystem::path& folder : extensionFolders_) {
      std::error_code ignored;
      if (std::filesystem::is_regular_file(folder / kGnomeShellExtensionUUID / "metadata.json", ignored)) return true;
    }
    return false;
  }

  void take(const QVariant& argument) {
    ShellWindowReport report = decodeShellWindowReport(qdbus_cast<QVariantMap>(argument));
    const std::uint64_t windowID = report.window ? report.window->id : 0;
    for (const std::string& problem : report.problems)
      tracker_.logOnce(windowID, "The GNOME Shell extension's report of a window was not taken whole: " + problem);
    if (!report.usable) return;
    // No window in front (the overview) is a change too: the same window after it is an
    // activation, unless both came in one burst.
    if (report.window)
      current_.emplace(report.window->id, WindowReport{activeWindowFrom(*report.window, applications_, ownProcessID_)});
    else
      current_.reset();
    tracker_.focusChanged();
  }

  // Nothing is known of the window in front; the next one reported is an activation.
  void forgetWindow() {
    current_.reset();
    tracker_.reset(std::nullopt);
  }

  static QDBusMessage call(const QString& owner, const QString& path, const QString& interface, const char* member) {
    return QDBusMessage::createMethodCall(owner, path, interface, QString::fromLatin1(member));
  }

  static constexpr double kFirstRetrySeconds = 1;
  static constexpr double kLongestRetrySeconds = 30;

  DesktopEntries applications_;
  Logger logger_;
  std::vector<std::filesystem::path> extensionFolders_;
  std::int32_t ownProcessID_;
  ObserverList<const ActiveWindowEvent&> observers_;
  ActiveWindowTracker tracker_;
  // The owner of the Shell's name as this source last heard it.
  QString owner_;
  bool hadOwner_ = false;
  // The connection whose reports count: the Shell's owner when the extension answered this
  // source's Subscribe there.
  QString believed_;
  bool subscribing_ = false;
  // Which of the extension's reporters the questions go to: each time the Shell says it is not
  // active the next one, and answers from those before are not heard.
  std::uint64_t reporter_ = 0;
  bool saidUntrusted_ = false;
  std::optional<ShellExtensionState> state_;
  std::string shellVersion_;
  // The window in front as last reported, with the Shell's id of it.
  std::optional<std::pair<std::uint64_t, WindowReport>> current_;
  QTimer retry_;
  double retryDelay_ = kFirstRetrySeconds;
};

bool GnomeShellActiveWindowSource::shellRuns(const std::optional<std::string>& sessionBusAddress) {
  return BusNameOwner::ownedNow(BusConnection::session(sessionBusAddress, "gnome-probe").get(), kShell);
}

GnomeShellActiveWindowSource::GnomeShellActiveWindowSource(MainLoop& loop, DesktopEntries applications, Logger logger,
                                                           Options options, std::int32_t ownProcessID)
    : GnomeShellActiveWindowSource(&loop, std::move(applications), std::move(logger), std::move(options),
                                   ownProcessID) {}

GnomeShellActiveWindowSource::GnomeShellActiveWindowSource(DesktopEntries applications, Logger logger, Options options,
                                                           std::int32_t ownProcessID)
    : GnomeShellActiveWindowSource(nullptr, std::move(applications), std::move(logger), std::move(options),
                                   ownProcessID) {}

GnomeShellActiveWindowSource::GnomeShellActiveWindowSource(MainLoop* loop, DesktopEntries applications, Logger logger,
                                                           Options options, std::int32_t ownProcessID)
    : impl_(std::make_shared<Impl>(BusConnection::session(options.sessionBusAddress, "gnome-shell"),
                                   std::move(applications), std::move(logger),
                                   options.extensionFolders.value_or(standardExtensionFolders()), loop, ownProcessID)) {
}

GnomeShellActiveWindowSource::~GnomeShellActiveWindowSource() = default;

Subscription GnomeShellActiveWindowSource::observe(EventHandler handler) { return impl_->observe(std::move(handler)); }

std::optional<ActiveWindow> GnomeShellActiveWindowSource::activeWindow() { return impl_->activeWindow(); }

bool GnomeShellActiveWindowSource::accessibilityTrusted() { return impl_->trusted(); }

TrustRemedy GnomeShellActiveWindowSource::trustRemedy() const { return impl_->remedy(); }

}  // namespace lanternmoss

#include "GnomeShellActiveWindowSource.moc"
