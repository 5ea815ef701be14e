#pragma once

// The presenters' texts are UTF-8 std::strings; the widgets take QString. One shared spelling,
// so the screens' sources can be compiled together in one unity batch.

#include <QString>
#include <string>
#include <string_view>

namespace lanternmoss {

inline QString qt(const std::string& text) { return QString::fromStdString(text); }
inline QString qt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
inline QString qt(const char* text) { return QString::fromUtf8(text); }

}  // namespace lanternmoss
