#pragma once

// The main window's toolbar status: the current state's symbol and title in a capsule. The
// session controls beside it come with the session screens.

#include <QWidget>

#include "ui/presenters/ToolbarStatusPresentation.hpp"

class QLabel;

namespace lanternmoss {

class SymbolBadge;

class ToolbarStatusSummary : public QWidget {
  Q_OBJECT

 public:
  explicit ToolbarStatusSummary(QWidget* parent = nullptr);

  void setPresentation(const ToolbarStatusPresentation& presentation);
  const ToolbarStatusPresentation& presentation() const { return presentation_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ToolbarStatusPresentation presentation_;
  SymbolBadge* symbol_ = nullptr;
  QLabel* title_ = nullptr;
};

}  // namespace lanternmoss
