#include "editor/session/metadata/MetadataResets.h"

#include "FakeCustomControlNameEditor.h"
#include "FakeDeviceMapMetadataEditor.h"
#include "FakeMetadataCatalogEditor.h"
#include "FakeMetadataContextEditor.h"
#include "FakeParameterDisplayEditor.h"
#include "FakeParameterSpecificationEditor.h"
#include "FakeReplyQuarantineEditor.h"
#include "FakeSoftRowAssignmentEditor.h"
#include "FakeSoftRowDisplayEditor.h"
#include "QueueContext.h"
#include "editor/session/metadata/CustomControlNameReads.h"
#include "editor/session/metadata/DeviceMapMetadata.h"
#include "editor/session/metadata/DisplayRefresh.h"
#include "editor/session/metadata/MetadataCatalog.h"
#include "editor/session/metadata/MetadataContext.h"
#include "editor/session/metadata/MetadataDiscovery.h"
#include "editor/session/metadata/MetadataReplyQuarantine.h"
#include "editor/session/metadata/MetadataWireSends.h"
#include "editor/session/metadata/ParameterDisplayReads.h"
#include "editor/session/metadata/ParameterDisplayTexts.h"
#include "editor/session/metadata/ParameterSpecificationReads.h"
#include "editor/session/metadata/SoftRowAssignmentReads.h"
#include "editor/session/metadata/SoftRowDisplayReads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel {
namespace {

// What the resets ask of the views and the live edits, counted.
class FakeResetsEditor : public MetadataResets::Editor {
public:
    int presetSoftRowsCleared = 0;
    int descriptorsCleared = 0;
    std::vector<SoftRowCatalogState> catalogStates;
    std::vector<std::string> statuses;
    std::vector<double> progress;
    int settlesForgotten = 0;

    void clearPresetSoftRows() override { ++presetSoftRowsCleared; }
    void clearSoftRowDescriptors() override { ++descriptorsCleared; }
    void setSoftRowCatalogState(SoftRowCatalogState state) override { catalogStates.push_back(std::move(state)); }
    void publishStatus(const std::string& text) override { statuses.push_back(text); }
    void setProgress(double value) override { progress.push_back(value); }
    void forgetDisplaySettles() override { ++settlesForgotten; }
};

const LiveParameterMetadataContext selected{1, PCMProductID::pcm91, 0, "in", "out"};

// An edited sound of algorithm 1 on the selected route, with every metadata pass around it and no map.
struct Fixture {
    Fixture()
    {
        context.sound = PCMEffect{};
        context.sound->algorithmID = 1;
        catalogEditor.shown = [this](std::vector<EditorParameterMetadata> entries) {
            context.metadata = std::move(entries);
        };
    }
    // A live discovery starts (it waits for the verbose display to be suspended).
    UUID discover()
    {
        discovery.refresh([](bool) {});
        return *discovery.token();
    }

