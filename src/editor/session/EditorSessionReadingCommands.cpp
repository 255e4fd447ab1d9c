/*
 * Compares the identity of two sounds and formats parameter addresses for messages.
 */
#include "editor/session/EditorSession.h"

#include <fmt/format.h>

namespace ostrel {

std::optional<bool> EditorSession::effectIdentityMatchesIfPresent(const std::optional<PCMEffect>& a, const PCMEffect& b)
{
    // No sound gives no answer, which differs from false; parameter values are not compared.
    if (!a)
        return std::nullopt;
    return a->algorithmID == b.algorithmID && a->name == b.name && a->keywordIndices == b.keywordIndices;
}

std::string EditorSession::parameterAddressText(uint8_t type, int offset)
{
    return fmt::format("Type {}, offset {}", type, offset);
}

} // namespace ostrel
