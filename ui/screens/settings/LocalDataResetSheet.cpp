#include "ui/screens/settings/LocalDataResetSheet.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "coordinator/SessionFace.hpp"
#include "ui/kit/BorderedButton.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/SheetFooterBar.hpp"
#include "ui/kit/Typography.hpp"
#include "ui/presenters/SettingsCardTable.hpp"

namespace lanternmoss {

namespace {

QString text(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }

}  // namespace

LocalDataResetSheet::LocalDataResetSheet(SessionFace& coordinator, QWidget* parent)
    : ModalSheet({kWidth, kHeight}, parent), coordinator_(coordinator) {
  setObjectName("localDataResetSheet");
  setAccessibleName(text(SettingsCardTable::confirmationTitle));
  auto* title = makeLabel(text(SettingsCardTable::confirmationTitle), Typography::font(TextStyle::headline),
                          NamedColor::primary, this, true);
  title->setObjectName("localDataResetTitle");
  auto* message = makeLabel(text(SettingsCardTable::confirmationMessage), Typography::font(TextStyle::body),
                            NamedColor::secondary, this, true);
  message->setObjectName("localDataResetMessage");
  auto* column = new QVBoxLayout;
  column->setSpacing(10);
  column->addWidget(title);
  column->addWidget(message);
  contentLayout()->addLayout(column);
  // An alert: its message fits, so no scroll bar stands beside it.
  scrollArea()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  QHBoxLayout* row = footer()->contentLayout();
  auto* cancel = new BorderedButton(text(SettingsCardTable::cancelTitle), BorderedButton::Look{}, footer());
  cancel->setObjectName("localDataResetCancel");
  cancel->setAccessibleName(cancel->text());
  BorderedButton::Look destructive;
  destructive.prominent = true;
  destructive.destructive = true;
  auto* confirm = new BorderedButton(text(SettingsCardTable::deleteTitle), destructive, footer());
  confirm->setObjectName("localDataResetConfirm");
  confirm->setAccessibleName(confirm->text());
  row->addStretch(1);
  row->addWidget(cancel);
  row->addWidget(confirm);
  // Return never deletes: only a click on the destructive button does.
  footer()->setCancelButton(cancel);
  cancel_ = cancel;
  delete_ = confirm;
  connect(cancel, &QAbstractButton::clicked, this, [this] { Q_EMIT finished(); });
  connect(confirm, &QAbstractButton::clicked, this, [this] {
    coordinator_.deleteAllLocalData();
    Q_EMIT finished();
  });
}

}  // namespace lanternmoss
