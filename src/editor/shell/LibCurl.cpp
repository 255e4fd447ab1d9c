/*
 * Fills the table of libcurl calls at run time: it opens the library by its soname, binds each
 * entry by symbol name and then runs libcurl's global initialisation, which must come before the
 * first easy handle. A failure at any step leaves the caller without a table and with a reason.
 */
#include "editor/shell/LibCurl.h"

#include "platform/SharedLibrary.h"

namespace ostrel {

const LibCurl* LibCurl::get(std::string& failure)
{
    return loadedOnce<LibCurl>(failure, [](LibCurl& api, std::string& why) {
        const auto library = SharedLibrary::open(soname, "libcurl4", why);
        // The single & tries all the symbols even after one has failed, while the && before them
        // skips them all when the library did not open.
        const bool bound = library && library.bind("curl_global_init", api.globalInit, why) &
                                          library.bind("curl_easy_init", api.easyInit, why) &
                                          library.bind("curl_easy_cleanup", api.easyCleanup, why) &
                                          library.bind("curl_easy_setopt", api.easySetopt, why) &
                                          library.bind("curl_easy_perform", api.easyPerform, why) &
                                          library.bind("curl_easy_getinfo", api.easyGetinfo, why) &
                                          library.bind("curl_easy_strerror", api.easyStrerror, why) &
                                          library.bind("curl_url", api.url, why) &
                                          library.bind("curl_url_cleanup", api.urlCleanup, why) &
                                          library.bind("curl_url_set", api.urlSet, why);
        if (!bound)
            return false;
        if (const CURLcode code = api.globalInit(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
            // The error text comes from libcurl itself, which works because every symbol is bound
            // by this point.
            why = std::string(soname) + " did not initialise: " + api.easyStrerror(code);
            return false;
        }
        return true;
    });
}

} // namespace ostrel
