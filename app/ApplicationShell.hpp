#pragma once

// What the application's windows (the main window and the tray) see of the application that
// builds them: its launch state, its coordinator once there is one, the update gate, and the few
// things they ask of it. The application implements it, so the windows need nothing of it but
// this.

#include <QObject>
#include <memory>

#include "ui/presenters/ShellFacts.hpp"

namespace lanternmoss {

class SessionRequests;
class SessionView;
class UpdateChecker;

class ApplicationShell : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  virtual bool isTestHost() const = 0;
  // The session the windows show and the requests their controls make of it, once the
  // coordinator exists; none before. Either keeps the coordinator alive.
  virtual std::shared_ptr<const SessionView> sessionView() const = 0;
  virtual std::shared_ptr<SessionRequests> sessionRequests() const = 0;
  virtual ShellFacts facts() const = 0;
  // Present only when the update gate allowed it.
  virtual UpdateChecker* appUpdater() const = 0;

  // The start task: at most once per process, whichever window asks.
  virtual void bootstrapCoordinator() = 0;
  // Brings the main window forward, showing it when it was hidden or closed.
  virtual void revealMainWindow() = 0;
  // The tray's panel: the launch panel without a coordinator, the live panel with one.
  virtual void showStatusPanel() = 0;
  // Opens the support folder with the desktop's file manager.
  static void openSupportFolder();

 Q_SIGNALS:
  void launchStateChanged();
};

}  // namespace lanternmoss
