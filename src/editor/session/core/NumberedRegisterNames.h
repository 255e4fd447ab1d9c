#pragma once

#include <string>
#include <vector>

namespace ostrel {

// "Name 1" … "Name n" for a store into several slots: each fits the device's 12 characters, the
// base cut before it is trimmed so that the number always shows ("WARM HALL 22" gives
// "WARM HALL 1" and "WARM HALL 10"). The store sheet previews the names the session writes.
std::vector<std::string> numberedRegisterNames(int first, int last, const std::string& baseName);

} // namespace ostrel
