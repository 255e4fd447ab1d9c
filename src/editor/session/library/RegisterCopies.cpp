/*
 * Puts a preset's sound, or that of a preset file, into a register slot, by a register write or,
 * for presets in Offline mode, by a change to the offline bank. A source whose effect is not in
 * the bank cache takes the long way: the copy is parked in the store under a token, the device is
 * told to select the source, and its state is read after a delay. The later steps ask the store
 * whether that token still waits, so a callback left over from an ended copy does nothing. Online,
 * the Library's list and the bank cache change only once the write has reported its completion.
 */
#include "editor/session/library/RegisterCopies.h"

#include "editor/catalog/ParameterCatalog.h"
#include "editor/session/core/ReportingFailure.h"
#include "editor/session/library/LibraryHost.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/OfflineRegisters.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/library/RegisterStore.h"
#include "editor/session/library/RegisterWrites.h"

namespace ostrel {

RegisterCopies::RegisterCopies(SessionContext& context, DeviceLink& link, LibraryHost& host, RegisterWrites& writes,
                               RegisterStore& store, LibraryScans& scans, const RegisterBankCache& bankCache,
                               const OfflineRegisters& offlineRegisters)
    : context_(context), link_(link), host_(host), writes_(writes), store_(store), scans_(scans), bankCache_(bankCache),
      offlineRegisters_(offlineRegisters)
{
}

void RegisterCopies::copyPresetToRegister(const PCMLibraryPreset& source, uint8_t bank, uint8_t program,
                                          const std::string& name)
{
    if (!context_.canStartOperation("copying a preset to a register"))
        return;
    if (!isRegisterBank(bank)) {
        context_.showError("Copy destination must be R0 or R1.");
        return;
    }
    if (!link_.isOffline()) {
        reportingFailure(context_, "Copy preset to register",
                                     [&] { copyFromDevice(name, source, bank, program); });
        return;
    }
    // A register source comes from the offline banks and any other source from the host's factory
    // effects, so both kinds reach the same store call below. No effect means an empty slot, which
    // is reported as status and not as an error.
    const std::optional<PCMEffect> sourceEffect = isRegisterBank(source.bank)
                                                      ? offlineRegisters_.effect(source.bank, source.program)
                                                      : host_.factoryEffect(source.bank, source.program);
    if (!sourceEffect) {
        context_.showStatus(PCMLibraryPreset::locationLabel(source.bank, source.program) +
                            " is empty; there is nothing to copy.");
        return;
    }
    store_.storeInOfflineBank(*sourceEffect, bank, program, RegisterStore::registerName(name));
}

// Takes the short way when the bank cache has the source's effect; otherwise selection, delay and
// read follow one another through callbacks. Those callbacks capture the token and not the copy,
// so each works on what the store holds at the moment it runs.
void RegisterCopies::copyFromDevice(const std::string& name, const PCMLibraryPreset& source, uint8_t bank,
                                    uint8_t program)
{
    const std::string copyName = RegisterStore::registerName(name);
    if (const auto dumped = bankCache_.dumpedEffect(source.bank, source.program)) {
        // The completion captures by value because it runs after the write, when the caller's
        // references may be gone.
        writes_.write(*dumped, bank, program, copyName,
                      [this, source, bank, program, copyName] { finishRegisterCopy(source, bank, program, copyName); });
        return;
    }
    // The session does not hold the source's effect: the device selects it and the read brings it.
    const UUID token = context_.makeToken();
    // The copy is parked, with the route selected now, before anything is sent. copyRouteChange
    // compares later states with this record.
    store_.awaitCopy(PendingRegisterCopy{token, source, bank, program, copyName,
                                         link_.selectedRoute(PCMProductID::pcm91, uint8_t(context_.deviceID()))});
    // The longest the read of the source may take: its quiet wait, its attempts and its time-out.
    const auto& t = context_.timings();
    const double longest = EditorSessionPacing::registerCopySourceReadDelay + t.presetReadQuiescenceMaximumWait +
                           3 * t.readAttemptDelay + t.readTimeoutDelay + t.programSelectionCompletionTimeout;
    // The timer starts ahead of the selection, which is why the sum includes the selection's own
    // time-out. Nothing cancels it when a copy succeeds: the token test makes a late timer do
    // nothing, even if a newer copy is waiting by then.
    context_.after(longest, [this, token] {
        if (const auto& copy = store_.pendingCopy(); copy && copy->token == token)
            endCopy(*copy, "the PCM did not send the copied preset in time");
    });
    const std::string sourceLabel = PCMLibraryPreset::locationLabel(source.bank, source.program);
    const auto wireBank = link_.wireBank(source.bank, source.program, "Copying " + sourceLabel + " to a register");
    // Without a wire bank no selection goes out, so the parked copy is dropped here; left in
    // place, it would wait for the timer and end with a message about the wrong cause.
    if (!wireBank) {
        store_.forgetCopy();
        return;
    }
    link_.selectProgram(*wireBank, source.program, [this, token, sourceLabel](const std::optional<std::string>& error) {
        if (!store_.copyAwaits(token))
            return;
        // Only a non-empty text counts as a failed selection; no text or an empty one lets the
        // copy go on to the read.
        if (error && !error->empty()) {
            store_.forgetCopy();
            context_.showError(*error);
            return;
        }
        context_.showStatus("Loaded " + sourceLabel +
                            " by MIDI · reading its complete effect before writing the register…");
        // The wait opens a second gap in which the copy can end or the route can change, so both
        // are tested again just before the read is asked for.
        context_.after(EditorSessionPacing::registerCopySourceReadDelay, [this, token] {
            if (!store_.copyAwaits(token))
                return;
            if (const auto reason = copyRouteChange(*store_.pendingCopy()))
                return endCopy(*store_.pendingCopy(), *reason);
            host_.readDeviceState();
        });
    });
}

// The order decides which cause the user is told: Offline mode first, then the Device ID, then the
// route itself. A copy parked without a route has nothing to compare, so only Offline mode can end
// it here.
std::optional<std::string> RegisterCopies::copyRouteChange(const PendingRegisterCopy& copy) const
{
    if (link_.isOffline())
        return "Offline mode was switched on";
    if (!copy.route)
        return std::nullopt;
    if (context_.deviceID() != copy.route->deviceID)
        return "the Device ID changed";
    if (!link_.routeIsStillSelected(*copy.route) || !link_.hasDestination())
        return "the MIDI route changed";
    return std::nullopt;
}

void RegisterCopies::routeMayHaveChanged()
{
    if (const auto& copy = store_.pendingCopy())
        if (const auto reason = copyRouteChange(*copy))
            endCopy(*copy, *reason);
}

void RegisterCopies::endWaitingCopy(const std::string& reason)
{
    if (const auto& copy = store_.pendingCopy())
        endCopy(*copy, reason);
}

// Serves a copy that still waits as well as one already taken from the store, as in
// writePendingRegisterCopy. The store is therefore cleared only while it holds this very token,
// which leaves a newer waiting copy alone.
void RegisterCopies::endCopy(const PendingRegisterCopy& copy, const std::string& reason)
{
    // The text is complete before forgetCopy runs: `copy` may refer to the store's own pending
    // entry and must not be read once that entry is dropped.
    const std::string text = "Copy of " + PCMLibraryPreset::locationLabel(copy.preset.bank, copy.preset.program) +
                             " to " + PCMLibraryPreset::locationLabel(copy.registerBank, copy.program) +
                             " was not written: " + reason;
    if (store_.copyAwaits(copy.token))
        store_.forgetCopy();
    context_.showError(text + ".");
    context_.log(text);
}

void RegisterCopies::writePendingRegisterCopy(const PCMEffect& effect, const PendingRegisterCopy& copy)
{
    // The sound came, but not from where the copy was asked for.
    if (const auto reason = copyRouteChange(copy))
        return endCopy(copy, *reason);
    // The completion keeps its own `copy`, since the slot is recorded only after the write ends.
    reportingFailure(context_, "Copy preset to register", [&] {
        writes_.write(effect, copy.registerBank, copy.program, copy.name,
                      [this, copy] { finishRegisterCopy(copy.preset, copy.registerBank, copy.program, copy.name); });
    });
}

void RegisterCopies::finishRegisterCopy(const PCMLibraryPreset& source, uint8_t bank, uint8_t program,
                                        const std::string& name)
{
    // The cached dump of the source is preferred, then the effect the session is editing. With
    // neither, the list still gets its entry, but no effect is recorded for the slot.
    if (const auto copied = bankCache_.dumpedEffect(source.bank, source.program))
        store_.recordRegisterContents(bank, program, name, source.algorithmName, *copied);
    else if (const auto& edited = context_.effect())
        store_.recordRegisterContents(bank, program, name, source.algorithmName, *edited);
    else
        scans_.recordSlot(PCMLibraryPreset{bank, program, name, source.algorithmName});
    const std::string destination = PCMLibraryPreset::locationLabel(bank, program);
    scans_.status().setIfChanged("Copied " + PCMLibraryPreset::locationLabel(source.bank, source.program) + " to " +
                                 destination + " " + name);
    context_.showStatus("Stored " + destination + " " + name + " in PCM.");
    context_.log("Stored " + destination + " " + name + " in PCM");
}

void RegisterCopies::writePresetFileToRegister(const PCM91PresetDocument& document, const PCMLibraryPreset& destination)
{
    if (!context_.canStartOperation("writing a preset file"))
        return;
    if (!isRegisterBank(destination.bank)) {
        context_.showError("Preset files can only be written to R0 or R1.");
        return;
    }
    // A destination is all that is required, as the document already holds the sound and nothing
    // has to be read back first.
    if (!link_.hasDestination()) {
        context_.showError("The preset file was not written because " + link_.routeUnavailableReason(false, true) +
                           ".");
        return;
    }
    // Copied out of the document because the completion records this effect after the call has
    // returned.
    const PCMEffect written = document.effect;
    const std::string name = RegisterStore::registerName(written.name);
    const uint8_t bank = destination.bank;
    const uint8_t program = destination.program;
    reportingFailure(context_, "Load preset file into register", [&] {
        writes_.write(written, bank, program, name,
                      [this, written, bank, program, name] { presetFileStored(bank, program, written, name); });
    });
}

// The written effect is at hand here, so the algorithm name comes from its ID and no source preset
// or cache lookup is involved.
void RegisterCopies::presetFileStored(uint8_t bank, uint8_t program, const PCMEffect& written, const std::string& name)
{
    store_.recordRegisterContents(bank, program, name, ParameterCatalog::algorithmName(written.algorithmID), written);
    const std::string label = PCMLibraryPreset::locationLabel(bank, program);
    scans_.status().setIfChanged("Loaded preset file into " + label + " · " + name);
    context_.showStatus("Stored " + label + " " + name + " in PCM.");
    context_.log("Stored " + label + " " + name + " in PCM");
}

} // namespace ostrel
