#include "editor/shell/LibCurl.h"

#include "platform/SharedLibrary.h"

namespace ostrel {

namespace {

struct Loaded {
    LibCurl api;
    bool ready = false;
    std::string failure;
};

Loaded load()
{
    Loaded loaded;
    auto& api = loaded.api;
    auto& failure = loaded.failure;
    const auto library = SharedLibrary::open(LibCurl::soname, "libcurl4", failure);
    if (!library)
        return loaded;
    const bool all = library.bind("curl_global_init", api.globalInit, failure) &
                     library.bind("curl_easy_init", api.easyInit, failure) &
                     library.bind("curl_easy_cleanup", api.easyCleanup, failure) &
                     library.bind("curl_easy_setopt", api.easySetopt, failure) &
                     library.bind("curl_easy_perform", api.easyPerform, failure) &
                     library.bind("curl_easy_getinfo", api.easyGetinfo, failure) &
                     library.bind("curl_easy_strerror", api.easyStrerror, failure) &
                     library.bind("curl_url", api.url, failure) &
                     library.bind("curl_url_cleanup", api.urlCleanup, failure) &
                     library.bind("curl_url_set", api.urlSet, failure);
    if (!all)
        return loaded;
    if (const CURLcode code = api.globalInit(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
        failure = std::string(LibCurl::soname) + " did not initialise: " + api.easyStrerror(code);
        return loaded;
    }
    loaded.ready = true;
    return loaded;
}

} // namespace

const LibCurl* LibCurl::get(std::string& failure)
{
    static const Loaded loaded = load();
    if (!loaded.ready) {
        failure = loaded.failure;
        return nullptr;
    }
    return &loaded.api;
}

} // namespace ostrel
