/*
 * Exercises the walk over a folder of presets, the order of the resulting list and its division
 * into folder groups. The scan tests write encoded presets into a temporary folder and compare the
 * result, in order, as "folder|name" strings. The ordering and grouping tests build their items in
 * memory and touch no disk.
 */
#include "DocumentTestSupport.h"

#include "editor/documents/NativePresetFolderGroup.h"
#include "editor/documents/NativePresetLibraryItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace ostrel {
namespace {

using namespace ostrel::testing;
namespace fs = std::filesystem;

// The default bank and program must stay equal to those of sampleNativePreset, because a scanned
// preset is later compared with a sample built from its name alone.
void writePreset(const fs::path& file, const std::string& name, uint8_t bank = 1, uint8_t program = 12,
                 int schemaVersion = 1)
{
    PCM91NativePreset preset = sampleNativePreset(name, bank, program);
    preset.schemaVersion = schemaVersion;
    // The clock returns the preset's own modification time, so any time the encoder takes from it
    // agrees with the sample.
    const auto bytes = NativePresetFileDocument::encodePreset(preset, fixedClock(preset.modifiedAt));
    writeText(file, std::string(bytes.begin(), bytes.end()));
}

// Presets in the scanned folder itself have an empty folder, so they read "|name". The input order
// is kept, which lets one comparison check both content and order.
std::vector<std::string> namesAndFolders(const std::vector<NativePresetLibraryItem>& items)
{
    std::vector<std::string> out;
    for (const auto& item : items)
        out.push_back(item.folder + "|" + item.document.preset.name);
    return out;
}

TEST(NativePresetScan, AnEmptyOrMissingFolderGivesNothing)
{
    TemporaryFolder folder;
    EXPECT_TRUE(NativePresetLibraryItem::scan(folder.path()).empty());
    EXPECT_TRUE(NativePresetLibraryItem::scan(folder / "Missing").empty());
    // A path that names a plain file is treated like an empty folder.
    writeText(folder / "Plain File", "x");
    EXPECT_TRUE(NativePresetLibraryItem::scan(folder / "Plain File").empty());
}

TEST(NativePresetScan, ListsTheTopFolderFirstThenFoldersInFileBrowserOrder)
{
    TemporaryFolder folder;
    writePreset(folder / "Room 10/b.pcm91native", "Ten");
    writePreset(folder / "Room 9/a.pcm91native", "Nine");
    writePreset(folder / "zzz.pcm91native", "Top Beta");
    writePreset(folder / "aaa.pcm91native", "top alpha");
    writePreset(folder / "Halls/Large/x.pcm91native", "Deep");
    writePreset(folder / "Halls/2.pcm91native", "Beta");
    writePreset(folder / "Halls/1.pcm91native", "alpha");

    const auto items = NativePresetLibraryItem::scan(folder.path());
    // Plain byte order would fail here in two ways: capitals sort before small letters, putting
    // "Top Beta" ahead of "top alpha", and '1' sorts before '9', putting "Room 10" ahead of "Room
    // 9". A parent folder's presets also come before those of its sub-folders.
    EXPECT_EQ(namesAndFolders(items), (std::vector<std::string>{"|top alpha", "|Top Beta", "Halls|alpha", "Halls|Beta",
                                                                 "Halls/Large|Deep", "Room 9|Nine", "Room 10|Ten"}));
    EXPECT_EQ(items.front().url, folder / "aaa.pcm91native");
    EXPECT_EQ(items.front().id(), (folder / "aaa.pcm91native").string());
    EXPECT_EQ(items.front().document.preset, sampleNativePreset("top alpha"));
}

TEST(NativePresetScan, LeavesOutWhatIsNotAReadableNativePreset)
{
    TemporaryFolder folder;
    // The one file that must be listed; its capital extension still counts.
    writePreset(folder / "Big Hall.PCM91NATIVE", "Big Hall");
    writePreset(folder / "Big Hall.pcm91native.bak", "Backup Copy");
    // This file and the next two are well formed and correctly named. Each differs from an
    // accepted preset in one respect: schema version 2, bank 9, or program 50 in bank 0.
    writePreset(folder / "Later.pcm91native", "Later", 1, 12, 2);
    writePreset(folder / "Register.pcm91native", "Register", 9, 0);
    writePreset(folder / "Program 50.pcm91native", "Program 50", 0, 50);
    writeText(folder / "Broken.pcm91native", "{ not json");
    writePreset(folder / ".Hidden.pcm91native", "Hidden");
    // The file inside has an ordinary name, so it is the hidden folder that keeps it out.
    writePreset(folder / ".hidden folder/Inside.pcm91native", "Inside Hidden");
    // A directory bearing the preset extension must not be taken for a file.
    fs::create_directories(folder / "Folder.pcm91native");

    EXPECT_EQ(namesAndFolders(NativePresetLibraryItem::scan(folder.path())), (std::vector<std::string>{"|Big Hall"}));
}

TEST(NativePresetScan, FollowsNoFolderLinksAndResolvesTheScannedFolder)
{
    TemporaryFolder folder;
    const fs::path native = folder / "Native Presets";
    writePreset(native / "Halls/Hall.pcm91native", "Hall");
    // The link points at its own ancestor. Walking into it would find the same preset again under
    // "Halls/Loop/Halls", and so on without end. The preset is written first because that creates
    // the folders the link needs.
    fs::create_directory_symlink(native, native / "Halls/Loop");
    fs::create_directory_symlink(native, folder / "Linked");

    // The link back up is not walked into, and a scan through a link names folders the same way.
    EXPECT_EQ(namesAndFolders(NativePresetLibraryItem::scan(native)), (std::vector<std::string>{"Halls|Hall"}));
    // Only links met during the walk are left alone; a link given as the starting folder is
    // followed.
    EXPECT_EQ(namesAndFolders(NativePresetLibraryItem::scan(folder / "Linked")), (std::vector<std::string>{"Halls|Hall"}));
}

// A walk ends at the entry after its stop is set: a session closed while a large folder is walked
// waits for no more of it. Telling a large folder apart counts names only, under the walk's rules.
TEST(NativePresetScan, AWalkEndsWhenAskedAndAFolderIsSizedByItsNames)
{
    TemporaryFolder folder;
    for (const auto* name : {"a", "b", "c"})
        writePreset(folder / (std::string(name) + ".pcm91native"), name);
    writePreset(folder / "Sub/d.pcm91native", "d");
    writePreset(folder / "Sub/Deeper/e.pcm91native", "e");
    writePreset(folder / ".Drafts/hidden.pcm91native", "hidden");
    writeText(folder / "Notes.txt", "notes");
    fs::create_directories(folder / "Folder.pcm91native");
    // Sets the baseline of a to e, so the shorter results below can only come from the stop flag.
    ASSERT_EQ(NativePresetLibraryItem::find(folder.path()).size(), 5u);

    std::atomic<bool> stop{true};
    EXPECT_TRUE(NativePresetLibraryItem::find(folder.path(), {}, nullptr, {}, SIZE_MAX, &stop).empty());
    // Stopped as it enters a sub-folder: nothing of it, nor anything after it, is found.
    stop = false;
    // The relative path is empty for the top folder, so the first sub-folder sets the flag. The
    // "stop ||" keeps it set on later calls.
    const auto found = NativePresetLibraryItem::find(
        folder.path(), [&](const std::string&, const std::string& relative) { stop = stop || !relative.empty(); },
        nullptr, {}, SIZE_MAX, &stop);
    // The check after this one also holds for an empty list, so this flag is what shows that the
    // walk reached a sub-folder.
    EXPECT_TRUE(stop);
    EXPECT_TRUE(std::ranges::all_of(found, [](const auto& file) { return file.folder.empty(); }));

    // Five files and a folder named as a preset: six names; hidden entries and other names do not count.
    for (const auto& [atMost, more] : std::vector<std::pair<size_t, bool>>{{0, true}, {5, true}, {6, false}, {50, false}})
        EXPECT_EQ(NativePresetLibraryItem::namesMoreThan(folder.path(), atMost), more) << atMost;
    // A missing folder holds no names, and zero is not more than zero.
    EXPECT_FALSE(NativePresetLibraryItem::namesMoreThan(folder / "Missing", 0));
}

TEST(NativePresetScan, LibraryOrderRules)
{
    auto item = [](std::string folder, std::string name) {
        NativePresetLibraryItem i;
        i.folder = std::move(folder);
        i.document.preset.name = std::move(name);
        return i;
    };
    struct Case {
        NativePresetLibraryItem a;
        NativePresetLibraryItem b;
        bool aFirst;
        bool bFirst;
    };
    // Each pair is tried both ways round. False in both directions means the two are equal, as
    // with "Hall" and "hall", and both may never be true. Numbers count by value in folder names
    // only: folder "Room 9" precedes "Room 10", while the preset "Room 10" precedes "Room 9".
    const Case cases[] = {
        {item("", "zzz"), item("Aaa", "aaa"), true, false},      // the top folder comes first
        {item("Room 9", "z"), item("Room 10", "a"), true, false}, // numbers by value
        {item("Halls", "alpha"), item("Halls", "Beta"), true, false},
        {item("Halls", "Hall"), item("Halls", "hall"), false, false}, // equal: scan order stays
        {item("Halls", "Room 10"), item("Halls", "Room 9"), true, false},
        // Folders differing only in case still keep their items apart.
        {item("halls", "b"), item("Halls", "a"), false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NativePresetLibraryItem::precedes(c.a, c.b), c.aFirst) << c.a.folder << "/" << c.a.document.preset.name;
        EXPECT_EQ(NativePresetLibraryItem::precedes(c.b, c.a), c.bFirst) << c.b.folder << "/" << c.b.document.preset.name;
    }
}

TEST(NativePresetFolderGroup, GroupsByFolderInOrderOfFirstAppearance)
{
    auto items = [](std::vector<std::string> folders) {
        std::vector<NativePresetLibraryItem> list;
        for (size_t i = 0; i < folders.size(); ++i) {
            NativePresetLibraryItem item;
            item.folder = folders[i];
            // The file name is the item's index, and shape() reads back only its first character,
            // so a list here can hold at most ten items.
            item.url = "/presets/" + std::to_string(i) + ".pcm91native";
            list.push_back(item);
        }
        return list;
    };
    auto shape = [](const std::vector<NativePresetFolderGroup>& groups) {
        std::vector<std::string> out;
        for (const auto& g : groups) {
            std::string urls;
            for (const auto& i : g.items)
                urls += i.url.filename().string().substr(0, 1);
            out.push_back(g.id() + ":" + urls);
        }
        return out;
    };
    EXPECT_EQ(shape(NativePresetFolderGroup::grouped(items({"", "", "Halls", "Plates"}))),
              (std::vector<std::string>{":01", "Halls:2", "Plates:3"}));
    // Items of one folder are gathered even when they are not adjacent: Plates takes items 0 and 2
    // and stays first because it appeared first. In the spelling case below, the group keeps the
    // spelling it met first as its id.
    EXPECT_EQ(shape(NativePresetFolderGroup::grouped(items({"Plates", "Halls", "Plates"}))),
              (std::vector<std::string>{"Plates:02", "Halls:1"}));
    // Composed and decomposed spellings of one folder name are one folder.
    EXPECT_EQ(shape(NativePresetFolderGroup::grouped(items({"R\xC3\xA9sum", "Re\xCC\x81sum"}))),
              (std::vector<std::string>{"R\xC3\xA9sum:01"}));
    // No items means no groups, not one empty group for the top folder.
    EXPECT_TRUE(NativePresetFolderGroup::grouped({}).empty());
}

} // namespace
} // namespace ostrel
