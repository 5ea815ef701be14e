#pragma once

// The question asked before a catalog template replaces rules of the user's own: how many are
// lost, "Cancel" (also Escape) and the destructive "Replace Rules". Either button reports that
// the sheet is done; whoever raised it closes it and, on "Replace Rules", applies the template.

#include <cstddef>

#include "model/catalog/RuleCatalogLibrary.hpp"
#include "ui/kit/ModalSheet.hpp"

class QAbstractButton;

namespace lanternmoss {

class RuleTemplateConfirmationSheet : public ModalSheet {
  Q_OBJECT

 public:
  static constexpr int kWidth = 460;
  static constexpr int kHeight = 236;

  RuleTemplateConfirmationSheet(RuleCatalogTemplate catalogTemplate, std::size_t ownRules, QWidget* parent = nullptr);

  QAbstractButton* replaceButton() const { return replace_; }
  QAbstractButton* cancelButton() const { return cancel_; }

 Q_SIGNALS:
  // `replace`: the user chose "Replace Rules".
  void finished(bool replace);

 private:
  QAbstractButton* replace_ = nullptr;
  QAbstractButton* cancel_ = nullptr;
};

}  // namespace lanternmoss
