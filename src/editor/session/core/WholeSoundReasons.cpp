/*
 * Answers with a reason when a sound has to go to the device whole, and with none when single
 * values are enough. wholeSoundReason asks about the algorithm first and compares values only if
 * that gave no reason. Whether a differing value may travel alone is left to a GoesSingly
 * predicate, such as the one transitionGoesSingly builds.
 */
#include "editor/session/core/WholeSoundReasons.h"

#include "editor/catalog/EditorParameterMetadata.h"

#include <fmt/format.h>

#include <vector>

namespace ostrel {

std::optional<std::string> wholeSoundForAlgorithm(const std::optional<PCMEffect>& held, const PCMEffect& target,
                                                  const std::string& location, bool selected, const std::string& sound)
{
    if (!held)
        return "the editor does not know which algorithm " + location + " holds";
    if (held->algorithmID != target.algorithmID)
        return selected ? location + " holds another algorithm than " + sound
                        : "the PCM plays another algorithm than " + sound;
    return std::nullopt;
}

std::optional<std::string> wholeSoundForValues(const PCMEffect& held, const PCMEffect& target, const GoesSingly& goes)
{
    std::vector<std::string> left;
    const auto note = [&](PCMParameterType type, size_t offset) {
        left.push_back(fmt::format("Type {} #{}", rawValue(type), offset));
    };
    // Only offsets present in both lists are compared: with 40 held and 38 wanted, 38 and 39 are
    // not looked at. The tempo link asked about is the target's, since that is the value to be
    // sent.
    for (size_t i = 0; i < held.type1Parameters.size() && i < target.type1Parameters.size(); ++i)
        if (held.type1Parameters[i] != target.type1Parameters[i] &&
            !goes(PCMParameterType::patchable, int(i), target.type1Parameters[i].tempoMode))
            note(PCMParameterType::patchable, i);
    for (size_t i = 0; i < held.type2Parameters.size() && i < target.type2Parameters.size(); ++i)
        if (held.type2Parameters[i] != target.type2Parameters[i] &&
            !goes(PCMParameterType::nonPatchable, int(i), false))
            note(PCMParameterType::nonPatchable, i);
    if (left.empty())
        return std::nullopt;
    if (left.size() == 1)
        return left.front() + " cannot go singly";
    // Three refused values give the first one's name "and 2 other values"; patchable ones are
    // noted first, so they lead the text.
    return fmt::format("{} and {} other values cannot go singly", left.front(), left.size() - 1);
}

std::optional<std::string> wholeSoundReason(const std::optional<PCMEffect>& held, const PCMEffect& target,
                                            const std::string& location, bool selected, const std::string& sound,
                                            const GoesSingly& goes)
{
    if (auto why = wholeSoundForAlgorithm(held, target, location, selected, sound))
        return why;
    // `held` has a value here, because an empty one already gave a reason above.
    return wholeSoundForValues(*held, target, goes);
}

bool singleMessageCarries(const std::optional<ScalarWriteMetadata>& write, bool tempo)
{
    // An active parameter without the flag passes for a plain value and is refused for a
    // tempo-linked one.
    return write && write->active && (!tempo || (write->flags & EditorParameterMetadata::tempoLinkableFlag));
}

GoesSingly transitionGoesSingly(std::function<bool(PCMParameterType type, int offset)> written,
                                bool describesThisAlgorithm, GoesSingly described)
{
    return [written = std::move(written), describesThisAlgorithm,
            described = std::move(described)](PCMParameterType type, int offset, bool tempo) {
        // `described` is not called while the descriptions are another algorithm's; that flag is
        // fixed when the predicate is built.
        return written(type, offset) && (!describesThisAlgorithm || described(type, offset, tempo));
    };
}

std::string wholeSoundNotTaken(const std::string& inEditor, const std::string& why)
{
    return inEditor + ", but the PCM did not take it: " + why +
           ", and its whole sound was not sent. Send to PCM puts the whole sound into the PCM.";
}

} // namespace ostrel
