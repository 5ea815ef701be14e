#include "app/QtFileDialogs.hpp"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

namespace lanternmoss {

namespace {

std::optional<std::filesystem::path> chosen(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return std::filesystem::path(dialog.selectedFiles().constFirst().toStdString());
}

}  // namespace

std::optional<std::filesystem::path> QtFileDialogs::chooseFileToOpen(const std::string& title) {
  QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(title), QDir::homePath());
  dialog.setObjectName("openPanel");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  // Rule sets are JSON files; every file stays one click away.
  dialog.setNameFilters({"Rule sets (*.json)", "All files (*)"});
  return chosen(dialog);
}

std::optional<std::filesystem::path> QtFileDialogs::chooseFileToSave(const std::string& title,
                                                                     const std::string& suggestedName) {
  QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(title), QDir::homePath());
  dialog.setObjectName("savePanel");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.selectFile(QString::fromStdString(suggestedName));
  return chosen(dialog);
}

}  // namespace lanternmoss
