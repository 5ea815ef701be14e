#include "platform/gui/StatusNotifierItem.hpp"

#include <unistd.h>

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QImage>
#include <QList>
#include <QtEndian>
#include <array>

// The item's icon as the protocol carries it: each size as its width, height and ARGB32 pixels
// in network byte order.
struct StatusNotifierPixmap {
  int width = 0;
  int height = 0;
  QByteArray pixels;
};
using StatusNotifierPixmaps = QList<StatusNotifierPixmap>;

// The tooltip: an icon name, icon pixmaps, a title and a text.
struct StatusNotifierToolTip {
  QString iconName;
  StatusNotifierPixmaps icon;
  QString title;
  QString text;
};

Q_DECLARE_METATYPE(StatusNotifierPixmap)
Q_DECLARE_METATYPE(StatusNotifierToolTip)

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierPixmap& pixmap) {
  argument.beginStructure();
  argument << pixmap.width << pixmap.height << pixmap.pixels;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierPixmap& pixmap) {
  argument.beginStructure();
  argument >> pixmap.width >> pixmap.height >> pixmap.pixels;
  argument.endStructure();
  return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierToolTip& toolTip) {
  argument.beginStructure();
  argument << toolTip.iconName << toolTip.icon << toolTip.title << toolTip.text;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierToolTip& toolTip) {
  argument.beginStructure();
  argument >> toolTip.iconName >> toolTip.icon >> toolTip.title >> toolTip.text;
  argument.endStructure();
  return argument;
}

namespace lanternmoss {
namespace {

// The sizes hosts ask for most (a bar of 16 to 24 pixels, and twice that on a scaled screen).
constexpr std::array kPixmapSizes = {16, 22, 32, 44, 48};

StatusNotifierPixmaps pixmapsOf(const QIcon& icon) {
  StatusNotifierPixmaps pixmaps;
  if (icon.isNull()) return pixmaps;
  for (const int size : kPixmapSizes) {
    const QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) continue;
    StatusNotifierPixmap pixmap{image.width(), image.height(), QByteArray()};
    pixmap.pixels.resize(static_cast<qsizetype>(image.width()) * image.height() * 4);
    auto* out = reinterpret_cast<quint32*>(pixmap.pixels.data());
    for (int y = 0; y < image.height(); ++y) {
      const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
      for (int x = 0; x < image.width(); ++x) *out++ = qToBigEndian(line[x]);
    }
    pixmaps.append(pixmap);
  }
  return pixmaps;
}

int nextItemNumber() {
  static int number = 0;
  return ++number;
}

}  // namespace

// org.kde.StatusNotifierItem on the item's object: its properties read from the item, the
// host's clicks handed to it.
class StatusNotifierItemAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
  Q_PROPERTY(QString Category READ category)
  Q_PROPERTY(QString Id READ id)
  Q_PROPERTY(QString Title READ title)
  Q_PROPERTY(QString Status READ status)
  Q_PROPERTY(int WindowId READ windowId)
  Q_PROPERTY(QString IconName READ noName)
  Q_PROPERTY(StatusNotifierPixmaps IconPixmap READ iconPixmap)
  Q_PROPERTY(QString OverlayIconName READ noName)
  Q_PROPERTY(StatusNotifierPixmaps OverlayIconPixmap READ noPixmaps)
  Q_PROPERTY(QString AttentionIconName READ noName)
  Q_PROPERTY(StatusNotifierPixmaps AttentionIconPixmap READ noPixmaps)
  Q_PROPERTY(QString AttentionMovieName READ noName)
  Q_PROPERTY(StatusNotifierToolTip ToolTip READ toolTip)
  Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)

 public:
  explicit StatusNotifierItemAdaptor(StatusNotifierItem* item) : QDBusAbstractAdaptor(item), item_(item) {
    setAutoRelaySignals(false);
  }

  QString category() const { return QStringLiteral("ApplicationStatus"); }
  QString id() const { return item_->id_; }
  QString title() const { return item_->title_; }
  QString status() const { return QStringLiteral("Active"); }
  int windowId() const { return 0; }
  QString noName() const { return QString(); }
  StatusNotifierPixmaps iconPixmap() const { return pixmapsOf(item_->icon_); }
  StatusNotifierPixmaps noPixmaps() const { return {}; }
  StatusNotifierToolTip toolTip() const {
    item_->toolTipRead_ = true;
    return {QString(), {}, item_->title_, item_->toolTip_};
  }
  // A click is the panel's, never a menu the host would draw.
  bool itemIsMenu() const { return false; }

 public Q_SLOTS:
  void Activate(int x, int y) { Q_EMIT item_->activated(QPoint(x, y)); }
  void ContextMenu(int x, int y) { Q_EMIT item_->activated(QPoint(x, y)); }
  void SecondaryActivate(int, int) {}
  void Scroll(int, const QString&) {}

 Q_SIGNALS:
  void NewTitle();
  void NewIcon();
  void NewAttentionIcon();
  void NewOverlayIcon();
  void NewToolTip();
  void NewStatus(const QString& status);

 private:
  StatusNotifierItem* item_;
};

