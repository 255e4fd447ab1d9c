/*
 * Gives the views access to the preset library, the register banks and the sound files, mostly by
 * passing each call to the part that does the work. Queries read the state of scans, bank reads,
 * the bank cache, offline registers and the store, and the commands for loading, storing, copying,
 * renaming and sending go to matching objects. Progress of a command is therefore read through a
 * separate query, not from a return value. The logic found here is the choice of a factory
 * description and the test for whether a store note still applies. Both treat the loaded library
 * preset as the origin of the current sound.
 */
#include "editor/session/EditorSession.h"
#include "editor/session/EditorSessionViewAdapter.h"
#include "editor/session/PCMFactoryPresetDetail.h"
#include "editor/session/files/Files.h"
#include "editor/session/files/SoundOpenings.h"
#include "editor/session/identity/Identity.h"
#include "editor/session/identity/SoundIdentity.h"
#include "editor/session/library/Library.h"
#include "editor/session/library/LibraryPresetLoads.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/OfflineRegisters.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/library/RegisterBankReads.h"
#include "editor/session/library/RegisterCopies.h"
#include "editor/session/library/RegisterRenames.h"
#include "editor/session/library/RegisterStore.h"
#include "editor/session/reading/DevicePresetLoads.h"
#include "editor/session/reading/Reading.h"
#include "editor/session/snapshots/ComparisonSnapshots.h"
#include "editor/session/snapshots/Snapshots.h"
#include "editor/session/wiring/EditorSessionParts.h"

