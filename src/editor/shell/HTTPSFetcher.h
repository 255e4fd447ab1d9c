#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// One plain GET of a small document over HTTPS. The program uses CurlHTTPSFetcher; tests hand in a
// fake, so no test touches the network.
class HTTPSFetcher {
public:
    // The body of a 2xx answer, or nothing when the fetch failed for any reason (refused address,
    // transport failure, time-out, another status, a body over the size limit).
    using Completion = std::function<void(std::optional<std::vector<uint8_t>> body)>;

    virtual ~HTTPSFetcher() = default;
    // Returns at once; `done` is called exactly once, on any thread.
    virtual void get(const std::string& url, Completion done) = 0;
};

} // namespace ostrel
