/*
 * Checks that the automatic-read setting counts as on unless false is stored, and checks the small
 * text helpers for hex bytes, joined words and download counts.
 */
#include "devicemap/ScratchFolder.h"
#include "editor/shell/AppInfo.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(AppInfo, TheReadSettingIsOnUntilOffIsStored)
{
    testsupport::ScratchFolder folder;
    UserDefaults defaults(folder.path() / "defaults.json");
    EXPECT_TRUE(readPCMAutomaticallySetting(defaults));
    defaults.set(readPCMAutomaticallyKey, false);
    EXPECT_FALSE(readPCMAutomaticallySetting(defaults));
    defaults.set(readPCMAutomaticallyKey, true);
    EXPECT_TRUE(readPCMAutomaticallySetting(defaults));
    defaults.set(readPCMAutomaticallyKey, false);
    // Removing the key brings back the default, so the setting reads as on although false was
    // stored last.
    defaults.remove(readPCMAutomaticallyKey);
    EXPECT_TRUE(readPCMAutomaticallySetting(defaults));
}

TEST(AppInfo, SharedTextsOfBytesNamesAndDownloads)
{
    const std::vector<uint8_t> message{0x00, 0xF0, 0x06, 0x11, 0x00, 0xF7, 0x0A};
    // The subspan leaves out the first and last byte, so the result must follow the span and not
    // the whole vector.
    EXPECT_EQ(hexBytes(std::span(message).subspan(1, 5)), (std::vector<std::string>{"F0", "06", "11", "00", "F7"}));
    EXPECT_TRUE(hexBytes({}).empty());
    EXPECT_EQ(hexBytes(std::span(message).last(1)), std::vector<std::string>{"0A"});

    EXPECT_EQ(joinedWithSpace(std::string("Hall"), "modified"), "Hall modified");
    EXPECT_EQ(joinedWithSpace(std::string(), "modified"), "modified");
    EXPECT_EQ(joinedWithSpace(std::nullopt, "modified"), "modified");

    // Only a count of 1 takes the singular; zero does not. The three escaped bytes are the UTF-8
    // ellipsis.
    EXPECT_EQ(pendingNativePresetDownloadText(1), "1 Native Preset downloading from iCloud\xe2\x80\xa6");
    EXPECT_EQ(pendingNativePresetDownloadText(0), "0 Native Presets downloading from iCloud\xe2\x80\xa6");
    EXPECT_EQ(pendingNativePresetDownloadText(1234), "1234 Native Presets downloading from iCloud\xe2\x80\xa6");
}

} // namespace
} // namespace ostrel
