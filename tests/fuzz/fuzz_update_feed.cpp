// The update feed comes from the network. A body gives a release or is refused; a release it gives
// is remembered in the settings as text that reads back to the same release.
#include "editor/shell/PCM91UpdateCheck.h"
#include "editor/shell/PCM91UpdateRelease.h"

#include <cstdlib>

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using ostrel::PCM91UpdateCheck;
    using ostrel::PCM91UpdateRelease;
    PCM91UpdateRelease release;
    try {
        release = nlohmann::json::parse(data, data + size).get<PCM91UpdateRelease>();
    } catch (const nlohmann::json::exception&) {
        return 0;
    }
    const bool acceptable = PCM91UpdateCheck::isAcceptable(release);
    (void)PCM91UpdateCheck::isVersion(release.version, "2026.08.31.1");
    (void)PCM91UpdateCheck::versionComponents(release.version);
    const auto remembered = nlohmann::json(release).dump();
    const auto back = nlohmann::json::parse(remembered).get<PCM91UpdateRelease>();
    if (!(back == release) || PCM91UpdateCheck::isAcceptable(back) != acceptable)
        std::abort();
    return 0;
}
