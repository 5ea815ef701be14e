// A window for the desktop tests: an X client that opens one top-level window with the
// class, title, process id and window type it is given, prints "window <id>" once the
// window is mapped, and stays until its standard input closes or it is stopped.
//
//   lm_test_window [--instance NAME] [--class NAME] [--title TEXT | --title-hex HEX |
//                  --title-bytes COUNT] [--legacy-title-only] [--pid N | --no-pid]
//                  [--type normal|dock|desktop|notification|dialog]
//
// --title sets _NET_WM_NAME (UTF8_STRING) and WM_NAME; --title-hex and --title-bytes set
// _NET_WM_NAME to raw bytes (COUNT times "x"); --legacy-title-only sets WM_NAME alone, as
// Latin-1. Without --pid the window names this process; --no-pid leaves _NET_WM_PID out.

#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
  const xcb_atom_t result = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return result;
}

std::string fromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

int usage() {
  std::fprintf(stderr,
               "usage: lm_test_window [--instance N] [--class N] [--title T|--title-hex H|--title-bytes C] "
               "[--legacy-title-only] [--pid N|--no-pid] [--type T]\n");
  return 64;
}

}  // namespace

int main(int argc, char** argv) {
  std::string instance = "lm-test-window";
  std::string className = "LmTestWindow";
  std::string title = "Test window";
  bool legacyTitleOnly = false;
  bool setPid = true;
  std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
  std::string type = "normal";
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const bool hasValue = i + 1 < argc;
    if (option == "--instance" && hasValue) {
      instance = argv[++i];
    } else if (option == "--class" && hasValue) {
      className = argv[++i];
    } else if (option == "--title" && hasValue) {
      title = argv[++i];
    } else if (option == "--title-hex" && hasValue) {
      title = fromHex(argv[++i]);
    } else if (option == "--title-bytes" && hasValue) {
      title = std::string(std::stoul(argv[++i]), 'x');
    } else if (option == "--legacy-title-only") {
      legacyTitleOnly = true;
    } else if (option == "--pid" && hasValue) {
      pid = static_cast<std::uint32_t>(std::stoul(argv[++i]));
    } else if (option == "--no-pid") {
      setPid = false;
    } else if (option == "--type" && hasValue) {
      type = argv[++i];
    } else {
      return usage();
    }
  }

  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection) != 0) {
    std::fprintf(stderr, "lm_test_window: cannot open the display\n");
    return 1;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
  xcb_screen_t* screen = screens.data;

  const xcb_window_t window = xcb_generate_id(connection);
  const std::uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 10, 10, 200, 100, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);

  std::string classValue = instance;
  classValue += '\0';
  classValue += className;
  classValue += '\0';
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      classValue.size(), classValue.data());
  const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
  if (!legacyTitleOnly)
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(connection, "_NET_WM_NAME"), utf8, 8,
                        title.size(), title.data());
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, title.size(),
                      title.data());
  if (setPid)
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(connection, "_NET_WM_PID"), XCB_ATOM_CARDINAL,
                        32, 1, &pid);
  std::string typeName = "_NET_WM_WINDOW_TYPE_";
  for (const char c : type) typeName += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const xcb_atom_t typeAtom = atom(connection, typeName.c_str());
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(connection, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                      32, 1, &typeAtom);
  xcb_map_window(connection, window);
  xcb_flush(connection);

  bool announced = false;
  std::vector<pollfd> watched = {{xcb_get_file_descriptor(connection), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  for (;;) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
      if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && !announced) {
        std::printf("window %u\n", window);
        std::fflush(stdout);
        announced = true;
      }
      std::free(event);
    }
    if (xcb_connection_has_error(connection) != 0) return 1;
    if (::poll(watched.data(), watched.size(), -1) < 0) continue;
    if (watched[1].revents != 0) {
      char buffer[256];
      if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) break;
    }
  }
  xcb_disconnect(connection);
  return 0;
}
