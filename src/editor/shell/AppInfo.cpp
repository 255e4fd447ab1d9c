/*
 * Reads the start-up read's setting and builds the small texts for bytes, joined names and
 * download counts.
 */
#include "editor/shell/AppInfo.h"

#include "platform/UserDefaults.h"

namespace ostrel {

bool readPCMAutomaticallySetting(const UserDefaults& defaults)
{
    return defaults.boolValue(readPCMAutomaticallyKey).value_or(true);
}

std::vector<std::string> hexBytes(std::span<const uint8_t> bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::vector<std::string> texts;
    texts.reserve(bytes.size());
    // The high four bits choose the first digit and the low four the second, so 0x0A gives "0" and
    // then "A", with the leading zero kept.
    for (const uint8_t byte : bytes)
        texts.push_back({digits[byte >> 4], digits[byte & 0x0F]});
    return texts;
}

std::string joinedWithSpace(const std::optional<std::string>& first, const std::string& second)
{
    if (first && !first->empty())
        return *first + " " + second;
    return second;
}

std::string pendingNativePresetDownloadText(int count)
{
    return std::to_string(count) + " Native Preset" + (count == 1 ? "" : "s") +
           " downloading from iCloud\xe2\x80\xa6";
}

} // namespace ostrel
