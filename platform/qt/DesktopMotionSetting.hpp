#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Logger.hpp"

namespace lanternmoss {

// The desktop's own wish for less motion, read where the desktop keeps it and followed while
// the program runs:
// - the XDG desktop portal's settings (org.freedesktop.portal.Settings on the session bus): the
//   portal's "org.freedesktop.appearance" "reduced-motion" (1: reduce), where the portal offers
//   it, and GNOME's "org.gnome.desktop.interface" "enable-animations" (false: reduce), which the
//   GNOME and GTK portals hand on; read when a portal is on the bus (one is never started for
//   it), and followed through the portal's SettingChanged;
// - KDE Plasma's animation speed, "AnimationDurationFactor" in the [KDE] group of kdeglobals (0:
//   animations off), in the file given, followed by watching it.
// Motion is reduced when either says so. Main thread only, on Qt's event loop.
class DesktopMotionSetting : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<void(bool reduced)>;

  struct Options {
    // The session bus at this address; none: the session bus.
    std::optional<std::string> sessionBusAddress;
    // KDE's kdeglobals; none: KDE is not asked.
    std::optional<std::filesystem::path> kdeGlobals;
  };

  // The user's kdeglobals, where a Plasma session keeps it ($XDG_CONFIG_HOME/kdeglobals), when
  // the desktop is KDE's (XDG_CURRENT_DESKTOP names it); none otherwise.
  static std::optional<std::filesystem::path> kdeGlobalsOfThisDesktop();
  // Whether kdeglobals' text turns animations off.
  static bool kdeGlobalsReduceMotion(const std::string& text);

  // `handler` hears every change of the answer, first once the desktop has answered (not at
  // all while the answer stays "not reduced").
  DesktopMotionSetting(Handler handler, Logger logger, Options options = {});
  ~DesktopMotionSetting() override;

  bool reduced() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lanternmoss
