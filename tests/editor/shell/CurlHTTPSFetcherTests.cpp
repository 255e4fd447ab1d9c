#include "editor/shell/CurlHTTPSFetcher.h"

#include "devicemap/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>

namespace ostrel {
namespace {

// Every refusal here happens before a connection is tried, so no test reaches the network.
TEST(CurlHTTPSFetcher, SpeaksNothingButHTTPS)
{
    testsupport::ScratchFolder folder;
    std::ofstream(folder / "version.json") << R"({"version":"2027","url":"https://a.test/"})";
    const std::string refused[] = {
        "http://127.0.0.1:9/version.json",
        "file://" + (folder / "version.json").string(),
        "ftp://127.0.0.1:9/version.json",
        "not an address",
    };
    const std::atomic<bool> stop{false};
    for (const auto& url : refused)
        EXPECT_FALSE(CurlHTTPSFetcher::fetch(url, {}, stop).has_value()) << url;
}

TEST(CurlHTTPSFetcher, CompletesEveryRequestFromItsThread)
{
    CurlHTTPSFetcher fetcher;
    std::promise<std::optional<std::vector<uint8_t>>> answer;
    fetcher.get("http://127.0.0.1:9/", [&](std::optional<std::vector<uint8_t>> body) { answer.set_value(std::move(body)); });
    auto future = answer.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_FALSE(future.get().has_value());
}

} // namespace
} // namespace ostrel
