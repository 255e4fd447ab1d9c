/*
 * Compares the offline R0/R1 slots with the banks last received from the device and writes the
 * differing ones into it, one register at a time. A send starts in sendBank, may pass through a
 * bank read and backupRead, and then startWrites fixes the list of slots that continueSend works
 * through. The callbacks share their progress in send_ and read it afresh when they run, so
 * clearing it ends the sequence. The list of awaited slots is derived from both sets of banks and
 * has to be refreshed when either changes.
 */
#include "editor/session/library/OfflineRegisters.h"

#include "editor/documents/PCM91Snapshot.h"
#include "editor/documents/SnapshotFileDocument.h"
#include "editor/session/library/LibraryHost.h"
#include "editor/session/library/RegisterBankCache.h"
#include "editor/session/library/RegisterBankReads.h"
#include "editor/session/library/RegisterStore.h"
#include "editor/session/library/RegisterWrites.h"
#include "platform/ISO8601.h"

#include <fmt/format.h>

#include <chrono>
#include <ctime>
#include <exception>
#include <utility>

namespace ostrel {
namespace {

// Program 37 with n = 1 gives "R1 3.7": the tens come before the dot, the units after it.
std::string sendSlotText(int n, uint8_t program)
{
    return fmt::format("R{} {}.{}", n, program / 10, program % 10);
}

std::vector<uint8_t> allPrograms()
{
    std::vector<uint8_t> programs(50);
    for (uint8_t p = 0; p < 50; ++p)
        programs[p] = p;
    return programs;
}

// A missing bank, a bank too short for the program and an invalid effect all come back as none, so
// callers can treat them alike. The size test has to precede the indexing.
std::optional<PCMEffect> slotEffect(const std::map<uint8_t, PCM91SnapshotBank>& banks, uint8_t bank, uint8_t program)
{
    const auto it = banks.find(bank);
    if (it == banks.end() || program >= it->second.effects.size() || !it->second.effects[program].isValid())
        return std::nullopt;
    return it->second.effects[program];
}

} // namespace

OfflineRegisters::OfflineRegisters(SessionContext& context, DeviceLink& link, LibraryHost& host, RegisterWrites& writes,
                                   RegisterBankReads& bankReads, RegisterStore& store,
                                   const RegisterBankCache& bankCache, ObservableObject& owner)
    : context_(context), link_(link), host_(host), writes_(writes), bankReads_(bankReads), store_(store),
      bankCache_(bankCache), banks_(owner, {}), send_(owner, std::nullopt), awaitingSend_(owner, {})
{
}

void OfflineRegisters::setBanks(std::map<uint8_t, PCM91SnapshotBank> banks)
{
    // The new banks must be in place first, because the refresh reads them through effect().
    banks_ = std::move(banks);
    refreshAwaitingSend();
}

std::vector<PCM91SnapshotBank> OfflineRegisters::ordered(const std::vector<uint8_t>& banks) const
{
    std::vector<PCM91SnapshotBank> result;
    for (uint8_t bank : banks)
        if (auto it = banks_.get().find(bank); it != banks_.get().end())
            result.push_back(it->second);
    return result;
}

std::optional<PCMEffect> OfflineRegisters::effect(uint8_t bank, uint8_t program) const
{
    return slotEffect(banks_.get(), bank, program);
}

// A bank that was not received counts as empty, so its filled offline slots all differ. Banks
// other than 9 and 10 do not differ, nor does anything while there are no offline banks at all.
bool OfflineRegisters::differsFromPCM(uint8_t bank, uint8_t program) const
{
    const auto& offline = banks_.get();
    if ((bank != 9 && bank != 10) || offline.empty())
        return false;
    const auto mine = slotEffect(offline, bank, program);
    const auto pcm = slotEffect(bankCache_.receivedBanks(), bank, program);
    if (!mine && !pcm)
        return false;
    // One side filled and the other empty is a difference in either direction; slotsAwaitingSend
    // leaves out the direction where the offline slot is the empty one.
    if (!mine || !pcm)
        return true;
    // The name is compared apart from the sound, so a slot that was merely renamed offline also
    // awaits a send.
    return mine->name != pcm->name || !host_.storeTheSameSound(*mine, *pcm);
}

std::vector<uint8_t> OfflineRegisters::slotsAwaitingSend(const std::vector<uint8_t>& programs, uint8_t bank) const
{
    std::vector<uint8_t> result;
    for (uint8_t program : programs)
        if (effect(bank, program) && differsFromPCM(bank, program))
            result.push_back(program);
    return result;
}

void OfflineRegisters::refreshAwaitingSend()
{
    std::map<uint8_t, std::vector<uint8_t>> awaiting;
    // A bank with nothing to send gets no entry, so a key in the map means at least one slot is
    // waiting.
    for (uint8_t bank : {uint8_t(9), uint8_t(10)})
        if (auto slots = slotsAwaitingSend(allPrograms(), bank); !slots.empty())
            awaiting[bank] = std::move(slots);
    awaitingSend_.setIfChanged(std::move(awaiting));
}

// True is not yet a promise that a send will start: sendBank also asks the context whether the
// operation may begin.
bool OfflineRegisters::canSend() const
{
    return !link_.isOffline() && link_.selectedDestination() && !send_.get() && !store_.isStoringRange() &&
           !writes_.isWriting() && !host_.readsDevice() && !bankReads_.bankStillSending();
}

void OfflineRegisters::sendBank(uint8_t bank, bool backupFirst)
{
    if (bank != 9 && bank != 10)
        return;
    const int n = bank - 9;
    if (link_.isOffline()) {
        context_.showStatus(fmt::format("Switch Offline off to send R{} to the PCM.", n));
        return;
    }
    if (!link_.selectedDestination()) {
        context_.showError(fmt::format("Send R{} needs the MIDI output to the PCM (Device).", n));
        return;
    }
    // A second request during a running send is dropped without a message, which leaves the
    // progress in send_ untouched.
    if (send_.get() || writes_.isWriting())
        return;
    if (host_.readsDevice()) {
        context_.showStatus(fmt::format("Send R{} waits: the PCM is being read. Try again when it finishes.", n));
        return;
    }
    if (const auto sending = bankReads_.bankStillSending()) {
        context_.showStatus(fmt::format("Send R{} waits: the PCM is still sending {} from a cancelled read (up to 2 "
                                        "minutes over Bluetooth).",
                                        n, *sending));
        return;
    }
    if (!context_.canStartOperation(fmt::format("sending the offline R{}", n)))
        return;
    if (!backupFirst) {
        startWrites(bank);
        return;
    }
    // Set before the read begins: it makes canSend false and turns away a second sendBank
    // meanwhile, and backupRead gives up when it finds no send for its bank.
    send_ = OfflineRegisterSend{bank, {}, {}, 0, true};
    context_.log(fmt::format("Send R{}: reading the PCM's bank for a backup first", n));
    bankReads_.read(bank, {}, [this, bank](bool received) { backupRead(received, bank); });
}

void OfflineRegisters::startWrites(uint8_t bank)
{
    const int n = bank - 9;
    // Worked out at this point and not in sendBank, so after a backup the comparison uses the bank
    // just read. A slot the fresh dump shows to be equal already is not written again.
    const auto programs = slotsAwaitingSend(allPrograms(), bank);
    if (programs.empty()) {
        context_.showStatus(fmt::format("R{}: the PCM already holds every offline slot.", n));
        return;
    }
    send_ = OfflineRegisterSend{bank, programs, {}, int(programs.size()), false};
    context_.log(fmt::format("Send R{}: writing {} offline slot(s)", n, programs.size()));
    continueSend();
}

// One call starts at most one write; the write's completion calls this again for the next slot.
// The loop goes round again just for slots that have been emptied.
void OfflineRegisters::continueSend()
{
    while (true) {
        const auto& current = send_.get();
        if (!current)
            return;
        // A copy, because `current` refers into send_, which is assigned further down and by the
        // callbacks.
        OfflineRegisterSend send = *current;
        const uint8_t bank = send.bank;
        const int n = bank - 9;
        // Skipped slots are not in `sent`: if three were planned and one was emptied meanwhile,
        // the message says 2.
        if (send.remaining.empty()) {
            send_ = std::nullopt;
            context_.showStatus(fmt::format("Sent {} offline slot(s) to R{}.", send.sent.size(), n));
            context_.log(fmt::format("Send R{}: {} slot(s) written", n, send.sent.size()));
            return;
        }
        const uint8_t program = send.remaining.front();
        // Looked up when its turn comes, so an edit made to a waiting slot during the send is what
        // gets written.
        const auto slot = effect(bank, program);
        if (!slot) { // emptied since the send began: nothing to write
            send.remaining.erase(send.remaining.begin());
            send_ = send;
            continue;
        }
        // The completion captures this copy, so the store records what went to the device even if
        // the offline slot is edited before the write ends.
        const PCMEffect written = *slot;
        const std::string slotLabel = sendSlotText(n, program);
        const auto completion = [this, bank, program, written] {
            // Recorded before the send is checked: the register has been written whether or not
            // this send still exists.
            store_.didStoreInRegister(bank, program, written.name, written);
            auto running = send_.get();
            if (!running || running->bank != bank)
                return;
            // The slot just written is still at the front, since it was left in the list until its
            // write succeeded.
            if (!running->remaining.empty())
                running->remaining.erase(running->remaining.begin());
            running->sent.push_back(program);
            send_ = running;
            continueSend();
        };
        const auto failure = [this, n, slotLabel](const std::string& reason) {
            const auto& running = send_.get();
            // The count must be taken before send_ is cleared, because `running` refers into it.
            const size_t sent = running ? running->sent.size() : 0;
            send_ = std::nullopt;
            context_.showError(fmt::format("Send R{} stopped at {}: {}. {} slot(s) were written before it.", n,
                                           slotLabel, reason, sent));
            context_.log(fmt::format("Send R{} stopped at {}: {}", n, slotLabel, reason));
        };
        try {
            writes_.write(written, bank, program, written.name, completion, failure);
        } catch (const std::exception& error) {
            // A write that throws has to end the send here, otherwise send_ would stay set and
            // block later ones.
            send_ = std::nullopt;
            context_.showError(fmt::format("Send R{} stopped at {}: {}", n, slotLabel, error.what()));
            return;
        }
        // Completion or failure may already have run inside write(); the progress text must then
        // not replace their message. With two of five sent it reads "3 of 5", counted from the
        // copy taken before the write.
        if (send_.get() && writes_.isWriting())
            context_.showStatus(fmt::format("Sending R{} · {} of {}: {} {}…", n, send.sent.size() + 1, send.total,
                                            slotLabel, written.name));
        return;
    }
}

void OfflineRegisters::backupRead(bool received, uint8_t bank)
{
    const auto& send = send_.get();
    // The send may have ended or moved to another bank while the read was under way; its late
    // answer is then ignored.
    if (!send || send->bank != bank)
        return;
    const int n = bank - 9;
    if (!received) {
        send_ = std::nullopt;
        context_.showError(fmt::format(
            "Send R{} did not start: the PCM's R{} could not be read for the backup. Nothing was written.", n, n));
        return;
    }
    // No register is written unless the backup file has been saved: either failure ends the send
    // before startWrites.
    std::filesystem::path file;
    try {
        file = writeBackup(bank);
    } catch (const std::exception& error) {
        send_ = std::nullopt;
        context_.showError(fmt::format("Send R{} did not start: the backup could not be saved ({}). Nothing was "
                                       "written.",
                                       n, error.what()));
        return;
    }
    const std::string name = file.filename().string();
    context_.log(fmt::format("Send R{}: backup saved as {}", n, name));
    context_.showStatus("Backup saved as " + name + ".");
    // Cleared first because startWrites returns without touching send_ when nothing differs, which
    // would leave the send running forever.
    send_ = std::nullopt;
    startWrites(bank);
}

// Returns the path of the saved file or throws; backupRead turns the exception into the message
// that nothing was written.
std::filesystem::path OfflineRegisters::writeBackup(uint8_t bank)
{
    const auto folder = backupFolderOverride_ ? *backupFolderOverride_ : host_.backupFolder();
    const TimePoint now = context_.date();
    const std::time_t seconds = toTimeT(now);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    char stamp[32];
    const size_t length = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M", &parts);
    // A second send within the same minute must not replace the first backup: it may be the only
    // copy of the bank as it was before either send.
    const std::string stem = fmt::format("VOR 91 Backup before Send R{} {}", bank - 9, std::string(stamp, length));
    std::string name = stem + ".pcm91backup";
    // The first file of a minute has no number; the next ones end in " 2", " 3" and so on.
    for (int number = 2; std::filesystem::exists(folder / name); ++number)
        name = fmt::format("{} {}.pcm91backup", stem, number);

    PCM91Snapshot backup;
    backup.schemaVersion = 1;
    backup.createdAt = now;
    backup.modifiedAt = now;
    backup.sourceProduct = context_.sourceProduct();
    backup.deviceID = context_.deviceID();
    backup.midiChannel = context_.midiChannel();
    backup.currentEffect = context_.effect();
    // All received banks go in, not just the one about to be written. The bank just read is among
    // them, since RegisterBankCache stores a dump before it runs the read's completion.
    for (const auto& [number, received] : bankCache_.receivedBanks()) // ascending by bank
        backup.registerBanks.push_back(received);
    const auto bytes = SnapshotFileDocument::encodeSnapshot(backup, [now] { return now; });
    const auto file = folder / name;
    if (auto error = context_.writeFile(file, bytes))
        throw std::system_error(error, "could not write " + name);
    return file;
}

} // namespace ostrel
