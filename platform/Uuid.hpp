#pragma once

#include <stdexcept>
#include <string>

namespace lanternmoss {

// Raised when the system's random source cannot supply bytes; an identity made from
// anything weaker could collide with one already stored.
class UuidError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A new random (version 4, RFC 4122 variant) UUID in its 36-character text form:
// upper-case hexadecimal in groups of 8-4-4-4-12 joined by hyphens.
std::string makeUuid();

}  // namespace lanternmoss
