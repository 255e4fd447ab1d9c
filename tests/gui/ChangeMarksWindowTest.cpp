/*
 * Drives the editor window against an emulated device and checks that a changed parameter hidden
 * behind a ✱ marks that star on the Go page and in the Pro matrix until undo restores it. The
 * fixture gives the emulator a preset with a known Delay, waits until the session has read it,
 * then hands over the metadata and Soft Row that the pages are built from. The test edits through
 * the session's view adapter and watches two ends: the emulator's edit buffer and the star
 * controllers. Changes arrive through the message loop, so the steps wait on a condition with a
 * timeout.
 */
#include "EmulatorWindow.h"

#include "devicemap/DeviceMap.h"
#include "devicemap/SyntheticDeviceMap.h"
#include "editor/presentation/CantorelPresentationModel.h"
#include "editor/presentation/EffectEditorState.h"
#include "editor/session/EditorSessionViewAdapter.h"
#include "ui/controls/PCM91SubParameterStar.h"
#include "ui/edit/EffectEditorView.h"
#include "ui/edit/SimpleSoftRowView.h"
#include "ui/parameters/ParameterSectionsView.h"
#include "ui/parameters/ProPagesView.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using test::runMessageLoopUntil;

constexpr uint8_t concertHall = 3;
// The second number of delay, 1, is also its index in type1Parameters and in setType1Value below.
const PCMParameterKey mix{1, 0}, delay{1, 1}, size{1, 10};

// The window on the emulated VOR 91 holding a Hall whose edit matrix has two cells in its Reverb
// row: "Mix", which holds Mix and, behind its ✱, Delay; and "Size". The device's Soft Row points
// its first entry at the Mix cell.
struct ChangeMarksWindow : test::EmulatorWindow {
    void SetUp() override
    {
        ASSERT_TRUE(useMillisecondsDeviceMap(concertHall, [](testsupport::SyntheticDeviceMap& map) {
            for (auto& algorithm : map.document.algorithms)
                if (algorithm.id == concertHall)
                    algorithm.softRowDictionary.entries = {{0, 0, "Reverb Mix"}, {0, 1, "Reverb Size"}};
        }));

        device->currentEditBuffer = VOR91Emulator::makeEffect("Hall", concertHall);
        // Delay starts at 20 before the shell exists, so 20 is the loaded value that undo has to
        // bring back after the test sets 60.
        device->currentEditBuffer.type1Parameters[1] = PCMParameterValue::fromAbsoluteValue(20);
        describeEveryParameter(device->currentEditBuffer);
        shell = std::make_unique<Ostrel91Shell>(services());
        ASSERT_TRUE(
            runMessageLoopUntil([&] { return session().effect() && session().effect()->name == "Hall"; }, 15.0));
        // Discovery has to finish before the hand-made metadata goes in below, or the two could
        // overlap.
        ASSERT_TRUE(awaitMetadataDiscovery());

        // What the device described of the Reverb row; the matrix lays it out.
        std::vector<EditorParameterMetadata> metadata;
        uint16_t index = 0;
        for (const auto& [key, name] : {std::pair{mix, "Mix"}, std::pair{delay, "Delay"}, std::pair{size, "Size"}}) {
            EditorParameterMetadata m;
            m.key = key;
            m.rowName = "Reverb";
            m.parameterName = name;
            m.maximumValue = 100;
            // Mix, Delay and Size get 0, 1 and 2, following the order of the list above.
            m.destinationListIndex = index++;
            m.cameFromDevice = true;
            metadata.push_back(m);
        }
        session().setEditorMetadata(metadata);
        ASSERT_TRUE(runMessageLoopUntil([&] { return view().pcmMatrixLayout().has_value(); }, 5.0));
        auto& softRow = session().softRowPresentation();
        softRow.catalog = std::vector<PCMSoftRowDescriptor>{{0, 0, "Reverb Mix"}};
        softRow.presetAssignments = std::vector<std::optional<uint8_t>>{0x00};
    }

    void TearDown() override
    {
        // The window goes first, while the device map it was opened with is still installed. The
        // map is shared, so it is then removed to keep it from reaching the next test.
        EmulatorWindow::TearDown();
        DeviceMap::replaceShared(nullptr);
    }

    // Looks the page up anew on each call and gives null when another page is open. The star
    // helpers pass that null on, which is why the wait conditions test the pointer before using
    // it.
    EffectEditorView* edit() { return dynamic_cast<EffectEditorView*>(shell->content().page()); }
    PCM91SubParameterStar* goStar() { return edit() ? edit()->goPage().subParameterStar(0) : nullptr; }
    PCM91SubParameterStar* proStar()
    {
        auto* pages = edit() ? edit()->proPages() : nullptr;
        return pages && pages->sections() ? pages->sections()->subParameterStar(mix) : nullptr;
    }
    uint16_t delayOnDevice() const { return device->currentEditBuffer.type1Parameters[1].absoluteValue(); }
};

TEST_F(ChangeMarksWindow, AChangedHiddenParameterMarksItsCellOnBothPagesAndUndoClearsTheMarks)
{
    shell->window().setSize(1440, 900);
    shell->presentation().setPreferredViewMode(CantorelViewMode::expert);
    ASSERT_TRUE(runMessageLoopUntil([&] { return goStar() && goStar()->isShowing(); }, 5.0));
    EXPECT_FALSE(goStar()->controller().marksChange());
    EXPECT_EQ(goStar()->controller().others(), std::vector<std::string>{"Delay"});

    // Delay, which only the ✱ shows, moves on the device.
    view().setType1Value(1, PCMParameterValue::fromAbsoluteValue(60));
    ASSERT_TRUE(runMessageLoopUntil([&] { return delayOnDevice() == 60; }, 5.0));
    ASSERT_TRUE(runMessageLoopUntil([&] { return goStar() && goStar()->controller().marksChange(); }, 5.0));
    EXPECT_NE(goStar()->getTooltip().indexOf(juce::String::fromUTF8("A white ✱")), -1);
    screenshot("go-page-changed-star.png");

    // The Pro matrix marks the same cell.
    edit()->state().selectMode(CantorelDetailMode::expert);
    edit()->state().selectPage(0);
    ASSERT_TRUE(runMessageLoopUntil([&] { return proStar() && proStar()->isShowing(); }, 5.0));
    EXPECT_TRUE(proStar()->controller().marksChange());
    screenshot("pro-matrix-changed-star.png");

    // Undo brings Delay back on the device and clears both marks.
    EXPECT_TRUE(press(juce::KeyPress('z', juce::ModifierKeys::ctrlModifier, 0)));
    ASSERT_TRUE(runMessageLoopUntil([&] { return delayOnDevice() == 20; }, 5.0)) << delayOnDevice();
    ASSERT_TRUE(runMessageLoopUntil([&] { return proStar() && !proStar()->controller().marksChange(); }, 5.0));
    // The Go star is read while the Pro matrix is open, so this asks for its mark but not for
    // isShowing().
    EXPECT_TRUE(runMessageLoopUntil([&] { return goStar() && !goStar()->controller().marksChange(); }, 5.0));
}

} // namespace
} // namespace ostrel
