#pragma once

#include <curl/curl.h>

#include <string>

namespace ostrel {

// libcurl's calls the program makes, taken from the Debian library when the first fetch or address
// check needs them instead of with the program: loaded at launch, libcurl and the two dozen
// libraries it pulls in add several milliseconds to every start, before the window can show.
struct LibCurl {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_url) url = nullptr;
    decltype(&curl_url_cleanup) urlCleanup = nullptr;
    decltype(&curl_url_set) urlSet = nullptr;

    // The library, loaded and initialised once for the whole process; null when it cannot be
    // loaded, with the reason in `failure`.
    static const LibCurl* get(std::string& failure);

    static constexpr const char* soname = "libcurl.so.4";
};

} // namespace ostrel
