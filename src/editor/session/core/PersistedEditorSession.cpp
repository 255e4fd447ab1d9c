/*
 * Turns the editing session into JSON bytes and back. encoded and decode are the way in; through
 * the JSON library they reach the to_json and from_json pairs, which in turn call those of the
 * nested presets, effects and snapshots. The member names and the two kind words are the file
 * format, so both halves of a pair must change together. Required members go through member,
 * optional ones through the two helpers below.
 */
#include "editor/session/core/PersistedEditorSession.h"

#include "editor/documents/DocumentError.h"
#include "editor/documents/DocumentFields.h"
#include "protocol/JSONFields.h"
#include "platform/JsonNesting.h"

#include <limits>
#include <new>

#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using documentfields::optionalMember;
using jsonfields::member;

int64_t int64Member(const nlohmann::json& j, const char* key)
{
    return documentfields::int64(member(j, key));
}

// T cannot be deduced from the arguments, so each call names it. An absent member gives nullopt
// without calling read; for a present one, whatever read throws passes on to the caller.
template <class T, class Read> std::optional<T> optional(const nlohmann::json& j, const char* key, Read read)
{
    if (const auto* value = optionalMember(j, key))
        return read(*value);
    return std::nullopt;
}

template <class T> void putOptional(nlohmann::json& j, const char* key, const std::optional<T>& value)
{
    // Tests whether a value is there, not what it is: an offlineMode of false is written as false
    // and reads back as false, while an unset one leaves no member and reads back as nullopt.
    if (value)
        j[key] = *value;
}

} // namespace

void to_json(nlohmann::json& j, const PersistedLibraryPreset& preset)
{
    j = nlohmann::json{{"bank", preset.bank},
                       {"program", preset.program},
                       {"name", preset.name},
                       {"algorithmName", preset.algorithmName}};
}

void from_json(const nlohmann::json& j, PersistedLibraryPreset& preset)
{
    // Bank and program are not compared with the Library's slots here, so a record can come back
    // naming a place that does not exist.
    preset.bank = jsonfields::byte(member(j, "bank"));
    preset.program = jsonfields::byte(member(j, "program"));
    preset.name = jsonfields::text(member(j, "name"));
    preset.algorithmName = jsonfields::text(member(j, "algorithmName"));
}

void to_json(nlohmann::json& j, const PersistedCreativeReturnBase& base)
{
    // Every kind other than register_ is written as factoryOrNative, so a new enumerator needs its
    // own word here and its own branch in the reader.
    j = nlohmann::json{
        {"kind", base.kind == PersistedCreativeReturnBase::Kind::register_ ? "register" : "factoryOrNative"},
        {"preset", base.preset}};
}

void from_json(const nlohmann::json& j, PersistedCreativeReturnBase& base)
{
    const std::string kind = jsonfields::text(member(j, "kind"));
    if (kind == "register")
        base.kind = PersistedCreativeReturnBase::Kind::register_;
    else if (kind == "factoryOrNative")
        base.kind = PersistedCreativeReturnBase::Kind::factoryOrNative;
    else
        throw DocumentError::jsonReader("unknown creative return base kind \"" + kind + "\"");
    base.preset = member(j, "preset").get<PersistedLibraryPreset>();
}

void to_json(nlohmann::json& j, const PersistedEditorSession& s)
{
    // Starts from an empty object, so nothing j held before survives into the record.
    j = nlohmann::json::object();
    j["schemaVersion"] = s.schemaVersion;
    j["savedAt"] = formatISO8601(s.savedAt);
    putOptional(j, "effect", s.effect);
    putOptional(j, "effectBaseline", s.effectBaseline);
    j["sourceProduct"] = s.sourceProduct;
    j["deviceID"] = s.deviceID;
    j["midiChannel"] = s.midiChannel;
    j["adjustFeedbackCC"] = s.adjustFeedbackCC;
    j["onlineEditing"] = s.onlineEditing;
    j["followHardwareChanges"] = s.followHardwareChanges;
    putOptional(j, "controlsMixRandomizationLocked", s.controlsMixRandomizationLocked);
    j["isDirty"] = s.isDirty;
    putOptional(j, "loadedPreset", s.loadedPreset);
    putOptional(j, "creativeReturnBase", s.creativeReturnBase);
    putOptional(j, "activeFactoryBaseBank", s.activeFactoryBaseBank);
    putOptional(j, "activeFactoryBaseProgram", s.activeFactoryBaseProgram);
    j["comparisonSnapshotSetName"] = s.comparisonSnapshotSetName;
    j["comparisonSnapshots"] = s.comparisonSnapshots;
    putOptional(j, "savedModifiedEffect", s.savedModifiedEffect);
    putOptional(j, "foundFactoryOriginBank", s.foundFactoryOriginBank);
    putOptional(j, "foundFactoryOriginProgram", s.foundFactoryOriginProgram);
    putOptional(j, "offlineSound", s.offlineSound);
    putOptional(j, "offlineMode", s.offlineMode);
    putOptional(j, "offlineRegisterBanks", s.offlineRegisterBanks);
}

