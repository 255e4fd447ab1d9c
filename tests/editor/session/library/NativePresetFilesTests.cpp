#include "editor/session/library/NativePresetFiles.h"

#include "../FakeSessionContext.h"
#include "editor/documents/NativePresetFileDocument.h"
#include "emulator/VOR91Emulator.h"
#include "platform/FileIO.h"
#include "platform/ManualMainQueue.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <chrono>
#include <thread>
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
    static std::vector<uint8_t> encoded(const std::string& name)
    {
        PCM91NativePreset preset;
        preset.name = name;
        preset.baseFactoryBank = 1;
        preset.baseFactoryProgram = 3;
        preset.effect = VOR91Emulator::makeEffect(name);
        return NativePresetFileDocument::encodePreset(preset, [] { return TimePoint{}; });
    }
    fs::path pathOf(const std::string& file) const { return folder / (file + ".pcm91native"); }
    void write(const std::string& name, const std::string& file = {})
    {
        const auto path = pathOf(file.empty() ? name : file);
        std::error_code ignored;
        fs::create_directories(path.parent_path(), ignored);
        ASSERT_FALSE(writeFileAtomically(path, encoded(name)));
    }
    // Written in place, as a program that does not save atomically writes: a reader may find it
    // half written.
    void writeInPlace(const std::string& name, const std::string& file = {})
    {
        const auto path = pathOf(file.empty() ? name : file);
        std::error_code ignored;
        fs::create_directories(path.parent_path(), ignored);
        const auto bytes = encoded(name);
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Each listed preset as "folder:name".
    std::vector<std::string> listed() const
    {
        std::vector<std::string> all;
        for (const auto& item : files.list())
            all.push_back(item.folder + ":" + item.document.preset.name);
        return all;
    }
    size_t leftOutLines(const std::string& file) const
    {
        return size_t(std::ranges::count_if(context.logLines, [&](const std::string& line) {
            return line.starts_with("Native Presets: “" + file + "” was left out");
        }));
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
    // Runs the main queue until `done` holds, waiting for the reading thread meanwhile.
    template <class Condition> bool runUntil(Condition done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            if (!queue.runNext())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    FakeSessionContext context;
    ManualMainQueue queue;
    ObservableObject owner;
    NativePresetFiles files{context, queue,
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

// A listing reads only what changed: a file rewritten with its size and time kept is not read
// again, one whose time moved is; with nothing changed nothing is published.
TEST(NativePresetFiles, ReadsAgainOnlyFilesWhoseSizeOrTimeChanged)
{
    Fixture f;
    f.write("Warm");
    f.write("Bright");
    f.files.scan();
    ASSERT_EQ(f.names(), (std::vector<std::string>{"Bright", "Warm"}));
    int announced = 0;
    const auto counting = f.owner.objectWillChange().connect([&] { ++announced; });
    f.files.scan();
    EXPECT_EQ(announced, 0);

    const auto file = f.folder / "Warm.pcm91native";
    const auto time = fs::last_write_time(file);
    f.write("Cold", "Warm"); // as many bytes as before
    fs::last_write_time(file, time);
    f.files.scan();
    EXPECT_EQ(f.names(), (std::vector<std::string>{"Bright", "Warm"}));
    EXPECT_EQ(announced, 0);

    fs::last_write_time(file, time + std::chrono::seconds(5));
    f.files.scan();
    EXPECT_EQ(f.names(), (std::vector<std::string>{"Bright", "Cold"}));
    EXPECT_EQ(announced, 1);
}

// Many files to read are read on the listing's own thread, with the progress published; a listing
// asked for meanwhile follows, so a file saved during the reading is listed too.
TEST(NativePresetFiles, AListingOfManyFilesReadsOnItsOwnThreadAndAnotherFollowsIt)
{
    Fixture f;
    const size_t many = NativePresetFiles::filesReadAtOnce + 1;
    for (size_t i = 0; i < many; ++i)
        f.write("Hall " + std::to_string(1000 + i));
    f.files.scan();
    ASSERT_TRUE(f.files.listing().get().has_value());
    EXPECT_EQ(f.files.listing().get()->total, int(many));
    EXPECT_TRUE(f.files.list().empty());
    f.write("Added");
    f.files.scan();
    ASSERT_TRUE(f.runUntil([&] { return f.files.list().size() == many + 1; }));
    EXPECT_FALSE(f.files.listing().get().has_value());
    EXPECT_EQ(f.names().front(), "Added");
    EXPECT_EQ(f.names().back(), "Hall " + std::to_string(1000 + many - 1));
}

// After the first listing only what changed is looked at: folders made, renamed and removed with
// their files, a file saved again, hidden and foreign files passed over. A damaged file is read
// again only when it changes, so the log tells of it once however much else changes beside it.
TEST(NativePresetFiles, LaterListingsFollowWhatChangedInTheFolders)
{
    Fixture f;
    f.write("Top");
    f.write("Hall", "Halls/Hall");
    std::ofstream(f.folder / "Halls" / "Broken.pcm91native") << "{ not json";
    f.files.scan();
    ASSERT_EQ(f.listed(), (std::vector<std::string>{":Top", "Halls:Hall"}));
    ASSERT_EQ(f.leftOutLines("Broken.pcm91native"), 1u);

    f.write("Deep", "New/Deeper/Deep");
    f.write("Warm", "Halls/Warm");
    f.write("Top Again", "Top");
    f.write("Hidden", ".Drafts/Hidden");
    std::ofstream(f.folder / "Halls" / "Notes.txt") << "notes";
    ASSERT_EQ(::mkfifo((f.folder / "New" / "Pipe.pcm91native").c_str(), 0600), 0);
    f.files.scan();
    EXPECT_EQ(f.listed(),
              (std::vector<std::string>{":Top Again", "Halls:Hall", "Halls:Warm", "New/Deeper:Deep"}));
    // What is no file to read, in a folder made since, is told once while it stays.
    std::ofstream(f.folder / "New" / "Notes.txt") << "notes";
    f.files.scan();
    EXPECT_EQ(f.leftOutLines("Pipe.pcm91native"), 1u);

    fs::rename(f.folder / "Halls", f.folder / "Rooms");
    fs::remove_all(f.folder / "New");
    f.files.scan();
    EXPECT_EQ(f.listed(), (std::vector<std::string>{":Top Again", "Rooms:Hall", "Rooms:Warm"}));
    // The moved folder's files are read at their new place, the damaged one too.
    EXPECT_EQ(f.leftOutLines("Broken.pcm91native"), 2u);

    f.write("Cold", "Rooms/Warm");
    fs::create_directories(f.folder / "Rooms" / "Inner");
    f.write("Inner", "Rooms/Inner/Inner");
    f.files.scan();
    EXPECT_EQ(f.listed(), (std::vector<std::string>{":Top Again", "Rooms:Cold", "Rooms:Hall", "Rooms/Inner:Inner"}));
    EXPECT_EQ(f.leftOutLines("Broken.pcm91native"), 2u);

    // A folder given back under its old name lists its files there again.
    fs::rename(f.folder / "Rooms", f.folder / "Halls");
    f.files.scan();
    EXPECT_EQ(f.listed(), (std::vector<std::string>{":Top Again", "Halls:Cold", "Halls:Hall", "Halls/Inner:Inner"}));
}

// Up to the files walked at once the folder is walked on the caller's thread, so the total to read
// is known at once; one name more and the listing's own thread walks it, before its total is known.
// Either way every file is listed.
TEST(NativePresetFiles, AFolderOfMoreNamesThanAreWalkedAtOnceIsWalkedOnTheListingsThread)
{
    for (const size_t count : {NativePresetFiles::filesWalkedAtOnce, NativePresetFiles::filesWalkedAtOnce + 1}) {
        Fixture f;
        for (size_t i = 0; i < count; ++i)
            f.writeInPlace("Hall " + std::to_string(i), (i % 2 ? "Set/" : "") + std::string("Hall ") + std::to_string(i));
        f.writeInPlace("Hidden", ".Drafts/Hidden");
        f.files.scan();
        ASSERT_TRUE(f.files.listing().get().has_value()) << count;
        EXPECT_EQ(f.files.listing().get()->total, count > NativePresetFiles::filesWalkedAtOnce ? 0 : int(count)) << count;
        ASSERT_TRUE(f.runUntil([&] { return !f.files.listing().get(); })) << count;
        EXPECT_EQ(f.files.list().size(), count);
    }
}

// A folder too large to walk at once is walked on the listing's own thread, the page told that
// files are being read before their number is known. Files saved, saved again and removed while
// that walk runs (another program at work, or the user saving a preset) end up right in the list
// once the listing asked for meanwhile has followed: it equals a fresh scan of the folder. The
// changes go on until the walk is over, so they fall before, during and after its look at each
// folder.
TEST(NativePresetFiles, WhatChangesWhileALargeFolderIsWalkedEndsUpRightInTheList)
{
    Fixture f;
    const size_t many = 3 * NativePresetFiles::filesWalkedAtOnce;
    for (size_t i = 0; i < many; ++i)
        f.writeInPlace("Hall " + std::to_string(10000 + i), (i % 3 == 0 ? "" : "Set " + std::to_string(i % 7) + "/") +
                                                               "Hall " + std::to_string(10000 + i));
    f.files.scan();
    ASSERT_TRUE(f.files.listing().get().has_value());
    EXPECT_EQ(f.files.listing().get()->total, 0); // not counted yet
    EXPECT_TRUE(f.files.list().empty());

    std::atomic<bool> walked{false};
    std::atomic<int> rounds{0};
    std::thread changing([&] {
        for (int i = 0; !walked && i < 300; ++i, ++rounds) {
            const int removed = 3 * i + 1;
            const std::string set = "Set " + std::to_string(removed % 7) + "/";
            fs::remove(f.pathOf(set + "Hall " + std::to_string(10000 + removed)));
            f.write("Saved " + std::to_string(i), (i % 2 ? set : "") + "Saved " + std::to_string(i));
            f.writeInPlace("Again " + std::to_string(i), "Hall " + std::to_string(10000 + 3 * i));
        }
    });
    const bool counted = f.runUntil([&] { return !f.files.listing().get() || f.files.listing().get()->total > 0; });
    walked = true;
    changing.join();
    ASSERT_TRUE(counted);
    ASSERT_GT(rounds, 0);
    EXPECT_TRUE(f.context.logLines.back().starts_with("Native Presets: reading "));
    f.files.scan(); // as the user's save, or the window activated, asks
    ASSERT_TRUE(f.runUntil([&] { return !f.files.listing().get(); }));

    std::vector<std::string> scanned;
    for (const auto& item : NativePresetLibraryItem::scan(f.folder))
        scanned.push_back(item.folder + ":" + item.document.preset.name);
    EXPECT_EQ(f.listed(), scanned);
    EXPECT_EQ(f.listed().size(), many); // one file removed and one saved each round
}

} // namespace
} // namespace ostrel
