#pragma once

#include <string_view>

#include "model/LocaleContext.hpp"

namespace lanternmoss {

// Whether two texts are the same for a reader of the locale when letter case is ignored:
// collation equality that tells accents apart but not case, and treats canonically
// equivalent spellings as one ("e" with a combining acute equals "é"). "Straße" equals
// "STRASSE"; in Turkish "I" is the capital of dotless "ı", not of "i".
bool localizedCaseInsensitiveEquals(std::string_view lhs, std::string_view rhs, const LocaleContext& locale);

}  // namespace lanternmoss
