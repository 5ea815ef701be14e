#include "ui/screens/settings/LocalDataResetSheet.hpp"

#include <QAbstractButton>

#include "coordinator/SessionRequests.hpp"
#include "ui/kit/DestructiveAlert.hpp"
#include "ui/presenters/SettingsCardTable.hpp"

namespace lanternmoss {

namespace {

QString text(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }

}  // namespace

LocalDataResetSheet::LocalDataResetSheet(SessionRequests& requests, QWidget* parent)
    : ModalSheet({kWidth, kHeight}, parent), requests_(requests) {
  setObjectName("localDataResetSheet");
  setAccessibleName(text(SettingsCardTable::confirmationTitle));
  const DestructiveAlertParts parts = layOutDestructiveAlert(
      *this,
      {text(SettingsCardTable::confirmationTitle), text(SettingsCardTable::confirmationMessage),
       text(SettingsCardTable::cancelTitle), text(SettingsCardTable::deleteTitle)},
      {"localDataResetTitle", "localDataResetMessage", "localDataResetCancel", "localDataResetConfirm"});
  cancel_ = parts.cancel;
  delete_ = parts.confirm;
  connect(cancel_, &QAbstractButton::clicked, this, [this] { Q_EMIT finished(); });
  connect(delete_, &QAbstractButton::clicked, this, [this] {
    requests_.deleteAllLocalData();
    Q_EMIT finished();
  });
}

}  // namespace lanternmoss
