#pragma once

#include <string>

namespace lanternmoss {

// The login name of the account the process runs as (from the password database, else
// $LOGNAME or $USER); empty when none can be found.
std::string currentLoginName();

}  // namespace lanternmoss
