#pragma once

// The state card near the top of the menu-bar panel: the state pill with the elapsed time,
// the sentence that explains the state, the source of the current activity when one is known,
// and, while a source can be classified, "Classify this source" with the classification bar of
// the home screen in its compact look, its saved choice marked. It shows what it is given and
// reports classification clicks through its closure.

#include <QWidget>
#include <functional>
#include <string>

#include "model/Records.hpp"
#include "ui/kit/NumericText.hpp"
#include "ui/kit/Palette.hpp"
#include "ui/presenters/MenuBarPanelPresentation.hpp"

class QLabel;
class QPainter;

namespace lanternmoss {

class QuickRuleClassificationBar;
class StatePill;
class SymbolLabel;

// The cards' hairline: white at `darkOpacity` in the dark scheme, black at 0.08 in the light.
void paintCardStrokeOverlay(QPainter& painter, const QRectF& bounds, double cornerRadius, double darkOpacity,
                            Appearance appearance);

class MenuBarHeroCard : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kCornerRadius = 22;

  MenuBarHeroCard(std::function<void(const RuleTarget&, RuleClassification)> onClassifyRuleTarget,
                  QWidget* parent = nullptr);

  void setPresentation(const MenuBarHeroPresentation& presentation);
  // The elapsed time alone, as a second that only moves the clock changes it.
  void showElapsed(const std::string& text);
  const MenuBarHeroPresentation& presentation() const { return presentation_; }

  StatePill& pill() const { return *pill_; }
  NumericText& timer() const { return *timer_; }
  QLabel& reason() const { return *reason_; }
  SymbolLabel& source() const { return *source_; }
  QWidget& classificationSection() const { return *classification_; }
  QuickRuleClassificationBar& classificationBar() const { return *bar_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Appearance appearance_;
  MenuBarHeroPresentation presentation_;
  bool hasPresentation_ = false;
  std::function<void(const RuleTarget&, RuleClassification)> onClassifyRuleTarget_;
  StatePill* pill_ = nullptr;
  NumericText* timer_ = nullptr;
  QLabel* reason_ = nullptr;
  SymbolLabel* source_ = nullptr;
  QWidget* classification_ = nullptr;
  QuickRuleClassificationBar* bar_ = nullptr;
};

}  // namespace lanternmoss
