#include "platform/qt/DesktopMotionSetting.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFileSystemWatcher>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

#include "platform/XdgDirectories.hpp"
#include "platform/qt/BusConnection.hpp"
#include "platform/qt/DBusClient.hpp"

namespace lanternmoss {

namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettings = QStringLiteral("org.freedesktop.portal.Settings");

struct PortalKey {
  QString space;
  QString key;
};
const PortalKey kReducedMotion{QStringLiteral("org.freedesktop.appearance"), QStringLiteral("reduced-motion")};
const PortalKey kEnableAnimations{QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations")};

// The value inside the variants the portal wraps it in (Read wraps it once more than ReadOne).
QVariant unwrapped(QVariant value) {
  while (value.metaType() == QMetaType::fromType<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
  return value;
}

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

std::optional<std::filesystem::path> DesktopMotionSetting::kdeGlobalsOfThisDesktop() {
  const char* desktops = std::getenv("XDG_CURRENT_DESKTOP");
  if (desktops == nullptr) return std::nullopt;
  std::istringstream names{std::string(desktops)};
  for (std::string name; std::getline(names, name, ':');)
    if (name == "KDE") return xdgConfigHome() / "kdeglobals";
  return std::nullopt;
}

bool DesktopMotionSetting::kdeGlobalsReduceMotion(const std::string& text) {
  std::istringstream lines(text);
  bool inKdeGroup = false;
  bool reduced = false;
  for (std::string line; std::getline(lines, line);) {
    const std::string_view entry = trimmed(line);
    if (entry.empty() || entry.front() == '#') continue;
    if (entry.front() == '[') {
      inKdeGroup = entry == "[KDE]";
      continue;
    }
    const auto equals = entry.find('=');
    if (!inKdeGroup || equals == std::string_view::npos) continue;
    // A key may carry markers such as "[$i]" (immutable) after its name.
    std::string_view key = trimmed(entry.substr(0, equals));
    key = trimmed(key.substr(0, key.find('[')));
    if (key != "AnimationDurationFactor") continue;
    const std::string value(trimmed(entry.substr(equals + 1)));
    char* end = nullptr;
    const double factor = std::strtod(value.c_str(), &end);
    reduced = end != value.c_str() && factor == 0;
  }
  return reduced;
}

class DesktopMotionSetting::Impl : public DBusClient {
  Q_OBJECT

 public:
  Impl(Handler handler, Logger logger, Options options)
      : DBusClient(BusConnection::session(options.sessionBusAddress, "motion")),
        handler_(std::move(handler)),
        logger_(std::move(logger)),
        kdeGlobals_(std::move(options.kdeGlobals)) {
    if (kdeGlobals_) {
      connect(&files_, &QFileSystemWatcher::fileChanged, this, &Impl::readKdeGlobals);
      connect(&files_, &QFileSystemWatcher::directoryChanged, this, &Impl::readKdeGlobals);
      readKdeGlobals();
    }
    if (!connected()) return;
    // The message whole: a slot of typed arguments is found only once QtDBus knows their types,
    // which it may not yet at the program's start.
    connection().connect(kPortal, kPortalPath, kSettings, QStringLiteral("SettingChanged"), this,
                         SLOT(settingChanged(QDBusMessage)));
    // Asked only when a portal runs; a question to a name nobody has would start one. Another
    // portal's answer replaces what the former one said.
    followOwner(kPortal, [this](const BusNameOwner::Change& change) {
      if (!change.first) portalReducesMotion_ = portalTurnsAnimationsOff_ = false;
      if (!change.owner.isEmpty()) readPortal();
      if (!change.first) settle();
    });
  }

  bool reduced() const { return told_; }

 public Q_SLOTS:
  void settingChanged(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    if (arguments.size() != 3) return;
    apply(arguments.at(0).toString(), arguments.at(1).toString(), unwrapped(arguments.at(2)));
  }

 private:
  void readPortal() {
    for (const PortalKey& key : {kReducedMotion, kEnableAnimations}) read(key, QStringLiteral("ReadOne"));
  }

  // ReadOne where the portal has it (version 2), else Read.
  void read(const PortalKey& key, const QString& method) {
    QDBusMessage question = QDBusMessage::createMethodCall(kPortal, kPortalPath, kSettings, method);
    question.setArguments({key.space, key.key});
    question.setAutoStartService(false);
    call(question, [this, key, method](const DBusAnswer& reply) {
      if (reply.isReply() && !reply.message().arguments().isEmpty()) {
        apply(key.space, key.key, unwrapped(reply.argument(0)));
      } else if (method == QLatin1String("ReadOne") &&
                 reply.errorName() != QLatin1String("org.freedesktop.portal.Error.NotFound")) {
        // A portal of the first version knows Read only.
        read(key, QStringLiteral("Read"));
      }
      // NotFound: this portal does not keep the setting.
    });
  }

  void apply(const QString& space, const QString& key, const QVariant& value) {
    if (space == kReducedMotion.space && key == kReducedMotion.key &&
        (value.metaType() == QMetaType::fromType<uint>() || value.metaType() == QMetaType::fromType<int>()))
      portalReducesMotion_ = value.toUInt() == 1;
    else if (space == kEnableAnimations.space && key == kEnableAnimations.key &&
             value.metaType() == QMetaType::fromType<bool>())
      portalTurnsAnimationsOff_ = !value.toBool();
    else
      return;
    settle();
  }

  void readKdeGlobals() {
    const std::filesystem::path& file = *kdeGlobals_;
    std::ifstream stream(file);
    const std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    kdeReducesMotion_ = kdeGlobalsReduceMotion(text);
    // The file is replaced when it is saved, and the watch goes with the old one; without the
    // file, its folder is watched for it to come.
    if (const QStringList watched = files_.files() + files_.directories(); !watched.isEmpty())
      files_.removePaths(watched);
    std::error_code error;
    if (std::filesystem::exists(file, error))
      files_.addPath(QString::fromStdString(file.string()));
    else if (std::filesystem::exists(file.parent_path(), error))
      files_.addPath(QString::fromStdString(file.parent_path().string()));
    settle();
  }

  void settle() {
    const bool reduced = portalReducesMotion_ || portalTurnsAnimationsOff_ || kdeReducesMotion_;
    if (reduced == told_) return;
    told_ = reduced;
    logger_.notice(reduced ? "The desktop asks for less motion: animations are off"
                           : "The desktop allows motion again: animations are on");
    handler_(reduced);
  }

  Handler handler_;
  Logger logger_;
  std::optional<std::filesystem::path> kdeGlobals_;
  QFileSystemWatcher files_;
  bool portalReducesMotion_ = false;
  bool portalTurnsAnimationsOff_ = false;
  bool kdeReducesMotion_ = false;
  bool told_ = false;
};

DesktopMotionSetting::DesktopMotionSetting(Handler handler, Logger logger, Options options)
    : impl_(std::make_unique<Impl>(std::move(handler), std::move(logger), std::move(options))) {}

DesktopMotionSetting::~DesktopMotionSetting() = default;

bool DesktopMotionSetting::reduced() const { return impl_->reduced(); }

}  // namespace lanternmoss

#include "DesktopMotionSetting.moc"
