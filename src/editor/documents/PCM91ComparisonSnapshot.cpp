/*
 * Converts comparison snapshots to and from JSON and judges whether the base they name can exist.
 * Reading checks the form of each member but does not call hasValidBase(), so a snapshot can be
 * read and still have a base that recall refuses.
 */
#include "editor/documents/PCM91ComparisonSnapshot.h"

#include "editor/documents/DocumentFields.h"
#include "protocol/JSONFields.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace ostrel {

void to_json(nlohmann::json& j, const PCM91ComparisonSnapshotBaseKind& kind)
{
    j = kind == PCM91ComparisonSnapshotBaseKind::factory ? "factory" : "register";
}

void from_json(const nlohmann::json& j, PCM91ComparisonSnapshotBaseKind& kind)
{
    const std::string raw = jsonfields::text(j);
    if (raw == "factory")
        kind = PCM91ComparisonSnapshotBaseKind::factory;
    else if (raw == "register")
        kind = PCM91ComparisonSnapshotBaseKind::register_;
    else
        throw nlohmann::json::other_error::create(501, fmt::format("unknown snapshot base kind \"{}\"", raw), &j);
}

bool PCM91ComparisonSnapshot::hasValidBase() const
{
    // The fields are unsigned, so only upper bounds need a check; program 49 is the last one
    // accepted.
    if (baseFactoryProgram > 49)
        return false;
    // Without a recorded kind, either range will do: bank 9 passes here, yet fails when the kind
    // is factory, and bank 8 fails when it is register.
    if (!baseKind)
        return baseFactoryBank <= 10;
    if (*baseKind == PCM91ComparisonSnapshotBaseKind::factory)
        return baseFactoryBank <= 8;
    return baseFactoryBank == 9 || baseFactoryBank == 10;
}

void to_json(nlohmann::json& j, const PCM91ComparisonSnapshot& snapshot)
{
    j = nlohmann::json{{"id", snapshot.id},
                       {"createdAt", formatISO8601(snapshot.createdAt)},
                       {"modifiedAt", formatISO8601(snapshot.modifiedAt)},
                       {"slot", snapshot.slot},
                       {"name", snapshot.name},
                       {"baseFactoryBank", snapshot.baseFactoryBank},
                       {"baseFactoryProgram", snapshot.baseFactoryProgram},
                       {"baseFactoryName", snapshot.baseFactoryName},
                       {"sourceProduct", snapshot.sourceProduct},
                       {"effect", snapshot.effect}};
    // The member is left out, not written as null, when no kind was recorded, so reading it back
    // gives an absent kind again.
    if (snapshot.baseKind)
        j["baseKind"] = *snapshot.baseKind;
}

void from_json(const nlohmann::json& j, PCM91ComparisonSnapshot& snapshot)
{
    using namespace jsonfields;
    using namespace documentfields;
    // Members are read into a local and moved out at the end, so a missing or malformed one that
    // throws leaves the caller's snapshot as it was.
    PCM91ComparisonSnapshot result;
    result.id = member(j, "id").get<UUID>();
    result.createdAt = timestamp(member(j, "createdAt"));
    result.modifiedAt = timestamp(member(j, "modifiedAt"));
    result.slot = int64(member(j, "slot"));
    result.name = text(member(j, "name"));
    result.baseFactoryBank = byte(member(j, "baseFactoryBank"));
    result.baseFactoryProgram = byte(member(j, "baseFactoryProgram"));
    result.baseFactoryName = text(member(j, "baseFactoryName"));
    if (const auto* kind = optionalMember(j, "baseKind"))
        result.baseKind = kind->get<PCM91ComparisonSnapshotBaseKind>();
    result.sourceProduct = member(j, "sourceProduct").get<PCMProductID>();
    result.effect = member(j, "effect").get<PCMEffect>();
    snapshot = std::move(result);
}

} // namespace ostrel
