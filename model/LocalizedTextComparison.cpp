#include "model/LocalizedTextComparison.hpp"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stsearch.h>
#include <unicode/tblcoll.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstring>
#include <memory>

namespace lanternmoss {

namespace {

// Full case folding first, so a letter whose capital is two letters (ß, SS) still matches;
// Turkish and Azerbaijani fold their dotted and dotless i apart.
std::uint32_t foldingFor(const icu::Locale& readerLocale) {
  const char* language = readerLocale.getLanguage();
  const bool turkic = std::strcmp(language, "tr") == 0 || std::strcmp(language, "az") == 0;
  return turkic ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT;
}

icu::UnicodeString folded(std::string_view text, std::uint32_t folding) {
  icu::UnicodeString result = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), text.size()));
  result.foldCase(folding);
  return result;
}

// Secondary strength: base letters and accents count, case does not; canonically equivalent
// spellings are one. None when the locale's and the root collation both fail.
std::unique_ptr<icu::Collator> secondaryCollator(const icu::Locale& readerLocale) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(readerLocale, status));
  if (U_FAILURE(status) || !collator) {
    status = U_ZERO_ERROR;
    collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
  }
  if (U_FAILURE(status) || !collator) return nullptr;
  collator->setStrength(icu::Collator::SECONDARY);
  collator->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
  if (U_FAILURE(status)) return nullptr;
  return collator;
}

}  // namespace

bool localizedCaseInsensitiveEquals(std::string_view lhs, std::string_view rhs, const LocaleContext& locale) {
  const icu::Locale readerLocale = icu::Locale::createCanonical(locale.localeID.c_str());
  const std::uint32_t folding = foldingFor(readerLocale);
  const icu::UnicodeString left = folded(lhs, folding);
  const icu::UnicodeString right = folded(rhs, folding);
  const std::unique_ptr<icu::Collator> collator = secondaryCollator(readerLocale);
  if (!collator) return left == right;
  UErrorCode status = U_ZERO_ERROR;
  return collator->compare(left, right, status) == UCOL_EQUAL && U_SUCCESS(status);
}

struct LocalizedCaseInsensitiveSearch::State {
  std::uint32_t folding = U_FOLD_CASE_DEFAULT;
  icu::UnicodeString query;
  std::unique_ptr<icu::Collator> collator;
  // Null when the query is empty or no collation search could be made: then the folded
  // texts are compared code unit by code unit.
  std::unique_ptr<icu::StringSearch> search;
};

LocalizedCaseInsensitiveSearch::LocalizedCaseInsensitiveSearch(std::string_view query, const LocaleContext& locale)
    : state_(std::make_unique<State>()) {
  const icu::Locale readerLocale = icu::Locale::createCanonical(locale.localeID.c_str());
  state_->folding = foldingFor(readerLocale);
  state_->query = folded(query, state_->folding);
  if (state_->query.isEmpty()) return;
  state_->collator = secondaryCollator(readerLocale);
  auto* ruleBased = dynamic_cast<icu::RuleBasedCollator*>(state_->collator.get());
  if (!ruleBased) return;
  UErrorCode status = U_ZERO_ERROR;
  // The text is replaced for every search; a placeholder of one character starts it.
  auto search =
      std::make_unique<icu::StringSearch>(state_->query, icu::UnicodeString(u" "), ruleBased, nullptr, status);
  if (U_SUCCESS(status)) state_->search = std::move(search);
}

LocalizedCaseInsensitiveSearch::~LocalizedCaseInsensitiveSearch() = default;

bool LocalizedCaseInsensitiveSearch::isFoundIn(std::string_view text) const {
  if (state_->query.isEmpty()) return true;
  const icu::UnicodeString haystack = folded(text, state_->folding);
  if (haystack.isEmpty()) return false;
  if (!state_->search) return haystack.indexOf(state_->query) >= 0;
  UErrorCode status = U_ZERO_ERROR;
  state_->search->setText(haystack, status);
  if (U_FAILURE(status)) return haystack.indexOf(state_->query) >= 0;
  const int32_t found = state_->search->first(status);
  return U_SUCCESS(status) && found != USEARCH_DONE;
}

}  // namespace lanternmoss
