#pragma once

#include "../FakeDeviceLink.h"
#include "editor/session/reading/ProgramSelection.h"

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// The session around program selection as a test sets it up: the route and its proof, the
// device's program as the identity believes it, a scalar write the test says is still sending,
// the read lane's state, and the Program Changes on the wire until the test confirms them. It
// keeps the reads a selection asked for.
class FakeProgramSelectionEditor : public ProgramSelection::Editor, public FakeDeviceLink {
public:
    bool follows = true;
    bool scalarSending = false;
    bool laneIdle = true;
    struct Sent {
        uint8_t bank = 0;
        uint8_t program = 0;
        MIDISendCompletion done;
    };
    std::vector<Sent> wire;
    struct PresetRead {
        PCMLibraryPreset preset;
        std::optional<PCMProductID> product;
        std::optional<uint8_t> deviceID;
        bool retries = false;
        friend bool operator==(const PresetRead&, const PresetRead&) = default;
    };
    std::vector<PresetRead> presetReads;
    std::vector<int> quietReads; // by Follow generation
    int supersessions = 0;

    bool followsDevice() const override { return follows; }
    // A proven VOR 91 is the product the link reports.
    std::optional<PCMProductID> provenProduct() const override
    {
        return vor91 ? std::optional(PCMProductID::pcm91) : std::nullopt;
    }
    PCMLibraryPreset listedPreset(uint8_t bank, uint8_t program) const override
    {
        return PCMLibraryPreset{bank, program, "", ""};
    }

    void forgetRegisterConfirmation() override {}
    void forgetLoadedLibraryPreset() override {}
    void forgetFactoryBase() override {}

    void selectingProgram(uint8_t) override {}
    void sendProgramChange(uint8_t bank, uint8_t program, int, MIDISendCompletion completion) override
    {
        wire.push_back({bank, program, std::move(completion)});
    }

    void cancelCreativeStarts(const std::string&) override {}
    void forgetDeviceDisplayValues() override {}
    void retireStartupRead(const std::string&) override {}
    bool cancelScalarTransition() override { return scalarSending; }
    bool cancelSnapshotRecall(uint8_t, uint8_t) override { return false; }
    void cancelCreativeFinalState() override {}
    void supersedePresetOperations() override { ++supersessions; }
    void forgetRedoSteps() override {}
    void updateUndoRedo() override {}
    bool scalarMayBeSending() const override { return scalarSending; }

    bool readMayGoWithoutQuietWait() const override { return laneIdle; }
    void leaveComparisonSnapshot() override {}
    void readWhenQuiet(int generation, const std::optional<PCMLibraryPreset>&) override
    {
        quietReads.push_back(generation);
    }
    void readPCM() override {}
    void readPreset(const PCMLibraryPreset& preset, std::optional<PCMProductID> product,
                    std::optional<uint8_t> deviceID, bool retries) override
    {
        presetReads.push_back({preset, product, deviceID, retries});
    }
};

} // namespace ostrel
