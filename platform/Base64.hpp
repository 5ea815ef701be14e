#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lanternmoss {

// Standard base64 (RFC 4648 alphabet), padded, no line breaks.
std::string base64Encode(std::string_view bytes);

// Decodes standard base64 strictly: the RFC 4648 alphabet only, padded to a multiple of
// four characters, "=" only as the final padding, unused bits of the last group zero, and
// nothing else (no white space, no line breaks, no URL-safe letters). None otherwise.
std::optional<std::string> base64Decode(std::string_view text);

// Decodes base64url (RFC 4648, "-" and "_" in place of "+" and "/", padding optional)
// by mapping it to standard base64, padding it to a multiple of four and decoding that
// strictly. Standard base64 text, padded or not, therefore decodes too; "+" stays "+".
std::optional<std::string> base64UrlDecode(std::string_view text);

}  // namespace lanternmoss
