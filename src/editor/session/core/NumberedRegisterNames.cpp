/*
 * Builds one numbered name for each number from first to last, and an empty list when last is
 * below first.
 */
#include "editor/session/core/NumberedRegisterNames.h"

#include "platform/UnicodeText.h"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {

std::vector<std::string> numberedRegisterNames(int first, int last, const std::string& baseName)
{
    std::vector<std::string> names;
    for (int n = first; n <= last; ++n) {
        const std::string suffix = fmt::format(" {}", n);
        // For 10 the suffix takes three characters, its space included, which leaves nine for the
        // base.
        const size_t room = suffix.size() >= 12 ? 0 : 12 - suffix.size();
        names.push_back(trimmingSpaces(baseName.substr(0, std::min(room, baseName.size()))) + suffix);
    }
    return names;
}

} // namespace ostrel
