/*
 * Turns parameter values and Soft Rows into what the editor shows, taking offline texts first and
 * then labels kept in the display memory. parameterDisplayText may also ask the device for a
 * missing label, while deviceDisplayText only looks one up. Both build the same lookup key from
 * the current effect, so a label found by one is found by the other. Soft Row metadata is worked
 * out once and then served from softRowCache_ until that cache is cleared.
 */
#include "editor/session/EditorSession.h"

#include <fmt/format.h>

namespace ostrel {

using ParameterDisplayKey = ParameterDisplayMemory::DisplayKey;

std::string EditorSession::parameterDisplayText(const PCMParameterKey& key, const PCMParameterValue& value)
{
    const auto& current = effect();
    if (!current)
        return "—";
    if (auto offline = valueTexts_.displayText(key.type, key.offset, value))
        return *offline;
    // Tempo mode and both bytes are part of the key, so a label is reused only for the exact value
    // it was stored for, under the same algorithm.
    const ParameterDisplayKey displayKey{current->algorithmID, key, value.tempoMode, value.lowByte, value.highByte};
    const auto& labels = displayTexts_.memory().labels();
    if (const auto label = labels.find(displayKey); label != labels.end())
        return label->second;
    if (!isLiveEditingEnabled())
        return "—";
    // While dependent displays settle, only the parameters that moved ask for their text.
    if (live_.displayWaitsForSettle(key))
        return "—";
    // Whatever the outcome of the request, this call still returns the dash; the text appears once
    // a later call finds its label in the memory.
    if (refreshParameterDisplay(key.type, key.offset, value) == true)
        live_.retryBlockedDisplay();
    else
        live_.displayRequestWentOut();
    return "—";
}

std::optional<std::string> EditorSession::deviceDisplayText(PCMParameterType type, int offset,
                                                            const PCMParameterValue& value) const
{
    const auto& current = effect();
    if (!current)
        return std::nullopt;
    const PCMParameterKey key{rawValue(type), offset};
    if (auto offline = valueTexts_.displayText(key.type, key.offset, value))
        return offline;
    const auto& labels = displayTexts_.memory().labels();
    const auto label =
        labels.find(ParameterDisplayKey{current->algorithmID, key, value.tempoMode, value.lowByte, value.highByte});
    if (label == labels.end())
        return std::nullopt;
    return label->second;
}

std::optional<EditorParameterMetadata> EditorSession::mappedSoftRowMetadata(const std::string& name)
{
    if (const auto* known = softRowCache_.forName(name))
        return *known;
    return softRowCache_.rememberForName(name, EditorParameterMetadata::mappedSoftRowEntry(name, editorMetadata()));
}

std::optional<EditorParameterMetadata> EditorSession::softRowMetadata(uint8_t number,
                                                                      const std::optional<std::string>& name)
{
    // A hit answers before the effect and the name are looked at, so a different name changes
    // nothing until the cache is cleared.
    if (const auto* known = softRowCache_.atPosition(number))
        return *known;
    const auto& current = effect();
    if (!current)
        return std::nullopt;
    const auto label = name ? name : deviceMapSoftRowName(number);
    return softRowCache_.rememberAtPosition(
        number, EditorParameterMetadata::softRowEntry(number, current->algorithmID, label, editorMetadata()));
}

const std::vector<PCMSoftRowDescriptor>& EditorSession::softRowCatalog() const
{
    return softRowPresentation_.catalog.get();
}

std::vector<std::string>
EditorSession::softRowAssignmentChangeTexts(const std::vector<uint8_t>& stored,
                                            const std::vector<std::optional<uint8_t>>& reported)
{
    std::vector<std::string> texts;
    // The shorter list sets the end and unreported slots are skipped: stored {0x10, 0x20} against
    // reported {none, 0x21, 0x05} gives the single text "Soft 2 20→21".
    for (size_t i = 0; i < stored.size() && i < reported.size(); ++i)
        if (reported[i] && *reported[i] != stored[i])
            texts.push_back(fmt::format("Soft {} {:02X}→{:02X}", i + 1, stored[i], *reported[i]));
    return texts;
}

} // namespace ostrel
