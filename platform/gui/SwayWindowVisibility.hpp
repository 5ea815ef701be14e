#pragma once

// Tells the function it is given when sway says the program's window cannot be seen: on a
// workspace that is not shown, or behind a fullscreen window. The program draws on Xwayland
// there, and sway tells an X window neither (the X server calls it unobscured), so sway itself is
// asked, through its IPC socket ($SWAYSOCK): the tree's `visible` flag of the program's X window,
// asked again at each change of workspace and each window event that can move, hide or show a
// window.
//
// Only while the window is shown: sway sends every client subscribed to window events each title
// change of every window, and a closed window needs nothing. For the xcb platform in a sway
// session only; elsewhere nothing happens.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QLocalSocket;
class QWindow;

namespace lanternmoss {

class SwayWindowVisibility : public QObject {
 public:
  // Whether the followed window cannot be seen for sway's reasons.
  using Covered = std::function<void(QWindow* window, bool covered)>;

  // `socketPath`: sway's IPC socket; none: $SWAYSOCK.
  explicit SwayWindowVisibility(Covered covered, const QString& socketPath = {});
  ~SwayWindowVisibility() override;
  SwayWindowVisibility(const SwayWindowVisibility&) = delete;
  SwayWindowVisibility& operator=(const SwayWindowVisibility&) = delete;

  // Whether it tells anything: a sway session, the program on Xwayland.
  bool active() const { return active_; }
  // Follows the window from now on (one window); its native window is made if it has none yet.
  void follow(QWindow& window);

 private:
  void windowShown(bool shown);
  void listen();
  void stopListening();
  void send(quint32 type, const QByteArray& payload);
  void readMessages();
  void handle(quint32 type, const QByteArray& payload);
  void askTree();

  Covered covered_;
  QString socketPath_;
  bool active_ = false;
  QPointer<QWindow> window_;
  QLocalSocket* socket_ = nullptr;
  QByteArray received_;
  // A tree asked for and not answered yet, and whether something changed since it was asked.
  bool treeAsked_ = false;
  bool askAgain_ = false;
};

}  // namespace lanternmoss
