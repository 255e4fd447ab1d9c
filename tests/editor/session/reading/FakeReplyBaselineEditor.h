#pragma once

#include "editor/session/reading/ReplyBaseline.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// The identity state a reply's baseline writes, as a test reads it back: the baseline, the factory
// base, the searches for a found factory origin and the recoveries offered.
class FakeReplyBaselineEditor : public ReplyBaseline::Editor {
public:
    struct Offer {
        PCMStateRecovery::Reason reason;
        KeptEdit kept;
        std::string differences;
    };

    std::optional<PCMEffect> baseline;
    std::optional<PCMLibraryPreset> factoryBase;
    std::optional<PCMLibraryPreset> foundOrigin;              // what the baseline was found to be modified from
    std::vector<std::pair<std::string, bool>> originSearches; // the sound's name, whether searched
    int originsForgotten = 0;
    std::vector<Offer> offers;

    void setBaseline(const PCMEffect& sound) override { baseline = sound; }
    std::optional<PCMLibraryPreset> activeFactoryBase() const override { return factoryBase; }
    // Only a factory bank is a factory base.
    void updateActiveFactoryBase(const std::optional<PCMLibraryPreset>& preset) override
    {
        factoryBase = preset && preset->bank < 9 ? preset : std::nullopt;
    }
    void recordFoundFactoryOrigin(const PCMEffect& received, bool searching) override
    {
        originSearches.emplace_back(received.name, searching);
    }
    void forgetFoundFactoryOrigin() override { ++originsForgotten; }
    void refreshActiveFactoryBaseFromFoundOrigin(bool enabled) override
    {
        if (enabled && !factoryBase)
            factoryBase = foundOrigin;
    }
    void offerRecovery(PCMStateRecovery::Reason reason, const KeptEdit& kept, const std::string& text) override
    {
        offers.push_back({reason, kept, text});
    }
};

} // namespace ostrel
