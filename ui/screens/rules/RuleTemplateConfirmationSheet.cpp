#include "ui/screens/rules/RuleTemplateConfirmationSheet.hpp"

#include <QAbstractButton>
#include <QLabel>

#include "ui/kit/DestructiveAlert.hpp"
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
  const DestructiveAlertParts parts =
      layOutDestructiveAlert(*this,
                             {text(RuleCatalogPresentation::confirmationTitle),
                              text(RuleCatalogPresentation::confirmationMessage(catalogTemplate, ownRules)),
                              text(RuleCatalogPresentation::cancelTitle), text(RuleCatalogPresentation::replaceTitle)},
                             {"ruleTemplateConfirmationTitle", "ruleTemplateConfirmationMessage",
                              "ruleTemplateConfirmationCancel", "ruleTemplateConfirmationReplace"});
  setAccessibleDescription(parts.message->text());
  cancel_ = parts.cancel;
  replace_ = parts.confirm;
  connect(cancel_, &QAbstractButton::clicked, this, [this] { Q_EMIT finished(false); });
  connect(replace_, &QAbstractButton::clicked, this, [this] { Q_EMIT finished(true); });
}

}  // namespace lanternmoss
