/*
 * Sends the offline copy of one register bank, 9 or 10, to the device as a chain of callbacks.
 * sendOfflineRegisterBank checks that the route is free, then starts the writes at once or first
 * reads the device's bank so that offlineRegisterBackupRead can save it to a file.
 * library.offlineRegisterSend is the shared state: while it holds a value a send is running, and
 * it lists the programs still to write and those already sent. Each finished write moves its
 * program from one list to the other and calls continueOfflineRegisterSend again. The failure
 * paths empty the record, since a leftover one would block the next send.
 */
#include "editor/session/EditorSession.h"

#include "editor/documents/PCM91Snapshot.h"
#include "editor/documents/PresetLibraryFolders.h"
#include "editor/documents/SnapshotFileDocument.h"

#include <fmt/format.h>

#include <chrono>
#include <ctime>
#include <system_error>

// The offline copies of R0/R1 and Send R0/R1: the offline slots the device does not hold yet go
// into it one register write at a time, optionally after the device's bank was saved as a backup.

namespace ostrel {
namespace {

// Splits the program into tens and units for display, so program 23 of R0 reads "R0 2.3" and
// program 7 reads "R0 0.7".
std::string sendSlotText(int n, uint8_t program)
{
    return fmt::format("R{} {}.{}", n, program / 10, program % 10);
}

// The full candidate list, programs 0 to 49, which offlineSlotsAwaitingSend narrows to the slots
// that need writing.
std::vector<uint8_t> allPrograms()
{
    std::vector<uint8_t> programs(50);
    for (uint8_t p = 0; p < 50; ++p)
        programs[p] = p;
    return programs;
}

} // namespace

// Gives no value for a bank without an offline copy, a program past the end of its effects, or an
// effect that is not valid. The size test must stay before the indexing. The effect is returned as
// a copy, so it outlives later changes to the banks.
std::optional<PCMEffect> EditorSession::offlineRegisterEffect(uint8_t bank, uint8_t program) const
{
    const auto& banks = library.offlineRegisterBanks.get();
    const auto it = banks.find(bank);
    if (it == banks.end() || program >= it->second.effects.size() || !it->second.effects[program].isValid())
        return std::nullopt;
    return it->second.effects[program];
}

// Answers without setting any status or error text. A true result is no promise that the send
// starts: sendOfflineRegisterBank makes its own checks, and canStartOperation may still refuse
// there.
bool EditorSession::canSendOfflineRegisters() const
{
    const auto& l = library;
    return !commands.offlineMode && transport->selectedDestinationID() && !l.offlineRegisterSend.get() &&
           !registerStore_.isStoringRange() && !registerWrites_.isWriting() && !isReadingCurrentBuffer() &&
           !libraryScans_.isScanning() && !l.pcmStillSendingBank.get();
}

void EditorSession::sendOfflineRegisterBank(uint8_t bank, bool backupFirst)
{
    if (bank != 9 && bank != 10)
        return;
    auto& l = library;
    // Bank 9 gives 0 and bank 10 gives 1. This number serves the texts only; the calls below keep
    // using the bank id.
    const int n = bank - 9;
    if (commands.offlineMode) {
        setReadStatus(fmt::format("Switch Offline off to send R{} to the PCM.", n));
        return;
    }
    if (!transport->selectedDestinationID()) {
        setErrorText(fmt::format("Send R{} needs the MIDI output to the PCM (Device).", n));
        return;
    }
    // Returns silently so that a second request leaves the progress text of the running send or
    // write in place.
    if (l.offlineRegisterSend.get() || registerWrites_.isWriting())
        return;
    if (isReadingCurrentBuffer() || libraryScans_.isScanning()) {
        setReadStatus(fmt::format("Send R{} waits: the PCM is being read. Try again when it finishes.", n));
        return;
    }
    if (const auto& sending = l.pcmStillSendingBank.get()) {
        setReadStatus(fmt::format("Send R{} waits: the PCM is still sending {} from a cancelled read (up to 2 minutes "
                                  "over Bluetooth).",
                                  n, *sending));
        return;
    }
    if (!canStartOperation(fmt::format("sending the offline R{}", n)))
        return;
    if (!backupFirst) {
        startOfflineRegisterWrites(bank);
        return;
    }
    // Marks the send as running before the read starts, so a second call is turned away and
    // offlineRegisterBackupRead can recognise its bank. Both lists are empty and the total is 0
    // because the slots are chosen only after the backup.
    l.offlineRegisterSend = OfflineRegisterSend{bank, {}, {}, 0, true};
    log(fmt::format("Send R{}: reading the PCM's bank for a backup first", n));
    requestRegisterBankRead(bank, {}, [weak = weak_from_this(), bank](bool received) {
        if (auto self = weak.lock())
            self->offlineRegisterBackupRead(received, bank);
    });
}

// Fixes the work list and its total once. The total stays the same while the remaining list
// shrinks, which gives the progress text a steady denominator.
void EditorSession::startOfflineRegisterWrites(uint8_t bank)
{
    const int n = bank - 9;
    const auto programs = offlineSlotsAwaitingSend(allPrograms(), bank);
    // Leaves before a record is created, so having nothing to write does not leave a send marked
    // as running.
    if (programs.empty()) {
        setReadStatus(fmt::format("R{}: the PCM already holds every offline slot.", n));
        return;
    }
    library.offlineRegisterSend = OfflineRegisterSend{bank, programs, {}, int(programs.size()), false};
    log(fmt::format("Send R{}: writing {} offline slot(s)", n, programs.size()));
    continueOfflineRegisterSend();
}

// Starts at most one write per call; the loop repeats only to pass over slots that have become
// empty. With programs 3 and 7 remaining, the first call writes 3, its completion moves 3 to the
// sent list and calls again, 7 is written, and the third call finds nothing left and reports 2
// slots.
void EditorSession::continueOfflineRegisterSend()
{
    auto& l = library;
    while (true) {
        const auto& current = l.offlineRegisterSend.get();
        if (!current)
            return;
        // Works on a copy because the record is replaced below, which would change what the
        // reference shows.
        OfflineRegisterSend send = *current;
        const uint8_t bank = send.bank;
        const int n = bank - 9;
        if (send.remaining.empty()) {
            l.offlineRegisterSend = std::nullopt;
            setReadStatus(fmt::format("Sent {} offline slot(s) to R{}.", send.sent.size(), n));
            log(fmt::format("Send R{}: {} slot(s) written", n, send.sent.size()));
            return;
        }
        const uint8_t program = send.remaining.front();
        const auto slotEffect = offlineRegisterEffect(bank, program);
        if (!slotEffect) { // emptied since the send began: nothing to write
            send.remaining.erase(send.remaining.begin());
            l.offlineRegisterSend = send;
            continue;
        }
        // The completion keeps this copy, so the effect recorded as stored is the one that was
        // written, even if the offline slot changes during the write.
        const PCMEffect written = *slotEffect;
        const std::string slotLabel = sendSlotText(n, program);
        const auto completion = [weak = weak_from_this(), bank, program, written] {
            auto self = weak.lock();
            if (!self)
                return;
            // Recorded before looking at the send: the device holds the effect now, whether or not
            // the send is still running.
            self->didStoreInRegister(bank, program, written.name, written);
            auto running = self->library.offlineRegisterSend.get();
            // The send may have ended, or one for the other bank begun, during the write. Such a
            // record must not be advanced by this answer.
            if (!running || running->bank != bank)
                return;
            if (!running->remaining.empty())
                running->remaining.erase(running->remaining.begin());
            running->sent.push_back(program);
            // The shortened list must be stored before continuing, because the next call reads the
            // record again and would otherwise write the same slot twice.
            self->library.offlineRegisterSend = running;
            self->continueOfflineRegisterSend();
        };
        const auto failure = [weak = weak_from_this(), n, slotLabel](const std::string& reason) {
            auto self = weak.lock();
            if (!self)
                return;
            const auto& running = self->library.offlineRegisterSend.get();
            // Counted before the record is emptied, since the reference points into it.
            const size_t sent = running ? running->sent.size() : 0;
            self->library.offlineRegisterSend = std::nullopt;
            self->setErrorText(fmt::format("Send R{} stopped at {}: {}. {} slot(s) were written before it.", n,
                                           slotLabel, reason, sent));
            self->log(fmt::format("Send R{} stopped at {}: {}", n, slotLabel, reason));
        };
        try {
            registerWrites_.write(written, bank, program, written.name, completion, failure);
        } catch (const std::exception& error) {
            l.offlineRegisterSend = std::nullopt;
            setErrorText(fmt::format("Send R{} stopped at {}: {}", n, slotLabel, error.what()));
            return;
        }
        // A failure reported from inside write() has already emptied the record, and its error
        // should not be followed by a progress text. The count comes from the copy taken before
        // the write: 4 sent out of 12 shows "5 of 12".
        if (l.offlineRegisterSend.get() && registerWrites_.isWriting())
            setReadStatus(fmt::format("Sending R{} · {} of {}: {} {}…", n, send.sent.size() + 1, send.total,
                                      slotLabel, written.name));
        return;
    }
}

// The gate between backup and writing: the first register write happens only after the bank was
// received and the file was written. Both failures end the send with the device's registers
// untouched by it.
void EditorSession::offlineRegisterBackupRead(bool received, uint8_t bank)
{
    auto& l = library;
    const auto& send = l.offlineRegisterSend.get();
    if (!send || send->bank != bank)
        return;
    const int n = bank - 9;
    if (!received) {
        l.offlineRegisterSend = std::nullopt;
        setErrorText(fmt::format("Send R{} did not start: the PCM's R{} could not be read for the backup. Nothing was "
                                 "written.",
                                 n, n));
        return;
    }
    std::filesystem::path file;
    try {
        file = writeBackupBeforeSend(bank);
    } catch (const std::exception& error) {
        l.offlineRegisterSend = std::nullopt;
        setErrorText(fmt::format("Send R{} did not start: the backup could not be saved ({}). Nothing was written.", n,
                                 error.what()));
        return;
    }
    const std::string name = file.filename().string();
    log(fmt::format("Send R{}: backup saved as {}", n, name));
    setReadStatus("Backup saved as " + name + ".");
    // Ends the backup phase. startOfflineRegisterWrites creates its own record, and when no slot
    // needs writing none is left behind.
    l.offlineRegisterSend = std::nullopt;
    startOfflineRegisterWrites(bank);
}

// Returns the path of the new file, or throws if the snapshot cannot be written; the caller turns
// the exception into a send that does not start.
std::filesystem::path EditorSession::writeBackupBeforeSend(uint8_t bank)
{
    const auto folder =
        library.sendBackupDirectoryOverride ? *library.sendBackupDirectoryOverride : folders_->pcmBackups();
    // One reading of the clock serves the file name, both timestamps and the encoder, so they
    // cannot disagree.
    const TimePoint now = environment().wallClock();
    const std::time_t seconds = toTimeT(now);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    char stamp[32];
    const size_t length = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M", &parts);
    // A second send within the same minute must not replace the first backup: it may be the only
    // copy of the bank as it was before either send.
    const std::string stem = fmt::format("VOR 91 Backup before Send R{} {}", bank - 9, std::string(stamp, length));
    std::string name = stem + ".pcm91backup";
    // The first clash gets the suffix 2, the next 3, and so on until a name is free.
    for (int number = 2; std::filesystem::exists(folder / name); ++number)
        name = fmt::format("{} {}.pcm91backup", stem, number);

    PCM91Snapshot backup;
    backup.schemaVersion = 1;
    backup.createdAt = now;
    backup.modifiedAt = now;
    backup.sourceProduct = sourceProduct();
    backup.deviceID = deviceID();
    backup.midiChannel = midiChannel();
    backup.currentEffect = effect();
    // Saves every register bank received so far, not just the one about to be overwritten.
    for (const auto& [number, received] : library.receivedRegisterBanks) // ascending by bank
        backup.registerBanks.push_back(received);
    const auto bytes = SnapshotFileDocument::encodeSnapshot(backup, [now] { return now; });
    const auto file = folder / name;
    if (auto error = writeFile(file, bytes))
        throw std::system_error(error, "could not write " + name);
    return file;
}

} // namespace ostrel
