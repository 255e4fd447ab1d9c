#include "PresentationTestSupport.h"
#include "ScriptedPanels.h"

#include "editor/presentation/LibraryPresetFiles.h"
#include "emulator/VOR91Emulator.h"
#include "platform/FileIO.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using presentationtest::ScriptedPanels;
using presentationtest::SessionHarness;

struct PresetFilesFixture : ::testing::Test {
    SessionHarness h;
    std::shared_ptr<ScriptedPanels> panels = std::make_shared<ScriptedPanels>();
    std::vector<std::pair<PCMLibraryPreset, PresetFileDocument>> confirmations;
    std::unique_ptr<LibraryPresetFiles> files = std::make_unique<LibraryPresetFiles>(
        h.view, panels, [this](const PCMLibraryPreset& destination, PresetFileDocument document) {
            confirmations.emplace_back(destination, std::move(document));
        });
    fs::path folder() const { return h.root.path(); }

    // R0 as if its bank dump had been read from a file: every slot holds an effect.
    void receiveR0()
    {
        PCMEffectBankDump bank{{PCMProductID::pcm91, 0, 0x01}, 9, "Bank R0", {"0", "1", "2", "3", "4"}, {}};
        for (int program = 0; program < 50; ++program)
            bank.effects.push_back(VOR91Emulator::makeEffect(program == 1 ? "Old Name" : "Slot", 1));
        h.view->importDumpFile(PCMImportedDump{bank});
    }
};

// Save Preset File… proposes the slot's name, gives the chosen name its extension and writes the
// slot's sound; a slot the received dump does not hold opens no panel and says why.
TEST_F(PresetFilesFixture, SavingProposesTheSlotsNameRepairsTheChosenOneAndWritesTheSlot)
{
    const PCMLibraryPreset slot{9, 1, "Old Name"};
    files->save(slot);
    EXPECT_FALSE(panels->open);
    ASSERT_TRUE(h.session->errorText());
    EXPECT_NE(h.session->errorText()->find("bank dump"), std::string::npos) << *h.session->errorText();

    receiveR0();
    const struct {
        std::string typed;
        std::string written;
    } cases[] = {
        {"kept", "kept.pcm91preset"},
        {"Upper.PCM91PRESET", "Upper.PCM91PRESET"},
        {"notes.txt", "notes.txt.pcm91preset"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        files->save(slot);
        ASSERT_TRUE(panels->open);
        EXPECT_TRUE(panels->open->save);
        EXPECT_EQ(panels->open->title, "Save Preset File");
        EXPECT_EQ(panels->open->start.filename(), "Old Name.pcm91preset");
        EXPECT_EQ(panels->open->patterns, "*.pcm91preset");
        panels->answer(folder() / c.typed);
        EXPECT_EQ(PresetFileDocument::read(folder() / c.written).preset.effect.name, "Old Name");
    }

    // A file that cannot be written says why; nothing is left behind.
    h.session->setErrorText(std::nullopt);
    fs::create_directories(folder() / "taken.pcm91preset");
    files->save(slot);
    ASSERT_TRUE(panels->open);
    panels->answer(folder() / "taken");
    ASSERT_TRUE(h.session->errorText());
    EXPECT_TRUE(fs::is_directory(folder() / "taken.pcm91preset"));
}

// Load Preset File Here… hands a file it could read to the window's confirmation for the
// destination; a file that is no preset file says what is wrong with it and asks nothing.
TEST_F(PresetFilesFixture, LoadingConfirmsAReadableFileAndReportsWhyAnotherCannotBeRead)
{
    const auto good = folder() / "Room.pcm91preset";
    PresetFileDocument{{1, {}, {}, PCMProductID::pcm91, VOR91Emulator::makeEffect("Room", 1)}}.write(good);
    const auto junk = folder() / "junk.pcm91preset";
    ASSERT_FALSE(writeFileAtomically(junk, std::string_view("not json")));
    const PCMLibraryPreset destination{9, 2, "Slot"};

    const struct {
        fs::path file;
        bool confirms;
    } cases[] = {{good, true}, {junk, false}, {folder() / "gone.pcm91preset", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        confirmations.clear();
        h.session->setErrorText(std::nullopt);
        files->load(destination);
        ASSERT_TRUE(panels->open);
        EXPECT_FALSE(panels->open->save);
        EXPECT_EQ(panels->open->title, "Load Preset File");
        EXPECT_EQ(panels->open->patterns, "*.pcm91preset;*.json");
        panels->answer(c.file);
        if (c.confirms) {
            ASSERT_EQ(confirmations.size(), 1u);
            EXPECT_EQ(confirmations[0].first, destination);
            EXPECT_EQ(confirmations[0].second.preset.effect.name, "Room");
            EXPECT_FALSE(h.session->errorText());
        } else {
            EXPECT_TRUE(confirmations.empty());
            ASSERT_TRUE(h.session->errorText());
            EXPECT_FALSE(h.session->errorText()->empty());
        }
    }

    // A cancelled panel, or an answer after the page has gone, does nothing.
    files->load(destination);
    panels->answer(std::nullopt);
    files->load(destination);
    files.reset();
    panels->answer(good);
    EXPECT_TRUE(confirmations.empty());
}

} // namespace
} // namespace ostrel
