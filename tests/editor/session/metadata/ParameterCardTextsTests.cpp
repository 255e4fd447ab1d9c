/*
 * Checks which text a parameter card shows and when a missing one makes it ask the device. A VOR
 * 91 sound takes its text from the map, a PCM 90 sound falls back to what the device said before,
 * and a dash is shown when neither has one. The tests then count sends, retries and notices on the
 * fake hosts to see whether showing the dash also started a request.
 */
#include "editor/session/metadata/ParameterCardTexts.h"

#include "../FakeDeviceLink.h"
#include "DisplayReadsAround.h"
#include "FakeMetadataHost.h"
#include "QueueContext.h"
#include "devicemap/SyntheticDeviceMap.h"
#include "editor/session/metadata/DeviceMapMetadata.h"
#include "editor/session/metadata/OfflineValueTexts.h"
#include "editor/session/metadata/ParameterDisplayReads.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"
#include "emulator/VOR91Emulator.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

namespace ostrel {
namespace {

constexpr uint8_t algorithm = 3;
const PCMParameterKey wet{1, 0}, five{1, 5};
const PCMParameterValue fifty = PCMParameterValue::fromAbsoluteValue(50);

// A sound of an algorithm the map knows, its values the device's own; its texts stand for the
// device's only when it is a VOR 91's.
struct Fixture {
    explicit Fixture(PCMProductID product)
    {
        context.map = testsupport::sharedCompleteMap();
        context.sound = VOR91Emulator::makeEffect("Edited", algorithm);
        context.product = product;
        display.context->algorithmID = algorithm;
        texts.setValuesAreTheDevicesOwn(true);
    }
    // The device said `text` for `value` of `key`.
    void remember(const PCMParameterKey& key, const PCMParameterValue& value, const std::string& text)
    {
        // The memory takes a label only for a value it expects, so the expectation must be entered
        // first. Both steps are asserted, as a text that was not stored would make the later
        // checks meaningless.
        auto& memory = texts.memory();
        ASSERT_TRUE(memory.expectLabel({algorithm, key, value.tempoMode, value.lowByte, value.highByte}));
        ASSERT_TRUE(memory.acceptLabel(text, algorithm, key));
    }

    ManualMainQueue queue{100};
    QueueContext context{queue};
    FakeMetadataHost map;
    DeviceMapMetadata deviceMap{context, map};
    OfflineValueTexts offline{context, deviceMap};
    DisplayReadsAround around{context, queue};
    ParameterDisplayTexts& texts = around.texts;
    FakeMetadataHost display{queue};
    // The reads and the refresh need each other, so the refresh is named here before it is
    // constructed. It may be referred to at this point, but nothing may be called on it until the
    // fixture is complete.
    ParameterDisplayReads reads{context, display, display, queue, around.around(refresh)};
    DisplayRefresh refresh{context, display, display, reads, texts, around.discovery()};
    FakeMetadataHost editor;
    ParameterCardTexts cards{context, editor, editor, offline, texts, refresh};
};

TEST(ParameterCardTexts, TheMapsTextStandsBeforeTheDevicesAndADashBeforeEither)
{
    Fixture vor91(PCMProductID::pcm91);
    vor91.remember(wet, fifty, "Device Wet");
    // Both sources have a text for this value, so getting the map's "a3 50%" and not "Device Wet"
    // proves which one goes first.
    EXPECT_EQ(vor91.cards.text(wet, fifty), "a3 50%");
    EXPECT_EQ(vor91.cards.knownText(PCMParameterType::patchable, wet.offset, fifty), "a3 50%");

    Fixture pcm90(PCMProductID::pcm90);
    pcm90.remember(wet, fifty, "Device Wet");
    EXPECT_EQ(pcm90.cards.text(wet, fifty), "Device Wet");
    EXPECT_EQ(pcm90.cards.knownText(PCMParameterType::patchable, wet.offset, fifty), "Device Wet");
    const auto other = PCMParameterValue::fromAbsoluteValue(51);
    EXPECT_EQ(pcm90.cards.knownText(PCMParameterType::patchable, wet.offset, other), std::nullopt)
        << "a text holds for the value it was said for";
    EXPECT_TRUE(pcm90.display.sends.empty()) << "nothing asked while a text is known";

    Fixture silent(PCMProductID::pcm91);
    // Without a sound even a VOR 91 has no text: text() gives the dash, while knownText() gives no
    // value, which lets a caller tell the two apart.
    silent.context.sound.reset();
    EXPECT_EQ(silent.cards.text(wet, fifty), "—");
    EXPECT_EQ(silent.cards.knownText(PCMParameterType::patchable, wet.offset, fifty), std::nullopt);
    EXPECT_TRUE(silent.display.sends.empty());
}

TEST(ParameterCardTexts, ACardWithoutATextAsksTheDeviceWhenEditsGoLiveAndTheDisplayNeedNotWait)
{
    struct Case {
        const char* name;
        bool live;
        bool settling;
        bool wireTaken;
        size_t sends;
        int retries;
        int wentOut;
    };
    // A request goes out only when edits are live, nothing is settling and the wire is free. A
    // taken wire asks for one later retry, whereas the last two cases ask for nothing.
    const Case cases[] = {
        {"asked", true, false, false, 1, 0, 1},
        {"the wire is taken: asked again later", true, false, true, 0, 1, 0},
        {"edits stay in the editor", false, false, false, 0, 0, 0},
        {"the display waits for a settle", true, true, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(PCMProductID::pcm90);
        f.editor.live = c.live;
        if (c.settling)
            f.editor.settling.insert(five);
        f.display.taken = c.wireTaken;
        // No text was remembered for this parameter and a PCM 90 gets none from the map, so the
        // dash is returned at once in all four cases.
        EXPECT_EQ(f.cards.text(five, fifty), "—");
        EXPECT_EQ(f.display.sends.size(), c.sends);
        EXPECT_EQ(f.editor.retries, c.retries);
        EXPECT_EQ(f.editor.wentOut, c.wentOut);
    }
}

} // namespace
} // namespace ostrel
