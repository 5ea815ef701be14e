#pragma once

// The "Delete Local Data?" confirmation: its message, "Cancel" (also Escape) and the
// destructive "Delete Local Data", which alone asks the coordinator to wipe the local data.
// Either button reports that the sheet is done; whoever raised it closes it.

#include "ui/kit/ModalSheet.hpp"

class QAbstractButton;

namespace lanternmoss {

class SessionRequests;

class LocalDataResetSheet : public ModalSheet {
  Q_OBJECT

 public:
  static constexpr int kWidth = 460;
  static constexpr int kHeight = 236;

  explicit LocalDataResetSheet(SessionRequests& requests, QWidget* parent = nullptr);

  QAbstractButton* deleteButton() const { return delete_; }
  QAbstractButton* cancelButton() const { return cancel_; }

 Q_SIGNALS:
  void finished();

 private:
  SessionRequests& requests_;
  QAbstractButton* delete_ = nullptr;
  QAbstractButton* cancel_ = nullptr;
};

}  // namespace lanternmoss
