#pragma once

#include "../FakeDeviceLink.h"
#include "editor/session/reading/ReadQuiescence.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// The owners around a read's quiet wait as a test sets them up: whether a morph or a Program Change
// may still be sending, whether the owner moved on, the Program Changes the wait sends (answered when the test
// chooses), and how the wait ended.
class FakeReadQuiescenceEditor : public ReadQuiescence::Editor, public FakeDeviceLink {
public:
    bool morphSending = false;
    bool programChangeSending = false;
    bool readingLoadedPreset = false;
    std::optional<std::string> stale; // why the owner no longer wants its read
    std::optional<uint8_t> bank = 0;  // the wire bank; none when the preset may not be addressed
    bool creativeRecovers = false;
    QuietReadFormat format;

    std::vector<uint64_t> expectedLoads;
    std::vector<PCMLibraryPreset> heldLoads;
    int readsGaveWay = 0;
    struct Selection {
        uint8_t wireBank = 0;
        uint8_t program = 0;
        MIDISendCompletion done;
    };
    std::vector<Selection> selections;
    std::vector<uint64_t> failedLoads;
    std::vector<PresetReadQuiescenceOwner> presetReads;
    int libraryLoadsDropped = 0;
    std::vector<std::pair<PresetReadQuiescenceOwner, UUID>> armed;
    struct Expiry {
        PresetReadQuiescenceOwner owner;
        bool incomplete = false;
        std::string reason;
    };
    std::vector<Expiry> expiries;
    std::vector<PresetReadQuiescenceOwner> stops;

    bool morphMaySend() const override { return morphSending; }
    bool programChangeOnItsWay() const override { return programChangeSending; }
    bool readsLoadedPreset() const override { return readingLoadedPreset; }
    void expectLoadRead(uint64_t generation) override { expectedLoads.push_back(generation); }
    void holdLibraryLoad(const PCMLibraryPreset& preset, std::function<void()>) override { heldLoads.push_back(preset); }
    void readGaveWay() override { ++readsGaveWay; }
    std::optional<std::string> staleReason(const PendingPresetReadQuiescence&) const override { return stale; }
    std::optional<uint8_t> wireBank(uint8_t, uint8_t, const std::string&) override { return bank; }
    void selectProgram(uint8_t wire, uint8_t program,
                       std::function<void(const std::optional<std::string>& error)> selected) override
    {
        selections.push_back({wire, program, [selected = std::move(selected)](const MIDISendResult& result) {
                                  selected(result.failed() ? std::optional(result.errorDescription()) : std::nullopt);
                              }});
    }
    bool recoverCreativeLoad(uint64_t, const std::string&) override { return creativeRecovers; }
    void failLoad(uint64_t generation) override { failedLoads.push_back(generation); }
    QuietReadFormat readFormat(const PendingPresetReadQuiescence&) const override { return format; }
    void readLoadedPreset(const PendingPresetReadQuiescence& record, const QuietReadFormat&) override
    {
        presetReads.push_back(record.owner);
    }
    void dropPendingLibraryLoad() override { ++libraryLoadsDropped; }
    void readArmed(PresetReadQuiescenceOwner owner, const UUID& token) override { armed.emplace_back(owner, token); }
    void expired(const PendingPresetReadQuiescence& record, bool incomplete, const std::string& reason) override
    {
        expiries.push_back({record.owner, incomplete, reason});
    }
    void stopped(PresetReadQuiescenceOwner owner) override { stops.push_back(owner); }
};

} // namespace ostrel
