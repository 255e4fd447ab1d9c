/*
 * Feeds decoded device replies to the Library and checks where they land: the preset list, a
 * waiting name probe and the cache of dumped effects. Bank numbers in replies depend on the
 * product, so they are translated to Library banks before anything is looked up. The probe, list
 * and cache are shared with the replies under test, which lets a test see one reply's effect on
 * all three.
 */
#include "editor/session/library/LibraryReplies.h"

#include "LibraryRigs.h"
#include "editor/session/library/LibraryScans.h"
#include "editor/session/library/RegisterBankCache.h"
#include "protocol/PCM91SysEx.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

struct Fixture : NameProbesFixture {
    // Starts with a placeholder at 9:1, so a changed name there must have come from a reply.
    Fixture() { scans.putPreset({9, 1, "Register slot", "User register"}); }

    // Probes R0 0.1; the load it resumes lands in `loaded`.
    void probe()
    {
        ASSERT_TRUE(probes.probe({9, 1, "Register slot", "User register"},
                                 [this](const PCMLibraryPreset& p) { loaded.push_back(p); }));
        // Lets the probe's queued work finish, so that the name arrives while the slot is being
        // waited for.
        queue.runUntilIdle();
    }
    void nameArrives(PCMProductID product, uint8_t wireBank, const std::string& name)
    {
        // The program is fixed at 1 and the bank is passed as the device numbers it, before
        // translation.
        replies.effectInformationArrived(
            {{product, 0, PCM91SysEx::effectInformationMessageID}, wireBank, 1, "Hall", name}, std::nullopt);
    }
    const PCMLibraryPreset* entry(uint8_t bank, uint8_t program) const { return listedEntry(scans, bank, program); }

    LibraryReplies replies{scans, probes, cache};
    std::vector<PCMLibraryPreset> loaded;
};

TEST(LibraryReplies, ConfigurationBanksBecomeLibraryBanks)
{
    // A PCM 90 numbers R0 and R1 as banks 5 and 6; a VOR 91 uses 9 and 10, so its 5 and 6 stay
    // factory banks. No bank lists more than 50 programs.
    using Bank = PCMSystemConfiguration::Bank;
    // The 99 is cut to 50 while 49 and 50 pass unchanged; bank 7 keeps its number on both
    // products, and the flag is carried over as it is.
    const std::vector<Bank> reported{{5, 99, false}, {6, 49, false}, {7, 50, true}};
    const PCMSysExHeader pcm90{PCMProductID::pcm90, 0, PCM91SysEx::systemConfigurationMessageID};
    const PCMSysExHeader vor91{PCMProductID::pcm91, 0, PCM91SysEx::systemConfigurationMessageID};
    EXPECT_EQ(LibraryReplies::configurationBanks(reported, pcm90),
              (std::vector<PCMLibraryBank>{{9, 50, false}, {10, 49, false}, {7, 50, true}}));
    EXPECT_EQ(LibraryReplies::configurationBanks(reported, vor91),
              (std::vector<PCMLibraryBank>{{5, 50, false}, {6, 49, false}, {7, 50, true}}));
}

// Wire bank 9 from one product and 5 from the other both mean slot 9:1, so either reply must
// resume the load under the stored name and end the wait.
TEST(LibraryReplies, ANameAnswersTheProbeWaitingForItsSlotOnEitherProduct)
{
    for (const auto& [product, wireBank] :
         {std::pair{PCMProductID::pcm91, uint8_t(9)}, {PCMProductID::pcm90, uint8_t(5)}}) {
        SCOPED_TRACE(int(wireBank));
        Fixture f;
        f.probe();
        f.nameArrives(product, wireBank, "Stored Name");
        EXPECT_EQ(f.loaded, (std::vector<PCMLibraryPreset>{{9, 1, "Stored Name", "Hall"}}));
        ASSERT_TRUE(f.entry(9, 1));
        EXPECT_EQ(f.entry(9, 1)->name, "Stored Name");
        EXPECT_FALSE(f.probes.awaits("9:1"));
    }
}

// "New Name" contradicts the cached "Old Name" at 9:1, so that effect is dropped; 9:2 was not
// named in the reply and stays.
TEST(LibraryReplies, AnUnaskedNameIsListedAndForgetsOnlyTheCachedEffectItContradicts)
{
    Fixture f;
    f.cache.putDumpedEffect("9:1", PCMEffect{.name = "Old Name"});
    f.cache.putDumpedEffect("9:2", PCMEffect{.name = "Kept"});
    f.nameArrives(PCMProductID::pcm91, 9, "New Name");
    EXPECT_FALSE(f.cache.hasDumpedRegisterEffect(9, 1));
    EXPECT_TRUE(f.cache.hasDumpedRegisterEffect(9, 2));
    EXPECT_EQ(f.entry(9, 1)->name, "New Name");
    // No probe was started, so the name updates the list without resuming a load.
    EXPECT_TRUE(f.loaded.empty());
}

} // namespace
} // namespace ostrel
