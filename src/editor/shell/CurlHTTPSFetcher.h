#pragma once

#include "editor/shell/HTTPSFetcher.h"
#include "platform/SerialQueue.h"

#include <atomic>
#include <cstddef>

namespace ostrel {

struct LibCurl;

// Fetches with libcurl on its own thread. Only https is spoken, also across redirects; every fetch
// starts afresh (no cookies, no cache, no stored credentials) and is bounded in time and size.
class CurlHTTPSFetcher final : public HTTPSFetcher {
public:
    struct Limits {
        long connectTimeoutSeconds = 10;
        long idleTimeoutSeconds = 10;  // no byte for this long ends the fetch
        long totalTimeoutSeconds = 20;
        size_t maximumBytes = 64 * 1024;
    };

    explicit CurlHTTPSFetcher(Limits limits);
    CurlHTTPSFetcher() : CurlHTTPSFetcher(Limits{}) {}
    // Aborts a fetch in progress and waits for its thread; pending completions still run (failed).
    ~CurlHTTPSFetcher() override;

    void get(const std::string& url, Completion done) override;

    // One blocking fetch on the calling thread; `stop` turning true aborts it.
    static std::optional<std::vector<uint8_t>> fetch(const std::string& url, const Limits& limits,
                                                     const std::atomic<bool>& stop);
    // The same through `api`'s calls; none, and nothing fetched, when libcurl refuses an option.
    static std::optional<std::vector<uint8_t>> fetch(const LibCurl& api, const std::string& url,
                                                     const Limits& limits, const std::atomic<bool>& stop);

private:
    Limits limits_;
    std::atomic<bool> stopping_{false};
    ThreadSerialQueue worker_{"com.cantorel.update-feed"};
};

} // namespace ostrel
