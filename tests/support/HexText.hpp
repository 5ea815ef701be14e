#pragma once

#include <string>
#include <string_view>

namespace lanternmoss::test {

// Bytes as lowercase hex, the form digests are printed in.
inline std::string hexText(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    out += digits[static_cast<unsigned char>(c) >> 4];
    out += digits[static_cast<unsigned char>(c) & 15];
  }
  return out;
}

}  // namespace lanternmoss::test
