#include "editor/session/library/NativePresetFiles.h"

#include "../FakeSessionContext.h"
#include "editor/documents/NativePresetFileDocument.h"
#include "emulator/VOR91Emulator.h"
#include "platform/FileIO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <stdlib.h>

namespace ostrel {
namespace {
namespace fs = std::filesystem;

struct Fixture {
    static fs::path makeFolder()
    {
        std::string name = (fs::temp_directory_path() / "ostrel-native-presets-XXXXXX").string();
        return mkdtemp(name.data());
    }
    ~Fixture()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    void write(const std::string& name)
    {
        PCM91NativePreset preset;
        preset.name = name;
        preset.baseFactoryBank = 1;
        preset.baseFactoryProgram = 3;
        preset.effect = VOR91Emulator::makeEffect(name);
        ASSERT_FALSE(
            writeFileAtomically(folder / (name + ".pcm91native"), NativePresetFileDocument::encodePreset(preset)));
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> listed;
        for (const auto& item : files.list())
            listed.push_back(item.document.preset.name);
        return listed;
    }

    fs::path folder = makeFolder();
    bool folderIsGone = false;
    FakeSessionContext context;
    ObservableObject owner;
    NativePresetFiles files{context,
                            [this] {
                                if (folderIsGone)
                                    throw std::runtime_error("the folder is gone");
                                return folder;
                            },
                            owner};
};

TEST(NativePresetFiles, TheListFollowsTheFolderAndEmptiesWhenItCannotBeFound)
{
    Fixture f;
    f.write("Warm");
    f.write("Bright");
    f.files.scan();
    EXPECT_EQ(f.names(), (std::vector<std::string>{"Bright", "Warm"}));
    EXPECT_EQ(f.files.downloading().get(), 0);
    fs::remove(f.folder / "Warm.pcm91native");
    f.files.scan();
    EXPECT_EQ(f.names(), (std::vector<std::string>{"Bright"}));

    f.folderIsGone = true;
    f.files.scan();
    EXPECT_TRUE(f.files.list().empty());
    EXPECT_EQ(f.context.logLines.back(), "Could not scan Native Presets folder: the folder is gone");
}

} // namespace
} // namespace ostrel
