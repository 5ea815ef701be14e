#pragma once

// A session mode's card with its small info button over the card's top-right corner: the card
// selects the mode, the button asks for the mode's explainer. What either does is the host's.

#include <QWidget>
#include <functional>
#include <string>

#include "ui/presenters/SessionModeCardPresentation.hpp"

class QAbstractButton;

namespace lanternmoss {

class SessionStartSelectionCard;

class SessionModeSelectionOption : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kInfoSide = 20;
  static constexpr int kInfoInset = 8;

  SessionModeSelectionOption(SessionModeCardPresentation card, std::function<void()> onSelect,
                             std::function<void()> onShowInfo, QWidget* parent = nullptr);

  // The narrowest card that shows this title whole on its line, clear of the info button that
  // lies over the card's top-right corner.
  static int widthShowingTitle(const std::string& title);

  void setCard(const SessionModeCardPresentation& card);
  SessionStartSelectionCard* cardButton() const { return card_; }
  FocusSessionMode mode() const;
  QAbstractButton* infoButton() const { return info_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  SessionStartSelectionCard* card_ = nullptr;
  QAbstractButton* info_ = nullptr;
};

}  // namespace lanternmoss