void from_json(const nlohmann::json& j, PersistedEditorSession& s)
{
    // Checked first so that an array or a plain value is reported as a wrong record, not as a
    // missing member.
    if (!j.is_object())
        throw DocumentError::jsonReader("the session record is not an object");
    auto effect = [](const nlohmann::json& v) { return v.get<PCMEffect>(); };
    auto byte = [](const nlohmann::json& v) { return jsonfields::byte(v); };
    auto boolean = [](const nlohmann::json& v) { return jsonfields::boolean(v); };

    // The version is stored and nothing below branches on it, so a version 1 record needs the same
    // required members as a version 2 one. Members that older records may lack have to be read as
    // optional.
    s.schemaVersion = int64Member(j, "schemaVersion");
    s.savedAt = documentfields::timestamp(member(j, "savedAt"));
    s.effect = optional<PCMEffect>(j, "effect", effect);
    s.effectBaseline = optional<PCMEffect>(j, "effectBaseline", effect);
    s.sourceProduct = member(j, "sourceProduct").get<PCMProductID>();
    s.deviceID = int64Member(j, "deviceID");
    s.midiChannel = int64Member(j, "midiChannel");
    s.adjustFeedbackCC = int64Member(j, "adjustFeedbackCC");
    s.onlineEditing = jsonfields::boolean(member(j, "onlineEditing"));
    s.followHardwareChanges = jsonfields::boolean(member(j, "followHardwareChanges"));
    s.controlsMixRandomizationLocked = optional<bool>(j, "controlsMixRandomizationLocked", boolean);
    s.isDirty = jsonfields::boolean(member(j, "isDirty"));
    s.loadedPreset = optional<PersistedLibraryPreset>(
        j, "loadedPreset", [](const nlohmann::json& v) { return v.get<PersistedLibraryPreset>(); });
    s.creativeReturnBase = optional<PersistedCreativeReturnBase>(
        j, "creativeReturnBase", [](const nlohmann::json& v) { return v.get<PersistedCreativeReturnBase>(); });
    // Bank and program are read independently, so one can be present without the other; a user of
    // the pair has to check both.
    s.activeFactoryBaseBank = optional<uint8_t>(j, "activeFactoryBaseBank", byte);
    s.activeFactoryBaseProgram = optional<uint8_t>(j, "activeFactoryBaseProgram", byte);
    s.comparisonSnapshotSetName = jsonfields::text(member(j, "comparisonSnapshotSetName"));
    s.comparisonSnapshots = jsonfields::recordArray<PCM91ComparisonSnapshot>(member(j, "comparisonSnapshots"));
    s.savedModifiedEffect = optional<PCMEffect>(j, "savedModifiedEffect", effect);
    s.foundFactoryOriginBank = optional<uint8_t>(j, "foundFactoryOriginBank", byte);
    s.foundFactoryOriginProgram = optional<uint8_t>(j, "foundFactoryOriginProgram", byte);
    s.offlineSound = optional<bool>(j, "offlineSound", boolean);
    s.offlineMode = optional<bool>(j, "offlineMode", boolean);
    // An absent list and an empty one stay distinct: nullopt for the first, an empty vector for
    // the second.
    s.offlineRegisterBanks =
        optional<std::vector<PCM91SnapshotBank>>(j, "offlineRegisterBanks", [](const nlohmann::json& v) {
            return jsonfields::recordArray<PCM91SnapshotBank>(v);
        });
}

std::vector<uint8_t> PersistedEditorSession::encoded() const
{
    return documentfields::serialized(nlohmann::json(*this), 2);
}

PersistedEditorSession PersistedEditorSession::decode(std::span<const uint8_t> bytes)
{
    // Looks at the raw bytes before any JSON tree is built, so deep nesting gets its own error
    // instead of a general reader's error.
    if (jsonNestsDeeperThan({reinterpret_cast<const char*>(bytes.data()), bytes.size()}))
        throw DocumentError::nestedTooDeep();
    try {
        // The record is returned by value, so a failure halfway through from_json leaves the
        // caller with an exception and no half-filled session.
        return nlohmann::json::parse(bytes.begin(), bytes.end()).get<PersistedEditorSession>();
    } catch (const DocumentError&) {
        // Errors raised by the field readers already have the promised type and keep their own
        // message.
        throw;
    } catch (const std::bad_alloc&) {
        // std::bad_alloc is a std::exception, so it has to be caught ahead of the handler below;
        // otherwise running out of memory would be reported as a malformed record.
        throw;
    } catch (const std::exception& e) {
        // The JSON library's own exceptions, such as a syntax error, end up here and become the
        // one error type that decode promises.
        throw DocumentError::jsonReader(e.what());
    }
}

} // namespace ostrel
