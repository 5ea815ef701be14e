#pragma once

// "Choose an App": the desktop's installed applications (their menu entries) in a list that a
// filter field narrows, confirmed with "Use App". Modal over the window in front.

#include <QDialog>
#include <optional>
#include <vector>

#include "platform/AppIdentity.hpp"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace lanternmoss {

class ApplicationChooserDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* kTitle = "Choose an App";
  static constexpr const char* kConfirmTitle = "Use App";

  ApplicationChooserDialog(std::vector<ChoosableApplication> applications, QWidget* parent = nullptr);

  // Runs the dialog; the chosen application, none when cancelled.
  std::optional<ChoosableApplication> choose();

  QListWidget& list() const { return *list_; }
  QLineEdit& filter() const { return *filter_; }

 private:
  void applyFilter(const QString& text);

  std::vector<ChoosableApplication> applications_;
  QLineEdit* filter_ = nullptr;
  QListWidget* list_ = nullptr;
  QPushButton* confirm_ = nullptr;
};

}  // namespace lanternmoss
