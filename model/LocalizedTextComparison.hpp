#pragma once

#include <memory>
#include <string_view>

#include "model/LocaleContext.hpp"

namespace lanternmoss {

// Whether two texts are the same for a reader of the locale when letter case is ignored:
// collation equality that tells accents apart but not case, and treats canonically
// equivalent spellings as one ("e" with a combining acute equals "é"). "Straße" equals
// "STRASSE"; in Turkish "I" is the capital of dotless "ı", not of "i".
bool localizedCaseInsensitiveEquals(std::string_view lhs, std::string_view rhs, const LocaleContext& locale);

// Whether texts contain one query for a reader of the locale, by the same rule as
// localizedCaseInsensitiveEquals: case is ignored, accents are not. The collator is made
// once, so one search serves a whole list.
class LocalizedCaseInsensitiveSearch {
 public:
  LocalizedCaseInsensitiveSearch(std::string_view query, const LocaleContext& locale);
  ~LocalizedCaseInsensitiveSearch();
  LocalizedCaseInsensitiveSearch(const LocalizedCaseInsensitiveSearch&) = delete;
  LocalizedCaseInsensitiveSearch& operator=(const LocalizedCaseInsensitiveSearch&) = delete;

  // An empty query is in every text.
  bool isFoundIn(std::string_view text) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace lanternmoss
