// A window for the Wayland desktop tests: a Qt window on the wayland platform with the app id
// and title it is given, which prints "shown" once the compositor shows it and then takes
// commands on its standard input, one a line:
//   title TEXT   sets the window's title
// It stays until its standard input closes or it is stopped.
//
//   lm_test_wayland_window --app-id ID [--title TEXT]

#include <unistd.h>

#include <QByteArray>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QSocketNotifier>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

class Window : public QRasterWindow {
 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), QColor(40, 90, 70)); }
  void exposeEvent(QExposeEvent* event) override {
    QRasterWindow::exposeEvent(event);
    if (isExposed() && !announced_) {
      announced_ = true;
      std::printf("shown\n");
      std::fflush(stdout);
    }
  }

 private:
  bool announced_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  std::string appID = "lm-test-window";
  std::string title = "Test window";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--app-id") == 0) appID = argv[i + 1];
    if (std::strcmp(argv[i], "--title") == 0) title = argv[i + 1];
  }
  qputenv("QT_QPA_PLATFORM", "wayland");
  // The compositor's own decorations: the window's look is of no interest here.
  qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
  QGuiApplication application(argc, argv);
  // Qt gives a wayland window its desktop file's name as the app id.
  QGuiApplication::setDesktopFileName(QString::fromStdString(appID));
  Window window;
  window.setTitle(QString::fromStdString(title));
  window.resize(320, 200);
  window.show();

  QByteArray pending;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[1024];
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (count <= 0) {
      QGuiApplication::quit();
      return;
    }
    pending.append(buffer, static_cast<int>(count));
    for (int end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
      const QByteArray line = pending.left(end);
      pending.remove(0, end + 1);
      if (line.startsWith("title ")) {
        window.setTitle(QString::fromUtf8(line.mid(6)));
        std::printf("titled\n");
        std::fflush(stdout);
      }
    }
  });
  return QGuiApplication::exec();
}
