#pragma once

#include "FakeLibraryRouteEditor.h"
#include "editor/session/library/RegisterBankReads.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// The session around a bank read as a test sets it up: an input whose byte count the test moves, a
// metadata reply lane the test may keep busy, and every call the read makes.
class FakeRegisterBankReadsEditor : public RegisterBankReads::Editor, public FakeLibraryRouteEditor {
public:
    int64_t bytes = 0;
    bool busy = false;
    bool repliesPending = false; // the metadata reply lane is not quiet
    std::optional<std::string> sendFailure;
    std::map<uint8_t, uint64_t> stores;
    int handOvers = 0;
    int quietings = 0;
    int endings = 0;
    std::vector<std::pair<std::vector<uint8_t>, std::string>> sent; // message, label
    std::vector<std::function<void()>> held;                        // sends waiting for a quiet lane
    std::vector<std::string> libraryStatuses;

    std::string routeChangedError() const override { return "The route changed."; }
    void handOverDeviceForBank() override { ++handOvers; }
    void quietDeviceForBank() override { ++quietings; }
    void bankRequestEnded() override { ++endings; }
    uint64_t storeGeneration(uint8_t bank) const override
    {
        const auto it = stores.find(bank);
        return it == stores.end() ? 0 : it->second;
    }
    void suppressVerboseMode(
        const UUID&, const VerboseSuppressionRoute& route,
        std::function<void(const std::optional<VerboseSuppressionRoute>&, const std::string&)> ready) override
    {
        ready(route, {});
    }
    bool holdForQuietReplies(const std::string&, const UUID&, std::function<bool()> wanted,
                             std::function<void()> send) override
    {
        if (!repliesPending)
            return false;
        held.push_back([wanted = std::move(wanted), send = std::move(send)] {
            if (wanted())
                send();
        });
        return true;
    }
    void send(std::vector<uint8_t> message, const std::string& label,
              std::function<void(const std::string&)> failed) override
    {
        sent.emplace_back(std::move(message), label);
        if (sendFailure && failed)
            failed(*sendFailure);
    }
    int64_t bytesReceived() const override { return bytes; }
    bool inputIsBusy() const override { return busy; }
    void showLibraryStatus(const std::string& text) override { libraryStatuses.push_back(text); }
};

} // namespace ostrel
