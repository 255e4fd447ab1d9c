#include "editor/session/metadata/MetadataReplies.h"

#include "MetadataRepliesSetup.h"
#include "protocol/PCM91SysEx.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ostrel {
namespace {

constexpr auto pcm91 = PCMProductID::pcm91;
constexpr auto patchable = PCMParameterType::patchable;
const PCMParameterKey five{1, 5};

using Fixture = MetadataRepliesSetup;

// One kind of reply: the pass that asks for it (its request confirmed by the output), the
// device's answer, and whether that answer reached the pass.
struct Kind {
    std::string name; // as the quarantine logs it
    std::function<void(Fixture&)> ask;
    std::function<void(Fixture&)> answer;
    std::function<bool(const Fixture&)> reached;
};

std::vector<Kind> kinds()
{
    return {
        {"Parameter Specification 0x16",
         [](Fixture& f) {
             f.specifications.begin(f.token, {{1, 0}});
             f.specificationEditor.confirm();
         },
         [](Fixture& f) {
             PCMParameterSpecification reply;
             reply.header = {pcm91, 0, 0x16};
             reply.offset = 0;
             f.replies.route(reply);
         },
         [](const Fixture& f) {
             return f.catalog.specifications().count({1, 0}) == 1;
         }},
        {"Parameter Display 0x17",
         [](Fixture& f) {
             f.displayEditor.values[five] = f.editor.values[five] = PCMParameterValue{false, 20, 0};
             const auto key = f.displays.prepare(patchable, five.offset, std::nullopt);
             ASSERT_TRUE(key);
             f.displays.send(PCM91SysEx::requestParameterDisplay(0, pcm91, patchable, five.offset), *key, {});
             f.queue.runUntilIdle();
         },
         [](Fixture& f) {
             f.replies.route(PCMParameterDisplay{{pcm91, 0, 0x17}, patchable, 5, "20 ms"});
         },
         [](const Fixture& f) {
             return f.displayTexts.shown() == ParameterDisplayTexts::Texts{{five, "20 ms"}};
         }},
        {"Custom Control Name 0x1C",
         [](Fixture& f) {
             f.namesEditor.assignments[0] = 0xE0; // Custom Control 1 on the first Soft Row slot
             f.names.begin(f.token, {{1, 0}});
             f.namesEditor.confirm();
         },
         [](Fixture& f) {
             PCMCustomControlName reply;
             reply.header = {pcm91, 0, 0x1C};
             reply.name = "Swell";
             f.replies.route(reply);
         },
         [](const Fixture& f) {
             return f.namesEditor.names == std::map<uint8_t, std::string>{{0, "Swell"}};
         }},
        // Unasked, a Soft Row Assignment is a change made on the front panel, which is followed.
        {"Soft Row Assignment 0x12", [](Fixture& f) { f.context.sound->softRowAssignments.assign(10, 0x10); },
         [](Fixture& f) {
             f.replies.route(PCMSoftRowAssignment{{pcm91, 0, 0x12}, 0, 1, 2});
         },
         [](const Fixture& f) {
             return f.softRowEditor.frontPanelSlots == std::vector<std::pair<int, uint8_t>>{{0, 0x12}};
         }},
        // A catalogue that does not name its algorithm answers the request of the discovery.
        {"Soft Row Display 0x24",
         [](Fixture& f) {
             f.softRowDisplays.beginPreflight(f.token);
             f.softRowDisplayEditor.confirm();
         },
         [](Fixture& f) {
             f.replies.route(PCMSoftRowDisplay{{pcm91, 0, 0x24}, 127, {{1, 2, "Decay"}}, {}});
         },
         [](const Fixture& f) {
             // The catalogue is shown and its request's lane moves on to the Soft Row Assignments.
             return f.editor.softRowCatalogues.size() == 1 && f.softRowDisplayEditor.quietWaits.size() == 1;
         }},
    };
}

TEST(MetadataReplies, EachReplyReachesThePassThatAskedForIt)
{
    for (const auto& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        Fixture f;
        kind.ask(f);
        ASSERT_FALSE(kind.reached(f));
        kind.answer(f);
        EXPECT_TRUE(kind.reached(f));
    }
}

// The context changed while these requests were out: their answers may belong to the old one.
TEST(MetadataReplies, AReplyTheQuarantineHoldsBackReachesNoPass)
{
    for (const auto& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        Fixture f;
        kind.ask(f);
        f.quarantineEditor.lateReplies = true;
        f.quarantine.arm();
        kind.answer(f);
        EXPECT_FALSE(kind.reached(f));
        EXPECT_TRUE(
            f.context.logged("Discarded late " + kind.name + " during the cross-algorithm metadata quarantine"));
    }
}

// Right after an Undo/Redo changed the context, a specification or a catalogue is not taken.
TEST(MetadataReplies, AfterAnUndoTheSpecificationAndTheCatalogueAreIgnoredForAMoment)
{
    const std::map<std::string, std::string> ignored{
        {"Parameter Specification 0x16", "Ignored stale parameter specification after context Undo/Redo"},
        {"Soft Row Display 0x24", "Ignored stale Soft Row reply after context Undo/Redo"},
    };
    for (const auto& kind : kinds()) {
        const auto line = ignored.find(kind.name);
        if (line == ignored.end())
            continue;
        SCOPED_TRACE(kind.name);
        Fixture f;
        kind.ask(f);
        f.quarantine.ignoreRepliesUntil(f.context.now() + 1);
        kind.answer(f);
        EXPECT_FALSE(kind.reached(f));
        EXPECT_TRUE(f.context.logged(line->second));
    }
}

} // namespace
} // namespace ostrel
