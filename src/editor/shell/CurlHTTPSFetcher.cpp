#include "editor/shell/CurlHTTPSFetcher.h"

#include "platform/Logger.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <memory>
#include <mutex>

namespace ostrel {

namespace {

const Logger& logger()
{
    static const Logger log("update");
    return log;
}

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
    if (transfer.body.size() + bytes > transfer.maximumBytes) {
        transfer.overLimit = true;
        return 0; // anything but `bytes` makes libcurl abort
    }
    transfer.body.insert(transfer.body.end(), data, data + bytes);
    return bytes;
}

int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<Transfer*>(user)->stop->load() ? 1 : 0;
}

void initialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

CurlHTTPSFetcher::CurlHTTPSFetcher(Limits limits) : limits_(limits) { initialiseOnce(); }

CurlHTTPSFetcher::~CurlHTTPSFetcher() { stopping_ = true; }

void CurlHTTPSFetcher::get(const std::string& url, Completion done)
{
    worker_.async([this, url, done = std::move(done)] { done(fetch(url, limits_, stopping_)); });
}

std::optional<std::vector<uint8_t>> CurlHTTPSFetcher::fetch(const std::string& url, const Limits& limits,
                                                            const std::atomic<bool>& stop)
{
    initialiseOnce();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), &curl_easy_cleanup);
    if (!handle)
        return std::nullopt;
    Transfer transfer;
    transfer.maximumBytes = limits.maximumBytes;
    transfer.stop = &stop;
    CURL* curl = handle.get();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, limits.idleTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, limits.totalTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maximumBytes));
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &receive);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode result = curl_easy_perform(curl);
    if (result != CURLE_OK) {
        logger().info(fmt::format("fetch of {} failed: {}{}", url, curl_easy_strerror(result),
                                  transfer.overLimit ? " (answer too large)" : ""));
        return std::nullopt;
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) {
        logger().info(fmt::format("fetch of {} failed: HTTP status {}", url, status));
        return std::nullopt;
    }
    return std::move(transfer.body);
}

} // namespace ostrel
