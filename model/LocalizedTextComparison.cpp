#include "model/LocalizedTextComparison.hpp"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstring>
#include <memory>

namespace lanternmoss {

bool localizedCaseInsensitiveEquals(std::string_view lhs, std::string_view rhs, const LocaleContext& locale) {
  const icu::Locale readerLocale = icu::Locale::createCanonical(locale.localeID.c_str());
  // Full case folding first, so a letter whose capital is two letters (ß, SS) still matches;
  // Turkish and Azerbaijani fold their dotted and dotless i apart.
  const char* language = readerLocale.getLanguage();
  const bool turkic = std::strcmp(language, "tr") == 0 || std::strcmp(language, "az") == 0;
  const std::uint32_t folding = turkic ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT;
  icu::UnicodeString left = icu::UnicodeString::fromUTF8(icu::StringPiece(lhs.data(), lhs.size()));
  icu::UnicodeString right = icu::UnicodeString::fromUTF8(icu::StringPiece(rhs.data(), rhs.size()));
  left.foldCase(folding);
  right.foldCase(folding);

  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(readerLocale, status));
  if (U_FAILURE(status) || !collator) {
    status = U_ZERO_ERROR;
    collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
  }
  if (U_FAILURE(status) || !collator) return left == right;
  // Secondary strength: base letters and accents count, case does not; canonically equivalent
  // spellings are one.
  collator->setStrength(icu::Collator::SECONDARY);
  collator->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
  if (U_FAILURE(status)) return left == right;
  return collator->compare(left, right, status) == UCOL_EQUAL && U_SUCCESS(status);
}

}  // namespace lanternmoss
