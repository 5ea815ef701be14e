#pragma once

// A symbol name written in the interface's code: "pause.fill"_symbol. Spelling every name
// this way lets the symbol test find each one in the sources and prove it resolves.

#include <cstddef>
#include <string>

namespace lanternmoss {

inline std::string operator""_symbol(const char* text, std::size_t length) { return std::string(text, length); }

}  // namespace lanternmoss
