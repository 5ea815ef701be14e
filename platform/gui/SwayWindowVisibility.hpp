#pragma once

// Tells the function it is given when sway says the program's window cannot be seen: on a
// workspace that is not shown, or behind a fullscreen window. The program draws on Xwayland
// there, and sway tells an X window neither (the X server calls it unobscured), so sway itself is
// asked, through its IPC socket: the tree's `visible` flag of the program's X window, asked again
// at each change of workspace and each window event that can move, hide or show a window.
//
// Only while the window is shown: sway sends every client subscribed to window events each title
// change of every window, and a closed window needs nothing. For the xcb platform in a sway
// session only; elsewhere nothing happens.

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Logger.hpp"
#include "platform/qt/QtDescriptorWatch.hpp"
#include "platform/qt/QtMainLoop.hpp"
#include "platform/wayland/SwayIpcClient.hpp"

class QWindow;

namespace lanternmoss {

class SwayWindowVisibility : public QObject {
 public:
  // Whether the followed window cannot be seen for sway's reasons.
  using Covered = std::function<void(QWindow* window, bool covered)>;

  // Reaches sway's IPC socket where it is found ($SWAYSOCK, else beside the compositor's Wayland
  // socket), when the program draws on Xwayland.
  explicit SwayWindowVisibility(Covered covered, Logger logger = Logger(kLogSubsystem, "Motion"));
  // Reaches it through `connector`, whatever the platform (tests hand a socket pair's end).
  SwayWindowVisibility(Covered covered, SwayIpcClient::Connector connector,
                       Logger logger = Logger(kLogSubsystem, "Motion"));
  ~SwayWindowVisibility() override;
  SwayWindowVisibility(const SwayWindowVisibility&) = delete;
  SwayWindowVisibility& operator=(const SwayWindowVisibility&) = delete;

  // Whether it tells anything: a sway session, the program on Xwayland.
  bool active() const { return client_ != nullptr; }
  // Follows the window from now on (one window); its native window is made if it has none yet.
  void follow(QWindow& window);

 private:
  void windowShown(bool shown);
  void stopListening();
  void take(const std::vector<SwayIpcFrame>& frames);
  void takeTree(const SwayIpcFrame& frame);
  void askTree();

  Covered covered_;
  Logger logger_;
  QtMainLoop loop_;
  QtDescriptorWatch watch_;
  std::unique_ptr<SwayIpcClient> client_;
  QPointer<QWindow> window_;
  // A tree asked for and not answered yet, and whether something changed since it was asked.
  bool treeAsked_ = false;
  bool askAgain_ = false;
};

}  // namespace lanternmoss
