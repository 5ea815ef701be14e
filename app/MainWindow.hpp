#pragma once

// The main window: the launch view until the coordinator exists, then RootSplitView; the
// application and window menus; closing it only hides it.

#include <QMainWindow>
#include <QPointer>

#include "app/RootSplitView.hpp"

class QStackedWidget;
class QToolBar;

namespace lanternmoss {

class ApplicationShell;
class LaunchStatusView;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr QSize kDefaultSize{1180, 760};
  static constexpr QSize kMinimumSize{700, 420};

  MainWindow(ApplicationShell& app, RootSplitView::SheetContentFactory sheetContent);
  ~MainWindow() override;

  // Follows the application's launch state.
  void refresh();

  // The window's toolbar for the session's status, at its top, fixed there.
  static QToolBar* addStatusToolbar(QMainWindow& window);
  // Puts `status` in that toolbar, at its far end.
  static void placeStatus(QToolBar& toolbar, QWidget& status);

  LaunchStatusView* launchView() const { return launchView_; }
  RootSplitView* rootView() const { return rootView_; }

 Q_SIGNALS:
  // The coordinator's screens are being drawn for the first time (their first paint).
  void firstScreenDrawn();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildMenus();

  ApplicationShell& app_;
  RootSplitView::SheetContentFactory sheetContent_;
  QStackedWidget* stack_ = nullptr;
  LaunchStatusView* launchView_ = nullptr;
  QPointer<RootSplitView> rootView_;
  QToolBar* toolbar_ = nullptr;
};

}  // namespace lanternmoss