bool StatusNotifierItem::watcherPresent(const QDBusConnection& bus) {
  return BusNameOwner::ownedNow(bus, QString::fromLatin1(kWatcherService));
}

StatusNotifierItem::StatusNotifierItem(BusConnection bus, QString id, QString title, QObject* parent)
    : DBusClient(std::move(bus), parent),
      id_(std::move(id)),
      title_(std::move(title)),
      serviceName_(QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(::getpid()).arg(nextItemNumber())) {
  qDBusRegisterMetaType<StatusNotifierPixmap>();
  qDBusRegisterMetaType<StatusNotifierPixmaps>();
  qDBusRegisterMetaType<StatusNotifierToolTip>();
  adaptor_ = new StatusNotifierItemAdaptor(this);
}

StatusNotifierItem::~StatusNotifierItem() {
  if (!visible_) return;
  connection().unregisterObject(QString::fromLatin1(kItemPath));
  connection().unregisterService(serviceName_);
}

void StatusNotifierItem::setIcon(const QIcon& icon) {
  icon_ = icon;
  if (visible_) Q_EMIT adaptor_->NewIcon();
}

void StatusNotifierItem::setToolTip(const QString& text) {
  if (text == toolTip_) return;
  toolTip_ = text;
  // The tooltip names the session's timer, so it changes every second; a host that never read it
  // (swaybar shows none) holds no copy to refresh, and is not woken each second to be told.
  if (visible_ && toolTipRead_) Q_EMIT adaptor_->NewToolTip();
}

void StatusNotifierItem::show() {
  if (visible_) return;
  visible_ = true;
  connection().registerService(serviceName_);
  connection().registerObject(QString::fromLatin1(kItemPath), this, QDBusConnection::ExportAdaptors);
  // A host that starts (or starts again) after the program takes the item then.
  followOwner(QString::fromLatin1(kWatcherService), [this](const BusNameOwner::Change& change) {
    if (!change.first && change.former.isEmpty() && !change.owner.isEmpty()) registerWithWatcher();
  });
  registerWithWatcher();
}

void StatusNotifierItem::registerWithWatcher() {
  QDBusMessage registration = QDBusMessage::createMethodCall(
      QString::fromLatin1(kWatcherService), QStringLiteral("/StatusNotifierWatcher"),
      QString::fromLatin1(kWatcherService), QStringLiteral("RegisterStatusNotifierItem"));
  registration << serviceName_;
  call(registration, [this](const DBusAnswer& answer) {
    const bool registered = !answer.isError();
    if (registered == registered_) return;
    registered_ = registered;
    Q_EMIT registrationChanged();
  });
}

}  // namespace lanternmoss

#include "StatusNotifierItem.moc"
