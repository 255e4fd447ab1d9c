#include "editor/shell/PCM91UpdateRelease.h"

#include "editor/shell/LibCurl.h"

#include <memory>

#include <nlohmann/json.hpp>

namespace ostrel {

void to_json(nlohmann::json& j, const PCM91UpdateRelease& release)
{
    j = nlohmann::json{{"version", release.version}, {"url", release.url}};
}

void from_json(const nlohmann::json& j, PCM91UpdateRelease& release)
{
    if (!j.is_object())
        throw nlohmann::json::type_error::create(302, "the version feed is not an object", &j);
    // at() throws for a missing key, get<std::string>() for a value that is not a string.
    auto version = j.at("version").get<std::string>();
    auto url = j.at("url").get<std::string>();
    if (!parsesAsAddress(url))
        throw nlohmann::json::other_error::create(501, "the download address does not parse", &j);
    release.version = std::move(version);
    release.url = std::move(url);
}

bool parsesAsAddress(std::string_view text)
{
    // Blanks and control characters never belong in an address; the URL parser would otherwise
    // tolerate some of them.
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7F)
            return false;
    // Without libcurl nothing can be fetched either: no address is taken.
    std::string failure;
    const auto* api = LibCurl::get(failure);
    if (!api)
        return false;
    std::unique_ptr<CURLU, decltype(api->urlCleanup)> handle(api->url(), api->urlCleanup);
    if (!handle)
        return false;
    const std::string copy(text);
    return api->urlSet(handle.get(), CURLUPART_URL, copy.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
}

} // namespace ostrel