namespace ostrel {

// Returned by reference to avoid copying the list, so a caller that needs it unchanged across a
// later scan should take a copy.
const std::vector<PCMLibraryPreset>& EditorSessionViewAdapter::libraryPresets() const
{
    return session_->parts().library.scans().presetList();
}

const std::vector<PCMLibraryBank>& EditorSessionViewAdapter::libraryBanks() const
{
    return session_->parts().library.scans().bankList();
}

const std::string& EditorSessionViewAdapter::libraryStatus() const
{
    return session_->parts().library.scans().statusLine();
}

double EditorSessionViewAdapter::libraryProgress() const
{
    return session_->parts().library.scans().progressFraction();
}

bool EditorSessionViewAdapter::isScanningLibrary() const
{
    return session_->parts().library.scans().isScanning();
}

// Keyed by bank number. The map is const, so look a bank up with find() or contains(); a bank may
// have no entry.
const std::map<uint8_t, PCM91SnapshotBank>& EditorSessionViewAdapter::offlineRegisterBanks() const
{
    return session_->parts().library.offlineRegisters().banks().get();
}

bool EditorSessionViewAdapter::isStoreRangeRunning() const
{
    return session_->parts().library.store().isStoringRange();
}

// This status belongs to the comparison snapshots, not to the library scans that libraryStatus()
// reads.
const std::string& EditorSessionViewAdapter::snapshotStatus() const
{
    return session_->parts().snapshots.comparisonSnapshots().statusLine();
}

std::string EditorSessionViewAdapter::lastMIDIDumpText() const
{
    return session_->parts().library.bankCache().lastMIDIDumpText();
}

// Tells whether a source is selected in the transport, not whether any data arrives from it.
bool EditorSessionViewAdapter::hasMIDISource() const
{
    return session_->transport().selectedSourceID().has_value();
}

const std::map<uint8_t, std::vector<uint8_t>>& EditorSessionViewAdapter::offlineSlotsAwaitingSend() const
{
    return session_->parts().library.offlineRegisters().awaitingSend().get();
}

const std::optional<OfflineRegisterSend>& EditorSessionViewAdapter::offlineRegisterSend() const
{
    return session_->parts().library.offlineRegisters().send().get();
}

// No value differs from 0 percent: an optional holding 0 is still present, so check for presence
// first.
std::optional<int> EditorSessionViewAdapter::registerBankReceivePercent() const
{
    return session_->parts().library.bankReads().receivedPercent();
}

const std::optional<std::string>& EditorSessionViewAdapter::pcmStillSendingBank() const
{
    return session_->parts().library.bankReads().bankStillSending();
}

bool EditorSessionViewAdapter::offlineSlotDiffersFromPCM(uint8_t bank, uint8_t program) const
{
    return session_->parts().library.offlineRegisters().differsFromPCM(bank, program);
}

bool EditorSessionViewAdapter::registerSlotHasDumpedEffect(uint8_t bank, uint8_t program) const
{
    return session_->registerSlotHasDumpedEffect(bank, program);
}

bool EditorSessionViewAdapter::registerSlotInReceivedDump(uint8_t bank, uint8_t program) const
{
    // Only banks 9 and 10 can match, and for any other bank the cache is not consulted. The
    // temporary preset exists just to form the lookup key, with its last two fields left blank, so
    // id() must give the same result for a slot whatever those fields hold. For bank 9, program 4
    // the key is the ID of {9, 4}; bank 3 yields false at once.
    return (bank == 9 || bank == 10) && session_->parts().library.bankCache().bankDumpEffects().contains(
                                            PCMLibraryPreset{bank, program, {}, {}}.id());
}

std::optional<PCMEffect> EditorSessionViewAdapter::offlineRegisterEffect(uint8_t bank, uint8_t program) const
{
    return session_->parts().library.offlineRegisters().effect(bank, program);
}

bool EditorSessionViewAdapter::canSendOfflineRegisters() const
{
    return session_->parts().library.offlineRegisters().canSend();
}

namespace {

// Finds the factory detail for the sound being edited, or null when there is no effect or the
// lookup has no match. Callers copy the text they need and do not free the pointer.
const PCMFactoryPresetDetail* editedSoundDetail(const EditorSession& session)
{
    const auto& effect = session.effect();
    if (!effect)
        return nullptr;
    const auto& loaded = session.parts().identity.soundIdentity().loadedLibraryPreset();
    // Banks 9 and 10 hold registers, so they do not count as factory slots. A preset from bank 2
    // gives true, one from bank 9 gives false, and so does having no loaded preset, in which case
    // the effect's name is what the lookup has to go on.
    const bool factorySlot = loaded && loaded->bank != 9 && loaded->bank != 10;
    return PCMFactoryPresetDetail::lookUp(loaded ? loaded->id() : std::string(), factorySlot, effect->name);
}

} // namespace

std::string EditorSessionViewAdapter::factoryPresetDescription() const
{
    // Tested before the lookup because editedSoundDetail() also returns null without an effect.
    // After this check, null can only mean that no detail matched.
    if (!session_->effect())
        return "No preset loaded.";
    if (const auto* detail = editedSoundDetail(*session_))
        return detail->description;
    return "User or edited preset \u2014 no factory description is available.";
}

std::optional<std::string> EditorSessionViewAdapter::factoryPresetAdjustDescription() const
{
    // A missing effect and a missing detail both end in nullopt; a caller that must tell them
    // apart can use the description text.
    if (const auto* detail = editedSoundDetail(*session_))
        return detail->adjust;
    return std::nullopt;
}

std::optional<StoredRegisterNote> EditorSessionViewAdapter::storedRegisterNoteForLoadedPreset() const
{
    const auto& note = session_->parts().library.store().lastStoredNote();
    const auto& loaded = session_->parts().identity.soundIdentity().loadedLibraryPreset();
    // Both optionals are tested before either is dereferenced, so the order matters. The note is
    // shown when the sound went from the loaded preset to a different slot. Loaded from bank 9,
    // program 4 and stored to program 5, the IDs match and the labels differ, so the note is
    // returned; stored back to program 4, the labels are equal and the result is nullopt. This
    // relies on note->location being written in the format of locationLabel().
    if (!note || !loaded || note->basePresetID != loaded->id() ||
        note->location == PCMLibraryPreset::locationLabel(loaded->bank, loaded->program))
        return std::nullopt;
    return note;
}

void EditorSessionViewAdapter::readLibrary(bool readsRegisterBanks)
{
    session_->parts().library.scans().read(readsRegisterBanks);
}

// Goes to the reading part and takes no completion, unlike the two loads below, which go through
// the library part.
void EditorSessionViewAdapter::loadPresetInPCM(const PCMLibraryPreset& preset)
{
    session_->parts().reading.devicePresetLoads().loadInDevice(preset);
}

void EditorSessionViewAdapter::loadLibraryPresetForEditing(const PCMLibraryPreset& preset,
                                                           std::function<void()> completion)
{
    // The callback was taken by value, so moving it on avoids a second copy. It must not be used
    // here afterwards.
    session_->parts().library.presetLoads().loadForEditing(preset, std::move(completion));
}

void EditorSessionViewAdapter::loadLibraryPreset(const PCMLibraryPreset& preset, std::function<void()> completion)
{
    session_->parts().library.presetLoads().load(preset, std::move(completion));
}

void EditorSessionViewAdapter::openNativePreset(const NativePresetFileDocument& document,
                                                std::function<void()> completion)
{
    // Only the preset inside the document is handed on; nothing else the document may hold reaches
    // the opening code.
    session_->parts().files.openings().openNativePreset(document.preset, std::move(completion));
}

void EditorSessionViewAdapter::storeInRegister(uint8_t bank, uint8_t program, const std::string& name)
{
    session_->parts().library.store().storeInRegister(bank, program, name);
}

// One name serves the whole list of programs. isStoreRangeRunning() asks the same store object
// whether a range is in progress.
void EditorSessionViewAdapter::storeRange(uint8_t bank, const std::vector<uint8_t>& programs, const std::string& name)
{
    session_->parts().library.store().storeRange(bank, programs, name);
}

void EditorSessionViewAdapter::copyPresetToRegister(const PCMLibraryPreset& source, uint8_t bank, uint8_t program,
                                                    const std::string& name)
{
    session_->parts().library.copies().copyPresetToRegister(source, bank, program, name);
}

void EditorSessionViewAdapter::renameRegisterPreset(const PCMLibraryPreset& preset, const std::string& name)
{
    session_->parts().library.renames().renameRegisterPreset(preset, name);
}

// Served from the bank cache, and the result may be empty, so callers must handle a slot that
// yields no document.
std::optional<PresetFileDocument> EditorSessionViewAdapter::registerPresetFileDocument(uint8_t bank, uint8_t program)
{
    return session_->parts().library.bankCache().presetFileDocument(bank, program);
}

void EditorSessionViewAdapter::writePresetFileToRegister(const PresetFileDocument& document,
                                                         const PCMLibraryPreset& destination)
{
    session_->parts().library.copies().writePresetFileToRegister(document.preset, destination);
}

// No bank or program is passed, so the store itself has to know which register was opened.
void EditorSessionViewAdapter::storeToOpenedRegister()
{
    session_->parts().library.store().storeToOpenedRegister();
}

// Acts on the same object that canSendOfflineRegisters() and offlineRegisterSend() query, so those
// two tell whether a send is possible and how it stands.
void EditorSessionViewAdapter::sendOfflineRegisterBank(uint8_t bank, bool backupFirst)
{
    session_->parts().library.offlineRegisters().sendBank(bank, backupFirst);
}

} // namespace ostrel
