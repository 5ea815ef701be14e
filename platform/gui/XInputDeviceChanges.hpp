#pragma once

// Keeps from Qt the X input extension's notices that a device changed its kind (XI_DeviceChanged
// with the reason DeviceChange). From such a notice, Qt 6.8 and later set up a pointing device
// they did not know yet without the master device it hangs from, and where it looks like a
// touchpad they read the missing master's seat: a segmentation fault. Xwayland sends one when the
// compositor's seat first gains a pointer or keyboard (KWin's fake input, a tablet or a mouse
// plugged in later), so under KWin 6 the program died at the first input. Nothing is lost without
// them: Qt learns of every device added or removed from the hierarchy notice (XI_HierarchyChanged),
// which reads all devices again with their masters, and it ignores this notice for a device it
// knows. The notice that another device moves a master (the reason SlaveSwitch) still reaches it.
// For the xcb platform only; elsewhere nothing happens.

#include <QAbstractNativeEventFilter>
#include <cstdint>

namespace lanternmoss {

class XInputDeviceChanges : public QAbstractNativeEventFilter {
 public:
  // Installs itself on the application when it runs on an X display with the input extension.
  XInputDeviceChanges();
  ~XInputDeviceChanges() override;
  XInputDeviceChanges(const XInputDeviceChanges&) = delete;
  XInputDeviceChanges& operator=(const XInputDeviceChanges&) = delete;

  bool active() const { return active_; }
  // Whether the X event (as Qt hands it to the filters) is a notice kept from Qt, for the input
  // extension of that major opcode.
  static bool keptFromQt(const void* event, std::uint8_t inputExtension);

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  bool active_ = false;
  std::uint8_t inputExtension_ = 0;
};

}  // namespace lanternmoss
