#include "ui/screens/rules/RuleTemplateConfirmationSheet.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/kit/BorderedButton.hpp"
#include "ui/kit/Label.hpp"
#include "ui/kit/SheetFooterBar.hpp"
#include "ui/kit/Typography.hpp"
#include "ui/presenters/RuleCatalogPresentation.hpp"

namespace lanternmoss {

namespace {

QString text(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }

}  // namespace

RuleTemplateConfirmationSheet::RuleTemplateConfirmationSheet(RuleCatalogTemplate catalogTemplate, std::size_t ownRules,
                                                             QWidget* parent)
    : ModalSheet({kWidth, kHeight}, parent) {
  setObjectName("ruleTemplateConfirmation");
  setAccessibleName(text(RuleCatalogPresentation::confirmationTitle));
  auto* title = makeLabel(text(RuleCatalogPresentation::confirmationTitle), Typography::font(TextStyle::headline),
                          NamedColor::primary, this, true);
  title->setObjectName("ruleTemplateConfirmationTitle");
  const std::string said = RuleCatalogPresentation::confirmationMessage(catalogTemplate, ownRules);
  auto* message = makeLabel(text(said), Typography::font(TextStyle::body), NamedColor::secondary, this, true);
  message->setObjectName("ruleTemplateConfirmationMessage");
  setAccessibleDescription(message->text());
  auto* column = new QVBoxLayout;
  column->setSpacing(10);
  column->addWidget(title);
  column->addWidget(message);
  contentLayout()->addLayout(column);
  // An alert: its message fits, so no scroll bar stands beside it.
  scrollArea()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  QHBoxLayout* row = footer()->contentLayout();
  auto* cancel = new BorderedButton(text(RuleCatalogPresentation::cancelTitle), BorderedButton::Look{}, footer());
  cancel->setObjectName("ruleTemplateConfirmationCancel");
  cancel->setAccessibleName(cancel->text());
  BorderedButton::Look destructive;
  destructive.prominent = true;
  destructive.destructive = true;
  auto* replace = new BorderedButton(text(RuleCatalogPresentation::replaceTitle), destructive, footer());
  replace->setObjectName("ruleTemplateConfirmationReplace");
  replace->setAccessibleName(replace->text());
  row->addStretch(1);
  row->addWidget(cancel);
  row->addWidget(replace);
  // Return never replaces: only a click (or Space) on the destructive button does.
  footer()->setCancelButton(cancel);
  cancel_ = cancel;
  replace_ = replace;
  connect(cancel, &QAbstractButton::clicked, this, [this] { Q_EMIT finished(false); });
  connect(replace, &QAbstractButton::clicked, this, [this] { Q_EMIT finished(true); });
}

}  // namespace lanternmoss
