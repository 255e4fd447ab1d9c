#include "LiveStage.h"

#include "editor/controls/PCM91SliderController.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A drag of a parameter card's slider sends previews while the pointer moves and one write at its
// end, which a repeat of the last preview drops. The device may refuse any of them with a Failure
// that names no message. Each case has it refuse one; once the session is quiet, the editor shows
// what the device holds, and what the user is told names the value the device refused.

namespace ostrel {
namespace {
using namespace e2e;

constexpr auto type1 = PCMParameterType::patchable;
constexpr int level = 12; // Level · Reverb, 0-100, 30 on the device and in the editor

// The slider of Level's card, wired to the session as the card wires it: a drag is a gesture the
// session begins, previews, commits or ends (restoring on a cancel that asks for it), and the card
// gives the slider the session's value on every refresh, which ends a drag the value moved under.
struct CardSlider {
    EditorSessionView& v;
    EditorParameterMetadata metadata;
    std::unique_ptr<PCM91SliderController> slider;

    explicit CardSlider(EditorSessionView& view) : v(view)
    {
        for (const auto& m : v.editorMetadata())
            if (m.key == PCMParameterKey{rawValue(type1), level})
                metadata = m;
        EXPECT_EQ(metadata.key.offset, level) << "Level is described";
        PCM91SliderController::Transaction t;
        t.begin = [this] { return v.beginExpertParameterGesture(type1, level); };
        t.preview = [this](const UUID& g, double p) {
            v.previewExpertParameter(type1, level, plain(metadata.rawValue(p)), g);
        };
        t.commit = [this](const UUID& g, double p) {
            v.commitExpertParameterDrag(type1, level, plain(metadata.rawValue(p)), g);
        };
        t.cancel = [this](const UUID& g, bool restore) { v.endExpertParameterGesture(g, restore); };
        t.showPreviewValue = [](std::optional<double>) {};
        t.apply = [](double) {};
        slider = std::make_unique<PCM91SliderController>(metadata.sliderPosition(shown()), 0.0,
                                                         metadata.sliderMaximum(), 1.0, std::move(t));
    }

    uint16_t shown() const { return v.parameterValue(type1, level)->absoluteValue(); }
    void refresh() { slider->setSourceValue(metadata.sliderPosition(shown())); }
    double width() const { return metadata.sliderMaximum() + 12; }
    double x(uint16_t raw) const { return 6 + metadata.sliderPosition(raw); }
    void down(uint16_t raw)
    {
        slider->pointerDown(x(raw), width());
        refresh();
    }
    void drag(uint16_t raw)
    {
        slider->pointerDragged(x(raw), width());
        refresh();
    }
    void up(uint16_t raw)
    {
        slider->pointerUp(x(raw), width());
        refresh();
    }
};

// Level's stage: the device answers every display request, so that its only Failure is the
// refused value's.
struct DragStage : LiveStage {
    DragStage() : LiveStage([](EmulatorSession& h) { h.device.displaysEveryValue = true; }) {}
    CardSlider card{v};
    int unmatchedBefore = h.loggedCount("Unmatched PCM Failure response");
    size_t stepsBefore = steps();

