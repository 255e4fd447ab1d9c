#include "editor/session/EditorSessionIngressEditor.h"

#include "editor/session/EditorSession.h"

#include <fmt/format.h>

namespace ostrel {

ReceivedSysExCorrelation EditorSessionIngressEditor::correlationAtArrival(const std::vector<uint8_t>& bytes)
{
    return session_.correlationAtArrival(bytes);
}

void EditorSessionIngressEditor::dispatch(const PCM91Message& message, size_t byteCount,
                                          const ReceivedSysExCorrelation& correlation)
{
    session_.dispatchMessage(message, byteCount, correlation);
}

void EditorSessionIngressEditor::reject(const std::exception& error, const std::vector<uint8_t>& bytes,
                                        const ReceivedSysExCorrelation& correlation)
{
    session_.handleRejectedSysEx(error, bytes, correlation);
}

bool EditorSessionIngressEditor::transportIsReceiving() const
{
    return session_.transport().isReceivingSysEx() || session_.transport().bufferedSysExByteCount() > 0;
}

Seconds EditorSessionIngressEditor::decodeDelay() const
{
    return session_.timings().sysExDecodeDelay;
}

std::function<void(std::function<void()>)> EditorSessionIngressEditor::mainQueueHandBack()
{
    return [weak = session_.weak_from_this(), queue = &session_.mainQueue()](std::function<void()> work) {
        queue->async([weak, work = std::move(work)] {
            if (auto alive = weak.lock())
                work();
        });
    };
}

bool EditorSessionIngressEditor::isOffline() const
{
    return session_.offlineMode();
}

int EditorSessionIngressEditor::midiChannel() const
{
    return session_.midiChannel();
}

int EditorSessionIngressEditor::adjustFeedbackCC() const
{
    return session_.adjustFeedbackCC();
}

bool EditorSessionIngressEditor::followsDevice() const
{
    return session_.followHardwareChanges();
}

std::optional<uint8_t> EditorSessionIngressEditor::devicePresetBank() const
{
    const auto& preset = session_.identity_.devicePreset();
    return preset ? std::optional<uint8_t>(preset->bank) : std::nullopt;
}

bool EditorSessionIngressEditor::consumeAdjustEcho(uint8_t value)
{
    return session_.consumeAdjustEcho(value);
}

void EditorSessionIngressEditor::adjustReceived(uint8_t value)
{
    auto& s = session_;
    if (const auto& current = s.effect()) {
        PCMEffect changed = *current;
        changed.adjust.lastValue = value;
        s.setEffect(changed);
        s.refreshDirtyState();
        s.refreshControlDisplays(PCMCustomControl::adjustID, value);
    }
}

void EditorSessionIngressEditor::frontPanelProgramChange(uint8_t bank, uint8_t program, const std::string& description)
{
    session_.programSelection_.frontPanelChanged(bank, program, bank, bank == 5 || bank == 6, std::nullopt,
                                                 std::nullopt, description);
}

void EditorSessionIngressEditor::programChangeWithoutBank(uint8_t program)
{
    session_.programSelection_.awaitReadback();
    session_.programSelection_.follow(std::nullopt, fmt::format("program {}", program), false);
}

} // namespace ostrel
