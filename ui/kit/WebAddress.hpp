#pragma once

#include <QString>

namespace lanternmoss {

// Opens a web address in the default browser: http or https only, since an address that came
// from elsewhere (the challenge service's room and proof links) could name a local file or
// another program. False, and nothing opened, for anything else.
bool openWebAddress(const QString& address);

}  // namespace lanternmoss
