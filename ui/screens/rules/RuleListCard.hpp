#pragma once

// The "Rule List" card: the count line as its subtitle, the search field bound to the
// coordinator's search text (with its clear button while the text is not empty), and the
// single-selection list of the rules that match, each row titled, explained, marked "Off"
// when disabled and ending in its classification chip.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "ui/kit/DashboardCard.hpp"
#include "ui/presenters/RuleListPresentation.hpp"

class QLineEdit;
class QListWidget;
class QToolButton;

namespace lanternmoss {

class RuleListCard : public DashboardCard {
  Q_OBJECT

 public:
  static constexpr int kListMinimumSide = 280;

  // `searchEdited` gets every edit of the field; `selected` every click on a row.
  RuleListCard(std::function<void(const std::string&)> searchEdited,
               std::function<void(const std::optional<std::string>&)> selected, QWidget* parent = nullptr);

  // Shows the presentation; the field keeps the user's text while it equals `searchText`.
  void show(const RuleListPresentation& presentation, const std::string& searchText,
            const std::optional<std::string>& selectedRuleID);
  const RuleListPresentation& presentation() const { return presentation_; }

  QLineEdit& searchField() const { return *search_; }
  QToolButton& clearButton() const { return *clear_; }
  QListWidget& list() const { return *list_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void select(const std::optional<std::string>& id);
  // The list's current row, where its arrows start, is the selected row while the list has the
  // keyboard and none otherwise: a screen reader takes a current row for the focused object.
  void placeCurrentRow();

  std::function<void(const std::string&)> searchEdited_;
  std::function<void(const std::optional<std::string>&)> selected_;
  RuleListPresentation presentation_;
  QLineEdit* search_ = nullptr;
  QToolButton* clear_ = nullptr;
  QListWidget* list_ = nullptr;
  bool updating_ = false;
};

}  // namespace lanternmoss
