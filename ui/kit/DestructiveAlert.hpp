#pragma once

// The one layout of the alerts that ask before something is lost for good: a headline and its
// message above a footer with the cancel button and the destructive one. Escape reaches the cancel
// button and Return neither: only a click (or Space) on the destructive button goes ahead.

#include <QString>

class QAbstractButton;
class QLabel;

namespace lanternmoss {

class ModalSheet;

struct DestructiveAlertTexts {
  QString title;
  QString message;
  QString cancel;
  QString confirm;
};

// The object names of the alert's parts, for the tests and the pictures that find them.
struct DestructiveAlertNames {
  QString title;
  QString message;
  QString cancel;
  QString confirm;
};

struct DestructiveAlertParts {
  QLabel* message = nullptr;
  QAbstractButton* cancel = nullptr;
  QAbstractButton* confirm = nullptr;
};

DestructiveAlertParts layOutDestructiveAlert(ModalSheet& sheet, const DestructiveAlertTexts& texts,
                                             const DestructiveAlertNames& names);

}  // namespace lanternmoss
