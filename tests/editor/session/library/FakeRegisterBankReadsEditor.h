#pragma once

#include "FakeRegisterRequestEditor.h"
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
class FakeRegisterBankReadsEditor : public RegisterBankReads::Editor, public FakeRegisterRequestEditor {
public:
    int64_t bytes = 0;
    bool busy = false;
    std::map<uint8_t, uint64_t> stores;
    int handOvers = 0;
    int quietings = 0;
    int endings = 0;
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
    int64_t bytesReceived() const override { return bytes; }
    bool inputIsBusy() const override { return busy; }
    void showLibraryStatus(const std::string& text) override { libraryStatuses.push_back(text); }
};

} // namespace ostrel
