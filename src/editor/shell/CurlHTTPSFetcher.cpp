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

} // namespace

CurlHTTPSFetcher::CurlHTTPSFetcher(Limits limits) : limits_(limits) {}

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
    std::unique_ptr<CURL, decltype(api->easyCleanup)> handle(api->easyInit(), api->easyCleanup);
    if (!handle)
        return std::nullopt;
    Transfer transfer;
    transfer.maximumBytes = limits.maximumBytes;
    transfer.stop = &stop;
    CURL* curl = handle.get();
    api->easySetopt(curl, CURLOPT_URL, url.c_str());
    api->easySetopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    api->easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    api->easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    api->easySetopt(curl, CURLOPT_MAXREDIRS, 5L);
    api->easySetopt(curl, CURLOPT_HTTPGET, 1L);
    api->easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    api->easySetopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connectTimeoutSeconds);
    api->easySetopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    api->easySetopt(curl, CURLOPT_LOW_SPEED_TIME, limits.idleTimeoutSeconds);
    api->easySetopt(curl, CURLOPT_TIMEOUT, limits.totalTimeoutSeconds);
    api->easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maximumBytes));
    api->easySetopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    api->easySetopt(curl, CURLOPT_FORBID_REUSE, 1L);
    api->easySetopt(curl, CURLOPT_WRITEFUNCTION, &receive);
    api->easySetopt(curl, CURLOPT_WRITEDATA, &transfer);
    api->easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    api->easySetopt(curl, CURLOPT_XFERINFOFUNCTION, &progress);
    api->easySetopt(curl, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode result = api->easyPerform(curl);
    if (result != CURLE_OK) {
        logger().info(fmt::format("fetch of {} failed: {}{}", url, api->easyStrerror(result),
                                  transfer.overLimit ? " (answer too large)" : ""));
        return std::nullopt;
    }
    long status = 0;
    api->easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) {
        logger().info(fmt::format("fetch of {} failed: HTTP status {}", url, status));
        return std::nullopt;
    }
    return std::move(transfer.body);
}

} // namespace ostrel
