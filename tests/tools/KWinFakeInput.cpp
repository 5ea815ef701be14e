// Input for the KDE tests, through KWin's fake input protocol: moves the pointer one pixel and
// back, as a user's touch would, so the compositor's idle time starts again.
//
//   lm_kwin_fake_input
//
// KWin offers org_kde_kwin_fake_input only to a program that a desktop file in KWin's data
// folders names with X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input, and finds the program
// by its process: run it as KWin's user. Exits 0 once KWin has taken the motion, 1 when the
// compositor cannot be reached or does not offer the protocol.

#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fake-input-client-protocol.h"

namespace {

struct Globals {
  org_kde_kwin_fake_input* fakeInput = nullptr;
};

void announced(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
  auto* globals = static_cast<Globals*>(data);
  if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0)
    globals->fakeInput =
        static_cast<org_kde_kwin_fake_input*>(wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 1));
}

void withdrawn(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener = {announced, withdrawn};

}  // namespace

int main() {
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
  org_kde_kwin_fake_input_authenticate(globals.fakeInput, "Lanternmoss tests", "The tests' user touches the pointer");
  org_kde_kwin_fake_input_pointer_motion(globals.fakeInput, wl_fixed_from_int(1), wl_fixed_from_int(0));
  org_kde_kwin_fake_input_pointer_motion(globals.fakeInput, wl_fixed_from_int(-1), wl_fixed_from_int(0));
  const bool taken = wl_display_roundtrip(display) >= 0;
  org_kde_kwin_fake_input_destroy(globals.fakeInput);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return taken ? 0 : 1;
}
