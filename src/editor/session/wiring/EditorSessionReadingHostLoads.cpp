/*
 * Connects the reading side with the parts that surround a load: offline openings, register name
 * probes, edit history, creative actions and the questions asked at startup. Around a load, the
 * state before it can be remembered or forgotten in the history, and the creative actions are told
 * which read to expect. The startup queries return a small record of an action's ID and expected
 * read token, so the reading side doesn't handle the action itself. Apart from choosing an empty
 * result where there is no map or action, the methods forward their arguments and leave decisions
 * to the part they call.
 */
#include "editor/session/wiring/EditorSessionReadingHost.h"

#include "devicemap/DeviceMap.h"
#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionWhileAlive.h"
#include "editor/session/creative/Creative.h"
#include "editor/session/creative/CreativeActions.h"
#include "editor/session/creative/CreativeStartup.h"
#include "editor/session/creative/RandomParameters.h"
#include "editor/session/files/Files.h"
#include "editor/session/files/OfflineMode.h"
#include "editor/session/files/SoundOpenings.h"
#include "editor/session/history/EditHistory.h"
#include "editor/session/history/History.h"
#include "editor/session/library/Library.h"
#include "editor/session/library/LibraryPresetLoads.h"
#include "editor/session/library/RegisterNameProbes.h"
#include "editor/session/metadata/Metadata.h"
#include "editor/session/metadata/MetadataResets.h"
#include "editor/session/reading/CurrentEditBufferAdoption.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/wiring/EditorSessionHosts.h"
#include "editor/session/wiring/EditorSessionParts.h"

namespace ostrel {

void EditorSessionReadingHost::openOffline(const PCMLibraryPreset& preset)
{
    parts_.files.openings().openOfflineBankPreset(preset, {});
}

void EditorSessionReadingHost::soundIsNoLongerEditorOnly()
{
    parts_.files.offline().setSoundIsEditorOnly(false);
}

bool EditorSessionReadingHost::probeRegisterName(const PCMLibraryPreset& preset,
                                                 std::function<void(const PCMLibraryPreset&)> load)
{
    // The callback is moved, so it is usable only through the wrapper that whileAlive builds from
    // it and the session.
    return parts_.library.nameProbes().probe(preset, whileAlive(session_, std::move(load)));
}

void EditorSessionReadingHost::endRunningMetadataDiscovery(const std::string& line)
{
    parts_.metadata.resets().endRunningDiscovery(line);
}

bool EditorSessionReadingHost::canRestoreExactly(const EditorHistoryState& state) const
{
    return parts_.creative.actions().canRestoreExactly(state);
}

// Generation, state and label travel as one history record. forgetBeforeLoad takes no generation,
// so it can't be aimed at one particular load.
void EditorSessionReadingHost::rememberBeforeLoad(uint64_t generation, const EditorHistoryState& state,
                                                  const std::string& label)
{
    parts_.history.editHistory().rememberBeforeLoad({generation, state, label});
}

void EditorSessionReadingHost::forgetBeforeLoad()
{
    parts_.history.editHistory().forgetLoad();
}

// Gives the creative actions both the load's generation and the token of its read. expectLoadRead
// makes the same call with the generation alone, for when there is no token to give.
void EditorSessionReadingHost::loadReadArmed(uint64_t generation, const UUID& token)
{
    parts_.creative.actions().expectRead(generation, token);
}

// The options go through untouched, so the caller decides what survives. supersedeForStartupRead
// is the variant with a fixed choice that preserves startup actions.
void EditorSessionReadingHost::supersedePresetOperations(SupersedePresetOperationsOptions options)
{
    session_.supersedePresetOperations(options);
}

// Empty has two causes that the caller can't tell apart: the session has no device map, or the map
// has no effect for this bank and program.
std::optional<PCMEffect> EditorSessionReadingHost::factoryEffect(uint8_t bank, uint8_t program) const
{
    const auto map = session_.deviceMap();
    return map ? map->factoryEffect(bank, program) : std::nullopt;
}

void EditorSessionReadingHost::adoptDeviceMapBuffer(const PCMSingleEffectDump& dump, const UUID& token)
{
    parts_.reading.adoption().adopt(dump, 0, token, true);
}

std::function<void()> EditorSessionReadingHost::loadingCompletion() const
{
    return parts_.library.presetLoads().awaitedCompletion();
}

// An empty result means that no startup action exists, which differs from an action whose read
// token has not been set.
std::optional<StartupActionRead> EditorSessionReadingHost::startupCreativeAction() const
{
    const auto& action = parts_.creative.actions().startupAction();
    if (!action)
        return std::nullopt;
    // The ID sits in the action's decision here, whereas random parameters carry it directly.
    return StartupActionRead{action->decision.id, action->expectedReadToken};
}

std::optional<StartupActionRead> EditorSessionReadingHost::startupRandomParameters() const
{
    const auto& action = parts_.creative.actions().startupRandomParameters();
    if (!action)
        return std::nullopt;
    return StartupActionRead{action->id, action->expectedReadToken};
}

void EditorSessionReadingHost::expectStartupCreativeRead(const UUID& token)
{
    parts_.creative.actions().expectStartupRead(token);
}

// Replaces the expected token without looking at the present one. offerReadToRandomParameters is
// the guarded form, which acts only while no token is set.
void EditorSessionReadingHost::expectRandomParametersRead(const UUID& token)
{
    parts_.creative.actions().expectRandomParametersRead(token);
}

void EditorSessionReadingHost::cancelStartupQuestion(const std::string& reason)
{
    parts_.creative.startup().cancelQuestion(reason, true);
}

void EditorSessionReadingHost::cancelRandomParameters(const std::string& reason)
{
    // The flag is false here, while cancelStartupActions passes true to the same call, so the two
    // ways of cancelling are not interchangeable.
    parts_.creative.randomParameters().cancel(reason, false);
}

// What the reads share with the device side is answered there once.
bool EditorSessionReadingHost::followsDevice() const
{
    return parts_.hosts.link.followsDevice();
}

std::optional<std::string> EditorSessionReadingHost::selectedRouteKey() const
{
    return parts_.hosts.link.selectedRouteKey();
}

void EditorSessionReadingHost::forgetLoadedLibraryPreset()
{
    parts_.hosts.link.forgetLoadedLibraryPreset();
}

void EditorSessionReadingHost::forgetFactoryBase()
{
    parts_.hosts.link.forgetFactoryBase();
}

void EditorSessionReadingHost::forgetDeviceDisplayValues()
{
    parts_.hosts.link.forgetDeviceDisplayValues();
}

void EditorSessionReadingHost::supersedePresetOperations()
{
    parts_.hosts.link.supersedePresetOperations();
}

} // namespace ostrel
