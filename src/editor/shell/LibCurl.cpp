#include "editor/shell/LibCurl.h"

#include <dlfcn.h>

#include <mutex>

namespace ostrel {

namespace {

struct Loaded {
    LibCurl api;
    bool ready = false;
    std::string failure;
};

template <typename Function>
bool resolve(void* library, const char* name, Function& into, std::string& failure)
{
    into = reinterpret_cast<Function>(dlsym(library, name));
    if (!into && failure.empty())
        failure = std::string(LibCurl::soname) + " has no " + name;
    return into != nullptr;
}

Loaded load()
{
    Loaded loaded;
    // Kept for the whole run: libcurl is never unloaded once initialised.
    void* library = dlopen(LibCurl::soname, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        loaded.failure = std::string("could not load ") + LibCurl::soname + " (Debian package libcurl4): " +
                         (why ? why : "unknown error");
        return loaded;
    }
    auto& api = loaded.api;
    auto& failure = loaded.failure;
    const bool all = resolve(library, "curl_global_init", api.globalInit, failure) &
                     resolve(library, "curl_easy_init", api.easyInit, failure) &
                     resolve(library, "curl_easy_cleanup", api.easyCleanup, failure) &
                     resolve(library, "curl_easy_setopt", api.easySetopt, failure) &
                     resolve(library, "curl_easy_perform", api.easyPerform, failure) &
                     resolve(library, "curl_easy_getinfo", api.easyGetinfo, failure) &
                     resolve(library, "curl_easy_strerror", api.easyStrerror, failure) &
                     resolve(library, "curl_url", api.url, failure) &
                     resolve(library, "curl_url_cleanup", api.urlCleanup, failure) &
                     resolve(library, "curl_url_set", api.urlSet, failure);
    if (!all)
        return loaded;
    if (const CURLcode code = api.globalInit(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
        loaded.failure = std::string(LibCurl::soname) + " did not initialise: " + api.easyStrerror(code);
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
