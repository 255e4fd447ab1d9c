#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ostrel {

class UserDefaults;

// What the application says of itself, and the small helpers many of its views share.
struct AppInfo {
    // The version the application reports: in its log's first line, the About panel and the
    // update check. The program carries no version record of its own, so this fixed text serves.
    static constexpr const char* shortVersion = "2026.08.31.1";
};

// The key of the start-up read's setting: read the Current Edit Buffer when the device is found.
inline constexpr const char* readPCMAutomaticallyKey = "pcm91ReadPCMAutomatically";

// The setting as stored; true when it was never written (or holds something that is not a Boolean).
bool readPCMAutomaticallySetting(const UserDefaults& defaults);

// Each byte as two upper-case hex digits ("F0", "0A"), in order; the caller joins them.
std::vector<std::string> hexBytes(std::span<const uint8_t> bytes);

// "first second" when the first text is there and not empty; otherwise the second alone.
std::string joinedWithSpace(const std::optional<std::string>& first, const std::string& second);

// "1 Native Preset downloading from iCloud…", "3 Native Presets downloading from iCloud…".
std::string pendingNativePresetDownloadText(int count);

} // namespace ostrel