    // Pressed on 30, then moved through `values` one every 50 ms, the card refreshing in between.
    void dragThrough(const std::vector<uint16_t>& values)
    {
        card.down(30);
        for (const auto value : values) {
            card.drag(value);
            h.advance(0.05);
            card.refresh();
        }
    }
    void refuse(uint16_t value)
    {
        h.device.refuseValueWrite([value](const PCM91Message& m, int) {
            const auto* write = std::get_if<PCMParameterValueMessage>(&m);
            return write && write->offset == level && write->value == plain(value);
        });
    }
    void awaitQuiet()
    {
        h.advanceUntil([&] { return h.queue.now() - h.device.receivedAt.back() >= 3; }, 60);
        card.refresh();
    }
    std::vector<uint16_t> levelsHeard() const
    {
        std::vector<uint16_t> heard;
        for (const auto& m : values())
            if (m.offset == level)
                heard.push_back(m.value.absoluteValue());
        return heard;
    }
};

const std::vector<uint16_t> upTo60{35, 40, 45, 50, 55, 60};
const std::string refusedDuringTheDrag =
    "PCM refused a value of Level \u00B7 Reverb during the drag; the value the drag ends with goes to the PCM at its end.";
const std::string refusedAndKept =
    "PCM refused the new value of Level \u00B7 Reverb; the editor shows the value the PCM kept.";

TEST(RefusedDrag, TheEditorShowsWhatTheDeviceHoldsAndTellsWhichValueWasRefused)
{
    struct Case {
        const char* name;
        std::function<void(DragStage&)> drag;
        std::optional<uint16_t> ends;     // Level as the device and the editor end; none: either's
        std::optional<std::string> error; // none: nothing to tell, the device holds the drag's value
        std::string logged;
        size_t newSteps;
    };
    const Case cases[] = {
        {"a preview mid-drag; the later ones and the commit are taken",
         [](DragStage& s) {
             s.refuse(45);
             s.dragThrough(upTo60);
             s.card.up(60);
         },
         60, refusedDuringTheDrag, "PCM refused a drag preview of Level \u00B7 Reverb", 1},
        {"the last preview, let go at once: the commit goes although it repeats it",
         [](DragStage& s) {
             s.refuse(60);
             s.dragThrough(upTo60);
             s.card.up(60);
         },
         60, refusedDuringTheDrag, "PCM refused a drag preview of Level \u00B7 Reverb", 1},
        {"the commit after a pause, which repeats the last preview the device took",
         [](DragStage& s) {
             s.dragThrough(upTo60);
             s.h.advance(0.4);
             s.refuse(60);
             s.card.up(60);
         },
         60, std::nullopt, "PCM refused one of two equal values of Level \u00B7 Reverb; it holds that value either way",
         1},
        {"the commit of a value whose preview was still waiting",
         [](DragStage& s) {
             s.dragThrough(upTo60);
             s.card.drag(62);
             s.h.advance(0.01);
             s.refuse(64);
             s.card.up(64);
         },
         std::nullopt, refusedAndKept, "PCM refused a live value write of Level \u00B7 Reverb", 0},
        {"the preview back where the drag began, whose commit a repeat would drop",
         [](DragStage& s) {
             s.refuse(30);
             s.dragThrough({35, 40, 45, 40, 35, 30});
             s.card.up(30);
         },
         30, refusedDuringTheDrag, "PCM refused a drag preview of Level \u00B7 Reverb", 0},
        {"a preview, then the slider disabled mid-drag puts the value back",
         [](DragStage& s) {
             s.refuse(45);
             s.dragThrough(upTo60);
             s.card.slider->setEnabled(false);
         },
         30, refusedDuringTheDrag, "PCM refused a drag preview of Level \u00B7 Reverb", 0},
        {"the write that puts the value back after the slider was disabled",
         [](DragStage& s) {
             s.dragThrough(upTo60);
             s.h.advance(0.4);
             s.refuse(30);
             s.card.slider->setEnabled(false);
         },
         std::nullopt, refusedAndKept, "PCM refused a live value write of Level \u00B7 Reverb", 0},
        {"the last preview, its Failure late, after the commit its repeat dropped",
         [](DragStage& s) {
             s.dragThrough({35, 40, 45, 50, 55});
             s.refuse(60);
             s.h.device.replyDelay = 0.2;
             s.card.drag(60);
             s.h.advance(0.05);
             s.card.up(60);
         },
         std::nullopt, refusedAndKept, "PCM refused a live value write of Level \u00B7 Reverb", 0},
        {"the last preview, its Failure late, after the commit that repeated it went",
         [](DragStage& s) {
             s.dragThrough({35, 40, 45, 50, 55});
             s.refuse(60);
             s.h.device.replyDelay = 0.4;
             s.card.drag(60);
             s.h.advance(0.3);
             s.card.up(60);
         },
         60, std::nullopt, "PCM refused one of two equal values of Level \u00B7 Reverb; it holds that value either way",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DragStage s;
        c.drag(s);
        s.awaitQuiet();

        ASSERT_TRUE(s.h.device.refusedValueWrite) << "the device refused a value";
        const auto held = s.h.device.currentEditBuffer.type1Parameters[level].absoluteValue();
        EXPECT_EQ(s.card.shown(), held) << "the editor shows what the device holds; heard " << s.levelsHeard().size();
        EXPECT_EQ(s.v.effect()->type1Parameters, s.h.device.currentEditBuffer.type1Parameters);
        if (c.ends)
            EXPECT_EQ(held, *c.ends);
        EXPECT_FALSE(s.card.slider->activeDrag()) << "the drag is over";
        EXPECT_EQ(s.v.errorText(), c.error);
        EXPECT_TRUE(s.h.logged(c.logged)) << logText(s.h);
        EXPECT_EQ(s.h.loggedCount("Unmatched PCM Failure response"), s.unmatchedBefore)
            << "the Failure is the refused value's, not an optional request's";
        EXPECT_EQ(s.steps() - s.stepsBefore, c.newSteps);
    }
}

} // namespace
} // namespace ostrel
