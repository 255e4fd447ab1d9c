/*
 * Stores register banks as JSON without limiting their length, and separately narrows a list of
 * effects to those that fit the bank's slots.
 */
#include "editor/documents/PCM91SnapshotBank.h"

#include "protocol/JSONFields.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace ostrel {

std::span<const PCMEffect> registerSlotEffects(std::span<const PCMEffect> effects)
{
    // first() requires a count no larger than the span, hence the minimum: 60 effects give 50, 12
    // give 12. The result is a view, so the caller's storage must outlive it.
    return effects.first(std::min(effects.size(), PCM91SnapshotBank::programCount));
}

void to_json(nlohmann::json& j, const PCM91SnapshotBank& bank)
{
    j = nlohmann::json{{"logicalBank", bank.logicalBank},
                       {"bankLabel", bank.bankLabel},
                       {"rowLabels", bank.rowLabels},
                       {"effects", bank.effects}};
}

void from_json(const nlohmann::json& j, PCM91SnapshotBank& bank)
{
    using namespace jsonfields;
    PCM91SnapshotBank result;
    result.logicalBank = byte(member(j, "logicalBank"));
    result.bankLabel = text(member(j, "bankLabel"));
    for (const auto& label : array(member(j, "rowLabels")))
        result.rowLabels.push_back(text(label));
    result.effects = recordArray<PCMEffect>(member(j, "effects"));
    bank = std::move(result);
}

} // namespace ostrel
