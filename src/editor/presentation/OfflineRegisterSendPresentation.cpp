/*
 * Derives the texts and states of the offline register send from values passed in, keeping no
 * state of its own. Before a send, the map from bank to waiting programs drives the button, the
 * titles and the slot list; during one, the send record drives the progress functions. Banks are 9
 * and 10 throughout and become R0 and R1 only in text, by subtracting 9.
 */
#include "editor/presentation/OfflineRegisterSendPresentation.h"

#include <fmt/format.h>

namespace ostrel {

int OfflineRegisterSendPresentation::awaitingSlotTotal(const AwaitingMap& awaiting)
{
    int total = 0;
    for (const auto& [bank, programs] : awaiting)
        total += int(programs.size());
    return total;
}

OfflineRegisterSendPresentation::Face
OfflineRegisterSendPresentation::face(bool offlineMode, const AwaitingMap& awaiting, bool sendRunning)
{
    // A running send wins over everything else, so progress stays visible even when no slot is
    // waiting any more.
    if (sendRunning)
        return Face::progress;
    // Offline mode keeps the button even with nothing waiting. The sum is tested, not the map,
    // because a bank may be present with an empty list.
    if (!offlineMode && awaitingSlotTotal(awaiting) < 1)
        return Face::hidden;
    return Face::button;
}

std::string OfflineRegisterSendPresentation::buttonTooltip(const AwaitingMap& awaiting)
{
    const int total = awaitingSlotTotal(awaiting);
    if (total < 1)
        return "Nothing to send: the PCM holds every offline R0/R1 slot.";
    return fmt::format("{} offline slot(s) are not in the PCM yet. Choose R0 or R1 to send; you see the slots before "
                       "anything is written.",
                       total);
}

std::optional<double> OfflineRegisterSendPresentation::progressValue(const OfflineRegisterSend& send,
                                                                     std::optional<int> percent)
{
    // The backup phase has its own percentage, 0 to 100, scaled here to a fraction: 45 gives 0.45.
    // Sent slots count only after it.
    if (send.readingBackup)
        return percent ? std::optional<double>(*percent / 100.0) : std::nullopt;
    // Keeps the division below from running with zero; the bar is indeterminate instead.
    if (send.total == 0)
        return std::nullopt;
    return double(send.sent.size()) / double(send.total);
}

std::string OfflineRegisterSendPresentation::progressText(const OfflineRegisterSend& send, std::optional<int> percent)
{
    const int n = send.bank - 9;
    if (send.readingBackup)
        return percent ? fmt::format("Backing up R{} \u00B7 {} %", n, *percent)
                       : fmt::format("Backing up R{}\u2026", n);
    // With 3 of 12 slots sent to bank 10 this reads "Sending R1 · 3/12", while the bar's value is
    // 0.25.
    return fmt::format("Sending R{} \u00B7 {}/{}", n, send.sent.size(), send.total);
}

std::string OfflineRegisterSendPresentation::progressTooltip(const OfflineRegisterSend& send)
{
    if (send.readingBackup)
        return fmt::format("Reading R{} from the PCM for the backup: about 2 minutes over Bluetooth MIDI. The offline "
                           "slots are written after it.",
                           send.bank - 9);
    return "Send R0/R1 to PCM is writing the offline slots one by one, each confirmed by the PCM.";
}

uint8_t OfflineRegisterSendPresentation::initialBank(const AwaitingMap& awaiting)
{
    // The map's keys decide: 10 alone gives 10, while an empty map, 9 alone or both give 9.
    return !awaiting.empty() && !awaiting.contains(9) && awaiting.contains(10) ? 10 : 9;
}

std::string OfflineRegisterSendPresentation::bankName(uint8_t bank)
{
    return fmt::format("R{}", bank - 9);
}

const std::vector<uint8_t>& OfflineRegisterSendPresentation::slotsToSend(const AwaitingMap& awaiting, uint8_t bank)
{
    // Static because the function returns a reference, which must outlive the call. A found list
    // belongs to the caller's map, so the result is valid only while that map keeps the entry.
    static const std::vector<uint8_t> none;
    const auto found = awaiting.find(bank);
    return found == awaiting.end() ? none : found->second;
}

std::string OfflineRegisterSendPresentation::segmentTitle(const AwaitingMap& awaiting, uint8_t bank)
{
    return fmt::format("{} \u00B7 {} to send", bankName(bank), slotsToSend(awaiting, bank).size());
}

std::string OfflineRegisterSendPresentation::sendButtonTitle(const AwaitingMap& awaiting, uint8_t bank)
{
    const auto count = slotsToSend(awaiting, bank).size();
    return fmt::format("Send {} slot{} to {}", count, count == 1 ? "" : "s", bankName(bank));
}

int OfflineRegisterSendPresentation::slotListHeight(size_t slots)
{
    // 24 for each slot up to ten, then fixed at 240. Testing the size first also keeps huge counts
    // away from the cast to int.
    return slots > 10 ? 240 : int(slots) * 24;
}

OfflineRegisterSendPresentation::Blocking
OfflineRegisterSendPresentation::blocking(bool offlineMode, bool hasDestination, bool deviceBeingRead,
                                          const std::optional<std::string>& stillSendingBank)
{
    // The order sets which notice is shown when several apply. Offline mode comes first and is the
    // only case that offers to go online.
    if (offlineMode)
        return {"Offline mode is on: sending needs Online.", true};
    if (!hasDestination)
        return {"Choose the MIDI output to the PCM in Device first.", false};
    if (deviceBeingRead)
        return {"The PCM is being read; Send is available when it finishes.", false};
    if (stillSendingBank)
        return {"The PCM is still sending " + *stillSendingBank +
                    " from a cancelled read (up to 2 minutes over Bluetooth MIDI). Send is available when it finishes.",
                false};
    // No notice means that nothing blocks sending.
    return {};
}

} // namespace ostrel
