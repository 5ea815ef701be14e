#pragma once

// The main window's content once the coordinator exists: the sidebar of the seven
// destinations, the detail column with the warning strip and the selected screen over the
// window's gradient, the toolbar status, and the three sheets the coordinator raises. All of
// its state lives in the coordinator; it redraws what changed, once per event-loop turn.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/presenters/RootSheetState.hpp"
#include "ui/presenters/ToolbarStatusPresentation.hpp"

class QButtonGroup;
class QVBoxLayout;

namespace lanternmoss {

class SessionRequests;
class SessionView;
class SheetHost;
class SightedRefresh;
class ToolbarStatusSummary;
class WarningBannerStrip;

class RootSplitView : public QWidget {
  Q_OBJECT

 public:
  // A sheet's content; none while that sheet is not built, and then nothing is presented.
  using SheetContentFactory =
      std::function<QWidget*(RootSheet sheet, const SessionView& view, SessionRequests& requests)>;

  static constexpr int kSidebarMinimumWidth = 180;
  static constexpr int kSidebarIdealWidth = 220;
  static constexpr int kDetailPadding = 28;

  RootSplitView(std::shared_ptr<const SessionView> view, std::shared_ptr<SessionRequests> requests,
                SheetContentFactory sheetContent, QWidget* parent = nullptr);
  ~RootSplitView() override;

  // Reads the coordinator and updates what changed; the observer calls it.
  void refresh();

  // The toolbar's item; the window places it.
  ToolbarStatusSummary* toolbarStatus() const { return toolbarStatus_; }
  SheetHost& sheetHost() const { return *sheetHost_; }
  QWidget* currentScreen() const { return screen_; }
  const RootSheetState& sheets() const { return sheets_; }

 Q_SIGNALS:
  void titleChanged(const QString& title);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // What the second's own road runs: the ticking figures to the widgets that show them; false
  // when the time decided more, and the window refreshes whole.
  bool showSecond();
  void showDestination(AppDestination destination);
  void presentSheet(std::optional<RootSheet> sheet);
  // Once the screens have followed the change that closed a sheet: the keyboard goes back to
  // the control that opened it, or, where that control went with the change (a start that
  // replaced the start card), to the first control where it stood.
  void focusAfterClosedSheet();

  std::shared_ptr<const SessionView> view_;
  std::shared_ptr<SessionRequests> requests_;
  SheetContentFactory sheetContent_;
  SightedRefresh* sight_ = nullptr;
  QButtonGroup* rows_ = nullptr;
  QWidget* detail_ = nullptr;
  QVBoxLayout* detailLayout_ = nullptr;
  WarningBannerStrip* banner_ = nullptr;
  QPointer<QWidget> screen_;
  std::optional<AppDestination> shownDestination_;
  ToolbarStatusSummary* toolbarStatus_ = nullptr;
  SheetHost* sheetHost_ = nullptr;
  RootSheetState sheets_;
  std::optional<RootSheet> shownSheet_;
  bool shownResumeAllowed_ = false;
  struct ClosedSheet {
    QPointer<QWidget> opener;
    bool openedFromToolbar = false;
  };
  std::optional<ClosedSheet> closedSheet_;
};

}  // namespace lanternmoss
