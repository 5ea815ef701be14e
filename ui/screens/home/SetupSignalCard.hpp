#pragma once

// The camera or browser card of the home signals grid. While its source needs setting up it
// is tinted orange, ends with the cue that says what a click does, and the whole card is one
// button; otherwise it shows the source's live status and takes no clicks.

#include <QAbstractButton>
#include <functional>

#include "ui/kit/DashboardCard.hpp"
#include "ui/presenters/HomeSetupCardPresentation.hpp"

class QLabel;

namespace lanternmoss {

class SymbolLabel;

class SetupSignalCard : public DashboardCard {
  Q_OBJECT

 public:
  static constexpr int kDetailLineLimit = 4;

  // `name` names the card; its button, status, detail and cue are named after it ("Button", ...).
  SetupSignalCard(const HomeSetupCardPresentation& presentation, const QString& name, std::function<void()> onTap,
                  QWidget* parent = nullptr);

  void setPresentation(const HomeSetupCardPresentation& presentation);
  const HomeSetupCardPresentation& presentation() const { return presentation_; }
  // Shown, and clickable, only while setup is needed.
  QAbstractButton* button() const { return button_; }
  SymbolLabel& status() const { return *status_; }
  QLabel& detail() const { return *detail_; }
  SymbolLabel& cue() const { return *cue_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  HomeSetupCardPresentation presentation_;
  bool applied_ = false;
  SymbolLabel* status_ = nullptr;
  QLabel* detail_ = nullptr;
  SymbolLabel* cue_ = nullptr;
  QAbstractButton* button_ = nullptr;
};

}  // namespace lanternmoss