    ManualMainQueue queue{100};
    QueueContext context{queue};
    FakeMetadataContextEditor discoveryEditor;
    MetadataDiscovery discovery{context, discoveryEditor};
    MetadataContext metadataContext{context, discoveryEditor, discovery};
    FakeMetadataCatalogEditor catalogEditor;
    MetadataCatalog catalog{context, catalogEditor};
    FakeReplyQuarantineEditor quarantineEditor;
    MetadataWireSends wireSends{context, [](std::vector<uint8_t>, MIDISendCompletion) {}, [] {}};
    MetadataReplyQuarantine quarantine{context, quarantineEditor, wireSends};
    FakeSoftRowAssignmentEditor softRowEditor;
    SoftRowAssignmentReads softRows{context, softRowEditor, queue};
    FakeCustomControlNameEditor namesEditor;
    CustomControlNameReads names{context, namesEditor, queue};
    FakeParameterSpecificationEditor specificationEditor;
    ParameterSpecificationReads specifications{context, specificationEditor, queue};
    FakeSoftRowDisplayEditor softRowDisplayEditor;
    SoftRowDisplayReads softRowDisplays{context, softRowDisplayEditor, queue};
    ParameterDisplayTexts displayTexts{context, [] {}};
    FakeParameterDisplayEditor displayEditor{queue};
    ParameterDisplayReads displays{context, displayEditor, queue};
    DisplayRefresh refresh{context, displayEditor, displays};
    FakeDeviceMapMetadataEditor mapEditor;
    DeviceMapMetadata deviceMap{context, mapEditor};
    FakeResetsEditor editor;
    MetadataResets resets{context,
                          editor,
                          {discovery, metadataContext, catalog, quarantine, softRows, names, specifications,
                           softRowDisplays, displayTexts, displays, refresh, deviceMap}};
};

TEST(MetadataResets, ARunningDiscoveryEndsWithItsAnswersQuarantinedAndTheReasonLogged)
{
    Fixture idle;
    idle.quarantineEditor.lateReplies = true;
    EXPECT_FALSE(idle.resets.endRunningDiscovery("Ended it"));
    EXPECT_FALSE(idle.quarantine.isArmed());
    EXPECT_FALSE(idle.context.logged("Ended it"));

    Fixture running;
    running.discover();
    running.quarantineEditor.lateReplies = true; // a request of the pass may still be answered
    EXPECT_TRUE(running.resets.endRunningDiscovery("Ended it"));
    EXPECT_FALSE(running.discovery.isRunning());
    EXPECT_TRUE(running.quarantine.isArmed());
    EXPECT_TRUE(running.context.logged("Ended it"));

    Fixture silent;
    silent.discover();
    EXPECT_TRUE(silent.resets.endRunningDiscovery());
    EXPECT_FALSE(silent.discovery.isRunning());
    EXPECT_TRUE(silent.context.logLines.empty());
}

TEST(MetadataResets, ARestoredContextIgnoresMetadataRepliesForAMoment)
{
    Fixture f;
    f.discover();
    f.resets.endDiscoveryForRestoredContext();
    EXPECT_FALSE(f.discovery.isRunning());
    EXPECT_TRUE(f.quarantine.ignoresReplies());
    f.queue.advance(0.54);
    EXPECT_TRUE(f.quarantine.ignoresReplies());
    f.queue.advance(0.02);
    EXPECT_FALSE(f.quarantine.ignoresReplies());
}

TEST(MetadataResets, ANewPresetsSoftRowsAreReadAgainAndTheOldOnesAnswersDiscardedWhileTheyMayCome)
{
    struct Case {
        const char* name;
        bool passRuns;
        bool armed;
    };
    for (const auto& c : {Case{"no Soft Row request can still be answered", false, false},
                          Case{"the assignment pass runs", true, true}}) {
        SCOPED_TRACE(c.name);
        Fixture f;
        if (c.passRuns) {
            f.context.sound->softRowAssignments.assign(size_t(SoftRowAssignmentReads::slotCount), 0x10);
            f.softRowEditor.discovery = f.context.makeToken();
            f.softRows.begin(*f.softRowEditor.discovery, {});
        }
        f.quarantineEditor.lateReplies = true; // asked, the quarantine would arm
        ASSERT_EQ(f.softRows.isRunning(), c.passRuns);
        f.resets.forgetPresetSoftRows();
        EXPECT_EQ(f.quarantine.isArmed(), c.armed);
        EXPECT_EQ(f.editor.presetSoftRowsCleared, 1);
        EXPECT_EQ(f.softRows.presetGeneration(), 1u);
        EXPECT_FALSE(f.softRows.isRunning());
        EXPECT_GT(f.softRows.ignoresRepliesUntil(), f.queue.now()) << "late answers refused a while";
    }
}

TEST(MetadataResets, ForgettingTheLiveContextForgetsWhatWasReadInIt)
{
    Fixture f;
    f.metadataContext.setLive(selected);
    f.metadataContext.markCompleted();
    f.catalog.putSpecification(PCMParameterSpecification{});
    f.displayTexts.setValuesAreTheDevicesOwn(true);
    f.displayTexts.show({1, 5}, "12 dB");
    f.resets.forgetLive();
    EXPECT_FALSE(f.metadataContext.live());
    EXPECT_TRUE(f.catalog.specifications().empty());
    EXPECT_FALSE(f.displayTexts.valuesAreTheDevicesOwn());
    EXPECT_TRUE(f.displayTexts.shown().empty());
    EXPECT_EQ(f.editor.catalogStates, std::vector<SoftRowCatalogState>{SoftRowCatalogState::idle()});
    EXPECT_EQ(f.editor.presetSoftRowsCleared, 1);
    EXPECT_EQ(f.editor.settlesForgotten, 1);
}

TEST(MetadataResets, AnotherProductLeavesTheLiveContextAndTheCatalogueIsChosenAgain)
{
    struct Case {
        const char* name;
        std::optional<LiveParameterMetadataContext> live;
        bool chosenAgain;
    };
    auto otherProduct = selected;
    otherProduct.product = PCMProductID::pcm90;
    const Case cases[] = {
        {"no live context", std::nullopt, false},
        {"the live context still holds", selected, false},
        {"the live context was of another product", otherProduct, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.discover();
        f.metadataContext.setLive(c.live);
        f.displayTexts.setValuesAreTheDevicesOwn(true);
        f.resets.sourceProductChanged();
        EXPECT_EQ(f.discovery.isRunning(), !c.chosenAgain);
        EXPECT_EQ(f.displayTexts.valuesAreTheDevicesOwn(), !c.chosenAgain);
        if (!c.chosenAgain) {
            EXPECT_TRUE(f.editor.statuses.empty());
            continue;
        }
        EXPECT_FALSE(f.metadataContext.live());
        EXPECT_EQ(f.editor.descriptorsCleared, 1);
        EXPECT_EQ(f.editor.statuses, std::vector<std::string>{"Using offline parameter catalog"});
        EXPECT_EQ(f.editor.progress, std::vector<double>{0.0});
        EXPECT_FALSE(f.context.metadata.empty()) << "the built-in catalogue";
    }
}

} // namespace
} // namespace ostrel
