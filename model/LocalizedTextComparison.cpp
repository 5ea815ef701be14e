#include "model/LocalizedTextComparison.hpp"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace lanternmoss {

bool localizedCaseInsensitiveEquals(std::string_view lhs, std::string_view rhs, const LocaleContext& locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(
      icu::Collator::createInstance(icu::Locale::createCanonical(locale.localeID.c_str()), status));
  if (U_FAILURE(status) || !collator) {
    status = U_ZERO_ERROR;
    collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
  }
  const icu::UnicodeString left = icu::UnicodeString::fromUTF8(icu::StringPiece(lhs.data(), lhs.size()));
  const icu::UnicodeString right = icu::UnicodeString::fromUTF8(icu::StringPiece(rhs.data(), rhs.size()));
  if (U_FAILURE(status) || !collator) return left.caseCompare(right, U_FOLD_CASE_DEFAULT) == 0;
  // Secondary strength: base letters and accents count, case does not.
  collator->setStrength(icu::Collator::SECONDARY);
  collator->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
  status = U_ZERO_ERROR;
  return collator->compare(left, right, status) == UCOL_EQUAL && U_SUCCESS(status);
}

}  // namespace lanternmoss
