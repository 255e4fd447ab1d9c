#include "editor/catalog/ParameterLastVerifiedDisplayMemory.h"

#include "platform/UnicodeText.h"

namespace ostrel {

void ParameterLastVerifiedDisplayMemory::remember(const ParameterDisplayObservation& observation)
{
    // The em dash is what a card shows while it has no label: never a confirmed text.
    if (!observation.isVerified || observation.text == "\u2014")
        return;
    if (trimmingWhitespaceAndNewlines(observation.text).empty())
        return;
    texts.insert_or_assign(observation.identity, observation.text);
}

} // namespace ostrel
