/*
 * Looks for a card's text in the device map, then among the labels the device gave earlier, and
 * only then has the device asked. A request's answer is not waited for: the call returns "—", and
 * a later call finds the label once the text memory holds it. knownText() uses the first two
 * sources alone, so it can be called without putting anything on the wire.
 */
#include "editor/session/metadata/ParameterCardTexts.h"

#include "editor/session/metadata/DisplayRefresh.h"
#include "editor/session/metadata/MetadataHost.h"
#include "editor/session/metadata/OfflineValueTexts.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"

namespace ostrel {

namespace {

constexpr const char* unknownText = "—";

} // namespace

ParameterCardTexts::ParameterCardTexts(SessionContext& context, DeviceLink& link, MetadataHost& host,
                                       const OfflineValueTexts& offline, const ParameterDisplayTexts& texts,
                                       DisplayRefresh& refresh)
    : context_(context), link_(link), host_(host), offline_(offline), texts_(texts), refresh_(refresh)
{
}

// The key holds the algorithm, the mode and both bytes, so a label for low byte 5 is not found for
// 6. An effect must be loaded: it is used without a test, and both callers check first.
std::optional<std::string> ParameterCardTexts::remembered(const PCMParameterKey& key,
                                                          const PCMParameterValue& value) const
{
    const ParameterDisplayMemory::DisplayKey displayKey{context_.effect()->algorithmID, key, value.tempoMode,
                                                        value.lowByte, value.highByte};
    const auto& labels = texts_.memory().labels();
    if (const auto label = labels.find(displayKey); label != labels.end())
        return label->second;
    return std::nullopt;
}

std::string ParameterCardTexts::text(const PCMParameterKey& key, const PCMParameterValue& value)
{
    if (!context_.effect())
        return unknownText;
    if (auto offline = offline_.displayText(key.type, key.offset, value))
        return *offline;
    if (auto label = remembered(key, value))
        return *label;
    if (!link_.liveEditingEnabled())
        return unknownText;
    // While dependent displays settle, only the parameters that moved ask for their text.
    if (host_.displayWaitsForSettle(key))
        return unknownText;
    // Only a result equal to true has the request tried again later; anything else counts as a
    // request that went out.
    if (refresh_.refresh(key.type, key.offset, value) == true)
        host_.retryBlockedDisplay();
    else
        host_.displayRequestWentOut();
    return unknownText;
}

// Gives none where text() gives "—", so a caller can tell a missing text from a real one.
std::optional<std::string> ParameterCardTexts::knownText(PCMParameterType type, int offset,
                                                         const PCMParameterValue& value) const
{
    if (!context_.effect())
        return std::nullopt;
    const PCMParameterKey key{rawValue(type), offset};
    if (auto offline = offline_.displayText(key.type, key.offset, value))
        return offline;
    return remembered(key, value);
}

} // namespace ostrel
