#include "editor/shell/CurlHTTPSFetcher.h"
#include "editor/shell/LibCurl.h"

#include "devicemap/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdarg>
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

// libcurl as an older or differently built one would answer: it does not know `refusedOption`.
// Every other option goes to the real library, and each transfer started is counted.
const LibCurl* realCurl = nullptr;
CURLoption refusedOption = CURLoption(0);
int transfersStarted = 0;

CURLcode setoptWithoutOne(CURL* curl, CURLoption option, ...)
{
    if (option == refusedOption)
        return CURLE_UNKNOWN_OPTION;
    va_list arguments;
    va_start(arguments, option);
    CURLcode code;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        code = realCurl->easySetopt(curl, option, va_arg(arguments, long));
    else if (option < CURLOPTTYPE_OFF_T)
        code = realCurl->easySetopt(curl, option, va_arg(arguments, void*)); // texts, data and functions
    else
        code = realCurl->easySetopt(curl, option, va_arg(arguments, curl_off_t));
    va_end(arguments);
    return code;
}

CURLcode countedPerform(CURL* curl)
{
    ++transfersStarted;
    return realCurl->easyPerform(curl);
}

// A library that does not take one of the options that keep the fetch to https, bounded and
// abortable fetches nothing rather than fetch without it.
TEST(CurlHTTPSFetcher, FetchesNothingWhenLibcurlRefusesAnOption)
{
    std::string failure;
    realCurl = LibCurl::get(failure);
    ASSERT_TRUE(realCurl) << failure;
    LibCurl curl = *realCurl;
    curl.easySetopt = &setoptWithoutOne;
    curl.easyPerform = &countedPerform;
    const std::atomic<bool> stop{false};
    // Port 9 refuses at once: a transfer that does start ends without reaching the network.
    const std::string url = "https://127.0.0.1:9/version.json";

    refusedOption = CURLoption(0); // none: the transfer starts
    transfersStarted = 0;
    EXPECT_FALSE(CurlHTTPSFetcher::fetch(curl, url, {}, stop).has_value());
    EXPECT_EQ(transfersStarted, 1);
    for (const CURLoption refused :
         {CURLOPT_PROTOCOLS_STR, CURLOPT_REDIR_PROTOCOLS_STR, CURLOPT_MAXREDIRS, CURLOPT_TIMEOUT,
          CURLOPT_MAXFILESIZE_LARGE, CURLOPT_WRITEFUNCTION, CURLOPT_XFERINFOFUNCTION}) {
        SCOPED_TRACE(int(refused));
        refusedOption = refused;
        transfersStarted = 0;
        EXPECT_FALSE(CurlHTTPSFetcher::fetch(curl, url, {}, stop).has_value());
        EXPECT_EQ(transfersStarted, 0);
    }
    refusedOption = CURLoption(0);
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
