// Input for the KDE tests, through KWin's fake input protocol, as a user's touch would be, so
// the compositor's idle time starts again and its clients see a device's first events:
//
//   lm_kwin_fake_input            moves the pointer one pixel and back
//   lm_kwin_fake_input key        presses and releases the left Shift key
//
// KWin offers org_kde_kwin_fake_input only to a program that a desktop file in KWin's data
// folders names with X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input, and finds the program
// by its process: run it as KWin's user. Exits 0 once KWin has taken the input, 1 when the
// compositor cannot be reached or does not offer the protocol (keys: from its version 4 on).

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fake-input-client-protocol.h"

namespace {

// The version whose key events are used here.
constexpr std::uint32_t kKeyVersion = 4;

struct Globals {
  org_kde_kwin_fake_input* fakeInput = nullptr;
};

void announced(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
  auto* globals = static_cast<Globals*>(data);
  if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0)
    globals->fakeInput = static_cast<org_kde_kwin_fake_input*>(
        wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, std::min(version, kKeyVersion)));
}

void withdrawn(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener = {announced, withdrawn};

}  // namespace

int main(int argc, char** argv) {
  const bool key = argc > 1 && std::strcmp(argv[1], "key") == 0;
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "lm_kwin_fake_input: cannot reach the compositor\n");
    return 1;
  }
  Globals globals;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &globals);
  wl_display_roundtrip(display);
  if (globals.fakeInput == nullptr) {
    std::fprintf(stderr, "lm_kwin_fake_input: the compositor offers no org_kde_kwin_fake_input to this program\n");
    wl_display_disconnect(display);
    return 1;
  }
  if (key && org_kde_kwin_fake_input_get_version(globals.fakeInput) < kKeyVersion) {
    std::fprintf(stderr, "lm_kwin_fake_input: the compositor's fake input has no keys\n");
    wl_display_disconnect(display);
    return 1;
  }
  org_kde_kwin_fake_input_authenticate(globals.fakeInput, "Lanternmoss tests", "The tests' user touches the desktop");
  if (key) {
    org_kde_kwin_fake_input_keyboard_key(globals.fakeInput, KEY_LEFTSHIFT, WL_KEYBOARD_KEY_STATE_PRESSED);
    org_kde_kwin_fake_input_keyboard_key(globals.fakeInput, KEY_LEFTSHIFT, WL_KEYBOARD_KEY_STATE_RELEASED);
  } else {
    org_kde_kwin_fake_input_pointer_motion(globals.fakeInput, wl_fixed_from_int(1), wl_fixed_from_int(0));
    org_kde_kwin_fake_input_pointer_motion(globals.fakeInput, wl_fixed_from_int(-1), wl_fixed_from_int(0));
  }
  const bool taken = wl_display_roundtrip(display) >= 0;
  org_kde_kwin_fake_input_destroy(globals.fakeInput);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return taken ? 0 : 1;
}
