/*
 * Fetches a small document over https by driving libcurl's easy interface on a worker thread. A
 * request goes from get to the worker, which loads libcurl, sets the options and blocks in the
 * transfer until it ends, then calls the completion on that same thread. During the transfer
 * libcurl calls back into receive, which gathers the body up to the limit, and progress, which
 * watches the stop flag shared with the destructor. A refused option, a failed transfer or a
 * status outside 2xx ends in an empty result and a log line.
 */
#include "editor/shell/CurlHTTPSFetcher.h"

#include "editor/shell/LibCurl.h"
#include "platform/Logger.h"

#include <fmt/format.h>

#include <memory>

namespace ostrel {

namespace {

const Logger& logger()
{
    static const Logger log("update");
    return log;
}

// Lives on the stack of one fetch and is reached by both callbacks through their user pointer.
struct Transfer {
    std::vector<uint8_t> body;
    size_t maximumBytes = 0;
    bool overLimit = false;
    const std::atomic<bool>* stop = nullptr;
};

size_t receive(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    // A body of exactly the limit is accepted: with 65536 allowed and 65000 held, a piece of 536
    // bytes fits and one of 537 ends the transfer.
    if (transfer.body.size() + bytes > transfer.maximumBytes) {
        transfer.overLimit = true;
        return 0; // anything but `bytes` makes libcurl abort
    }
    transfer.body.insert(transfer.body.end(), data, data + bytes);
    return bytes;
}

// Any result but zero makes libcurl abort the transfer.
int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<Transfer*>(user)->stop->load() ? 1 : 0;
}

} // namespace

CurlHTTPSFetcher::CurlHTTPSFetcher(Limits limits) : limits_(limits) {}

// Setting the flag is enough here. The worker is declared last and so destroyed first, while the
// limits and the flag that its queued jobs read still exist.
CurlHTTPSFetcher::~CurlHTTPSFetcher() { stopping_ = true; }

void CurlHTTPSFetcher::get(const std::string& url, Completion done)
{
    worker_.async([this, url, done = std::move(done)] { done(fetch(url, limits_, stopping_)); });
}

std::optional<std::vector<uint8_t>> CurlHTTPSFetcher::fetch(const std::string& url, const Limits& limits,
                                                            const std::atomic<bool>& stop)
{
    std::string failure;
    const auto* api = LibCurl::get(failure);
    if (!api) {
        logger().info(fmt::format("fetch of {} failed: {}", url, failure));
        return std::nullopt;
    }
    return fetch(*api, url, limits, stop);
}

std::optional<std::vector<uint8_t>> CurlHTTPSFetcher::fetch(const LibCurl& library, const std::string& url,
                                                            const Limits& limits, const std::atomic<bool>& stop)
{
    const auto* api = &library;
    std::unique_ptr<CURL, decltype(api->easyCleanup)> handle(api->easyInit(), api->easyCleanup);
    if (!handle)
        return std::nullopt;
    Transfer transfer;
    transfer.maximumBytes = limits.maximumBytes;
    transfer.stop = &stop;
    CURL* curl = handle.get();
    // Every option is part of what makes the fetch safe (https only, across redirects too; bounded
    // in time and size; abortable): an older libcurl that does not know one would quietly fetch
    // without it, so a fetch that is refused any of them does not start.
    std::string refused;
    // Keeps the first refusal and skips the options after it. The libcurl call is variadic and
    // converts nothing, so each value must be passed in the exact type the option expects: 1L and
    // not 1, and curl_off_t for the size.
    const auto take = [&](CURLoption option, const char* name, auto value) {
        if (!refused.empty())
            return;
        if (const CURLcode code = api->easySetopt(curl, option, value); code != CURLE_OK)
            refused = fmt::format("{} ({})", name, api->easyStrerror(code));
    };
    take(CURLOPT_URL, "CURLOPT_URL", url.c_str());
    take(CURLOPT_PROTOCOLS_STR, "CURLOPT_PROTOCOLS_STR", "https");
    take(CURLOPT_REDIR_PROTOCOLS_STR, "CURLOPT_REDIR_PROTOCOLS_STR", "https");
    take(CURLOPT_FOLLOWLOCATION, "CURLOPT_FOLLOWLOCATION", 1L);
    take(CURLOPT_MAXREDIRS, "CURLOPT_MAXREDIRS", 5L);
    take(CURLOPT_HTTPGET, "CURLOPT_HTTPGET", 1L);
    // Keeps libcurl from using signals for its time-outs, which would not suit a fetch on a worker
    // thread.
    take(CURLOPT_NOSIGNAL, "CURLOPT_NOSIGNAL", 1L);
    take(CURLOPT_CONNECTTIMEOUT, "CURLOPT_CONNECTTIMEOUT", limits.connectTimeoutSeconds);
    // Together with the next option: less than one byte a second for the idle time ends the fetch.
    take(CURLOPT_LOW_SPEED_LIMIT, "CURLOPT_LOW_SPEED_LIMIT", 1L);
    take(CURLOPT_LOW_SPEED_TIME, "CURLOPT_LOW_SPEED_TIME", limits.idleTimeoutSeconds);
    take(CURLOPT_TIMEOUT, "CURLOPT_TIMEOUT", limits.totalTimeoutSeconds);
    // Lets libcurl turn down an answer by its announced length; receive counts the bytes that
    // really arrive.
    take(CURLOPT_MAXFILESIZE_LARGE, "CURLOPT_MAXFILESIZE_LARGE", static_cast<curl_off_t>(limits.maximumBytes));
    take(CURLOPT_FRESH_CONNECT, "CURLOPT_FRESH_CONNECT", 1L);
    take(CURLOPT_FORBID_REUSE, "CURLOPT_FORBID_REUSE", 1L);
    take(CURLOPT_WRITEFUNCTION, "CURLOPT_WRITEFUNCTION", &receive);
    take(CURLOPT_WRITEDATA, "CURLOPT_WRITEDATA", static_cast<void*>(&transfer));
    // Progress calls are off by default, and without them the stop flag would go unseen.
    take(CURLOPT_NOPROGRESS, "CURLOPT_NOPROGRESS", 0L);
    take(CURLOPT_XFERINFOFUNCTION, "CURLOPT_XFERINFOFUNCTION", &progress);
    take(CURLOPT_XFERINFODATA, "CURLOPT_XFERINFODATA", static_cast<void*>(&transfer));
    if (!refused.empty()) {
        logger().notice(fmt::format("fetch of {} not started: libcurl did not take {}, and nothing is fetched "
                                    "without it (the https-only options need libcurl 7.85 or later)",
                                    url, refused));
        return std::nullopt;
    }

    const CURLcode result = api->easyPerform(curl);
    if (result != CURLE_OK) {
        logger().info(fmt::format("fetch of {} failed: {}{}", url, api->easyStrerror(result),
                                  transfer.overLimit ? " (answer too large)" : ""));
        return std::nullopt;
    }
    long status = 0;
    api->easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // libcurl counts a completed exchange as a success even when the server answers 404, so the
    // status needs its own check.
    if (status < 200 || status > 299) {
        logger().info(fmt::format("fetch of {} failed: HTTP status {}", url, status));
        return std::nullopt;
    }
    // The body is a member of a local object, which a plain return would copy.
    return std::move(transfer.body);
}

} // namespace ostrel
