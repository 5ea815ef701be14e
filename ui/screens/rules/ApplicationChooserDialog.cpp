#include "ui/screens/rules/ApplicationChooserDialog.hpp"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/TextLimits.hpp"
#include "ui/kit/TextField.hpp"

namespace lanternmoss {

ApplicationChooserDialog::ApplicationChooserDialog(std::vector<ChoosableApplication> applications, QWidget* parent)
    : QDialog(parent), applications_(std::move(applications)) {
  setObjectName("appChooser");
  setWindowTitle(kTitle);
  setModal(true);
  resize(420, 480);
  auto* column = new QVBoxLayout(this);
  auto* filter = new TextField(this);
  filter_ = filter;
  filter_->setObjectName("appChooserFilter");
  filter->setHint("Filter");
  filter_->setAccessibleName("Filter Apps");
  filter_->setMaxLength(static_cast<int>(TextLimit::title));
  column->addWidget(filter_);
  list_ = new QListWidget(this);
  list_->setObjectName("appChooserList");
  list_->setAccessibleName("Apps");
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  for (std::size_t i = 0; i < applications_.size(); ++i) {
    auto* item = new QListWidgetItem(QString::fromStdString(applications_[i].name), list_);
    item->setToolTip(QString::fromStdString(applications_[i].identity.bundleID));
    item->setData(Qt::UserRole, static_cast<qulonglong>(i));
  }
  column->addWidget(list_, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("appChooserCancel");
  confirm_ = buttons->addButton(kConfirmTitle, QDialogButtonBox::AcceptRole);
  confirm_->setObjectName("appChooserUse");
  confirm_->setEnabled(false);
  column->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list_, &QListWidget::itemSelectionChanged, this,
          [this] { confirm_->setEnabled(!list_->selectedItems().isEmpty()); });
  connect(list_, &QListWidget::itemActivated, this, [this] { accept(); });
  connect(filter_, &QLineEdit::textChanged, this, &ApplicationChooserDialog::applyFilter);
}

void ApplicationChooserDialog::applyFilter(const QString& text) {
  const QString wanted = text.trimmed();
  QListWidgetItem* first = nullptr;
  for (int i = 0; i < list_->count(); ++i) {
    QListWidgetItem* item = list_->item(i);
    const bool matches = wanted.isEmpty() || item->text().contains(wanted, Qt::CaseInsensitive);
    item->setHidden(!matches);
    if (!matches && item->isSelected()) item->setSelected(false);
    if (matches && !first) first = item;
  }
  // Typing narrows the list to the application meant; its first match is ready to use.
  if (!wanted.isEmpty() && first && list_->selectedItems().isEmpty()) list_->setCurrentItem(first);
}

std::optional<ChoosableApplication> ApplicationChooserDialog::choose() {
  if (exec() != QDialog::Accepted) return std::nullopt;
  const QList<QListWidgetItem*> chosen = list_->selectedItems();
  if (chosen.isEmpty()) return std::nullopt;
  const auto index = static_cast<std::size_t>(chosen.front()->data(Qt::UserRole).toULongLong());
  if (index >= applications_.size()) return std::nullopt;
  return applications_[index];
}

}  // namespace lanternmoss
