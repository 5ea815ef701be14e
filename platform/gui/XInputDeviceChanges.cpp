#include "platform/gui/XInputDeviceChanges.hpp"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstring>

namespace lanternmoss {

namespace {

// The X input extension's XI_DeviceChanged event as the server sends it (XI2proto.h); read here
// without the xcb-xinput headers, which Qt's plugin has and the build does not need otherwise.
constexpr std::uint16_t kDeviceChanged = 1;
constexpr std::uint8_t kReasonDeviceChange = 2;
constexpr std::size_t kReasonOffset = 20;

}  // namespace

XInputDeviceChanges::XInputDeviceChanges() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* x = x11 ? x11->connection() : nullptr;
  if (x == nullptr) return;
  constexpr std::string_view name = "XInputExtension";
  xcb_query_extension_reply_t* reply =
      xcb_query_extension_reply(x, xcb_query_extension(x, name.size(), name.data()), nullptr);
  if (reply != nullptr && reply->present) {
    inputExtension_ = reply->major_opcode;
    active_ = true;
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  std::free(reply);
}

XInputDeviceChanges::~XInputDeviceChanges() {
  if (active_ && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool XInputDeviceChanges::keptFromQt(const void* event, std::uint8_t inputExtension) {
  const auto* generic = static_cast<const xcb_ge_generic_event_t*>(event);
  if ((generic->response_type & 0x7f) != XCB_GE_GENERIC || generic->extension != inputExtension ||
      generic->event_type != kDeviceChanged)
    return false;
  std::uint8_t reason = 0;
  std::memcpy(&reason, static_cast<const char*>(event) + kReasonOffset, sizeof reason);
  return reason == kReasonDeviceChange;
}

bool XInputDeviceChanges::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) {
  return eventType == "xcb_generic_event_t" && keptFromQt(message, inputExtension_);
}

}  // namespace lanternmoss
