/*
 * Builds the blank effect and converts effects to and from JSON. Both readers, one for a parsed
 * nlohmann tree and one for a QuickValue, run the same readEffect template, so they look up the
 * same keys. The writer spells those keys a second time, so a renamed or added field has to change
 * in both places.
 */
#include "protocol/PCMEffect.h"

#include "protocol/JSONFields.h"
#include "protocol/QuickJSON.h"

#include <nlohmann/json.hpp>

namespace ostrel {

// Fills every array to the length PCMEffectCodec::encode demands; a default-constructed PCMEffect
// has empty vectors and would be refused there. The flags stay 0, so isValid() is false for the
// result.
PCMEffect PCMEffect::emptyRegister()
{
    PCMEffect effect;
    effect.keywordIndices.assign(keywordCount, 0);
    effect.softRowAssignments.assign(softRowSlotCount, 0);
    effect.type2Parameters.assign(type2ParameterCount, 0);
    effect.type1Parameters.assign(type1ParameterCount, PCMParameterValue{});
    effect.patches.reserve(patchCount);
    for (int slot = 0; slot < patchCount; ++slot) {
        PCMPatch patch;
        patch.id = slot;
        // All eight points are stored although pointCount stays 0, because encode checks the size
        // of points even for an unconnected patch.
        patch.points.assign(PCMPatch::storedPointCount, PCMStoredPatchPoint{});
        effect.patches.push_back(std::move(patch));
    }
    effect.customControls.reserve(customControlCount);
    for (int control = 0; control < customControlCount; ++control) {
        PCMCustomControl custom;
        custom.id = control;
        effect.customControls.push_back(std::move(custom));
    }
    // ADJUST lives outside customControls, so it takes its own id beyond the 0-3 given in the
    // loop.
    effect.adjust.id = PCMCustomControl::adjustID;
    return effect;
}

void to_json(nlohmann::json& j, const PCMEffect& effect)
{
    j = nlohmann::json{{"algorithmID", effect.algorithmID},
                       {"editMatrixPosition", effect.editMatrixPosition},
                       {"flags", effect.flags},
                       {"name", effect.name},
                       {"keywordIndices", effect.keywordIndices},
                       {"softRowAssignments", effect.softRowAssignments},
                       {"type2Parameters", effect.type2Parameters},
                       {"type1Parameters", effect.type1Parameters},
                       {"patches", effect.patches},
                       {"customControls", effect.customControls},
                       {"adjust", effect.adjust}};
}

namespace {

// Fills a local and returns it, so the callers assign to their target only once every field has
// been read. A throw part-way leaves the target as it was.
template <class Json> PCMEffect readEffect(const Json& j)
{
    using namespace jsonfields;
    PCMEffect result;
    result.algorithmID = byte(member(j, "algorithmID"));
    result.editMatrixPosition = byte(member(j, "editMatrixPosition"));
    result.flags = byte(member(j, "flags"));
    result.name = text(member(j, "name"));
    result.keywordIndices = byteArray(member(j, "keywordIndices"));
    result.softRowAssignments = byteArray(member(j, "softRowAssignments"));
    result.type2Parameters = wordArray(member(j, "type2Parameters"));
    result.type1Parameters = recordArray<PCMParameterValue>(member(j, "type1Parameters"));
    result.patches = recordArray<PCMPatch>(member(j, "patches"));
    result.customControls = recordArray<PCMCustomControl>(member(j, "customControls"));
    result.adjust = record<PCMCustomControl>(member(j, "adjust"));
    return result;
}

} // namespace

void from_json(const nlohmann::json& j, PCMEffect& effect)
{
    effect = readEffect(j);
}

void readQuickly(const jsonfields::QuickValue& j, PCMEffect& effect)
{
    effect = readEffect(j);
}

} // namespace ostrel
