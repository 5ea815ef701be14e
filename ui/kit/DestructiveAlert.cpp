#include "ui/kit/DestructiveAlert.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/kit/BorderedButton.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/ModalSheet.hpp"
#include "ui/kit/SheetFooterBar.hpp"
#include "ui/kit/Typography.hpp"

namespace lanternmoss {

DestructiveAlertParts layOutDestructiveAlert(ModalSheet& sheet, const DestructiveAlertTexts& texts,
                                             const DestructiveAlertNames& names) {
  auto* title = makeLabel(texts.title, Typography::font(TextStyle::headline), NamedColor::primary, &sheet, true);
  title->setObjectName(names.title);
  auto* message = makeLabel(texts.message, Typography::font(TextStyle::body), NamedColor::secondary, &sheet, true);
  message->setObjectName(names.message);
  auto* column = new QVBoxLayout;
  column->setSpacing(10);
  column->addWidget(title);
  column->addWidget(message);
  sheet.contentLayout()->addLayout(column);
  // An alert: its message fits, so no scroll bar stands beside it.
  sheet.scrollArea()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  SheetFooterBar* footer = sheet.footer();
  auto* cancel = new BorderedButton(texts.cancel, BorderedButton::Look{}, footer);
  cancel->setObjectName(names.cancel);
  cancel->setAccessibleName(cancel->text());
  BorderedButton::Look destructive;
  destructive.prominent = true;
  destructive.destructive = true;
  auto* confirm = new BorderedButton(texts.confirm, destructive, footer);
  confirm->setObjectName(names.confirm);
  confirm->setAccessibleName(confirm->text());
  QHBoxLayout* row = footer->contentLayout();
  row->addStretch(1);
  row->addWidget(cancel);
  row->addWidget(confirm);
  footer->setCancelButton(cancel);
  return {message, cancel, confirm};
}

}  // namespace lanternmoss
