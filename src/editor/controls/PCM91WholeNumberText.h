#pragma once

#include <string>

namespace ostrel {

// The value rounded half away from zero to a whole number, in decimal digits, as the controls
// speak it to assistive technology ("100" for 99.5, "-1" for −0.5, "0" for −0.4).
std::string pcm91WholeNumberText(double value);

} // namespace ostrel
