#include "tests/support/ScopedEnvironment.hpp"

#include <stdlib.h>

namespace lanternmoss::test {

ScopedEnvironment::ScopedEnvironment(const char* name, const std::optional<std::string>& value) : name_(name) {
  if (const char* old = ::getenv(name)) old_ = old;
  apply(value);
}

ScopedEnvironment::~ScopedEnvironment() { apply(old_); }

void ScopedEnvironment::apply(const std::optional<std::string>& value) const {
  if (value)
    ::setenv(name_.c_str(), value->c_str(), 1);
  else
    ::unsetenv(name_.c_str());
}

}  // namespace lanternmoss::test
