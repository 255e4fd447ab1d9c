#pragma once

#include "../FakeDeviceLink.h"
#include "editor/session/library/LibraryHost.h"
#include "editor/session/library/OfflineRegisters.h"
#include "platform/FileIO.h"
#include "platform/ManualMainQueue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace ostrel {

// The session around the Library's classes as a test sets it up, on the device link's fake: a
// selected input "in" and output "out" the test may change or take away, an output that confirms
// every send, the factory sounds the test plants, and every call the classes make. Built with a
// queue, requests on the request lane go out and are confirmed on the queue's next turn.
class FakeLibraryHost : public LibraryHost, public FakeDeviceLink {
public:
    FakeLibraryHost() { selectRoute(); }
    explicit FakeLibraryHost(ManualMainQueue& queue) : queue_(&queue) { selectRoute(); }
    FakeLibraryHost(const FakeLibraryHost&) = delete;
    FakeLibraryHost& operator=(const FakeLibraryHost&) = delete;

    static std::string id(uint8_t bank, uint8_t program) { return PCMLibraryPreset{bank, program, {}, {}}.id(); }

    // ---- The route and the wire
    bool repliesPending = false; // the metadata reply lane is not quiet
    std::optional<std::string> sendFailure;
    bool confirmsSends = true;
    std::vector<std::pair<std::vector<uint8_t>, std::string>> sent; // logged sends: message, label
    std::vector<std::function<void()>> held;                        // sends waiting for a quiet lane
    std::vector<std::function<void()>> unconfirmed;                 // confirmations the output still owes
    std::vector<std::vector<uint8_t>> requestsSent;                 // requests on the request lane, in order
    int64_t bytes = 0;                                              // the input's count of bytes
    bool busy = false;                                              // a message is still arriving
    std::vector<std::optional<UUID>> released;                      // the reads that gave the verbose mode back
    // How verbose mode 0 is answered: at once (the link's way), on the queue's next turn (failing
    // with `verboseModeFailure` while one is set), or not at all, since the class must not ask.
    enum class VerboseAnswers { atOnce, nextTurn, unexpected };
    VerboseAnswers verboseAnswers = VerboseAnswers::atOnce;
    std::vector<VerboseSuppressionRoute> suppressed; // the routes verbose mode 0 went out on

    // The slots asked for by Effect Information requests, in order.
    std::vector<std::pair<int, int>> requestedSlots() const
    {
        std::vector<std::pair<int, int>> slots;
        for (const auto& message : requestsSent)
            if (message.at(5) == 0x1A)
                slots.emplace_back(message.at(6), message.at(7));
        return slots;
    }

    // ---- What the classes asked of the session
    int handOvers = 0;
    int quietings = 0;
    int metadataStops = 0;
    int writeEnds = 0;
    int unansweredConfigurations = 0;
    int reads = 0;                  // reads of the Current Edit Buffer
    std::vector<std::string> calls; // what a load asked, in order
    bool startupReadRuns = false;
    bool randomParametersWaits = false;
    bool reading = false; // the device is being read

    // ---- The edited sound
    std::optional<PCMLibraryPreset> confirmed;
    std::vector<PCMEffect> noted;   // stored sounds offered as the saved modified sound
    std::vector<PCMEffect> adopted; // stored sounds that became the clean edited sound
    std::vector<PCMSysExHeader> senders;

    // ---- The device map
    std::map<std::string, PCMEffect> factory; // by slot id

    // ---- Where ensureOfflineRegisterBanks makes Offline mode's registers when none exist yet
    OfflineRegisters* offlineRegisters = nullptr;


    // ---- Program selection: a selectable bank goes on the wire as it is numbered; its Program
    //      Change waits for the test, kept with the label its bank was asked for
    std::vector<std::pair<std::string, std::function<void(const std::string&)>>> selections; // label, sent
    bool selectable = true;
    std::string selectionLabel;

    // ---- LibraryHost
    // The route as the selection above names it.
    VerboseSuppressionRoute selectedRoute(PCMProductID product, uint8_t deviceID) const override
    {
        return {product, deviceID, source, destination};
    }
    void sendLogged(std::vector<uint8_t> message, const std::string& label,
                    std::function<void(const std::string&)> failed, std::function<void()> confirmation) override
    {
        sent.emplace_back(std::move(message), label);
        if (sendFailure) {
            if (failed)
                failed(*sendFailure);
        } else if (confirmation) {
            if (confirmsSends)
                confirmation();
            else
                unconfirmed.push_back(std::move(confirmation));
        }
    }
    std::string routeChangedError() const override { return "The route changed."; }
    int64_t bytesReceived() const override { return bytes; }
    bool inputIsBusy() const override { return busy; }

    void handOverDevice() override { ++handOvers; }
    void handOverDeviceForBank() override { ++handOvers; }
    void quietDeviceForBank() override { ++quietings; }
    void quietDeviceForLoad() override { calls.push_back("quiet"); }
    void stopMetadataForWrite() override { ++metadataStops; }
    void writeEnded() override { ++writeEnds; }
    void configurationWentUnanswered() override { ++unansweredConfigurations; }
    void supersedePresetOperations() override { calls.push_back("supersede"); }
    bool retireStartupRead(const std::string& reason, bool) override
    {
        calls.push_back("retire start-up read: " + reason);
        return std::exchange(startupReadRuns, false);
    }
    void setAsideCreativeWork() override { calls.push_back("set aside Creative work"); }
    bool stopWaitingRandomParameters(const std::string&) override
    {
        return std::exchange(randomParametersWaits, false);
    }
    bool readsDevice() const override { return reading; }
    void readDeviceState() override { ++reads; }

    void openOfflinePreset(const PCMLibraryPreset& preset, std::function<void()> completion) override
    {
        calls.push_back("offline " + preset.id());
        if (completion)
            completion();
    }
    void takeDumpedSound(const PCMLibraryPreset& preset, const PCMEffect& effect) override
    {
        calls.push_back("take dumped " + preset.id() + " " + effect.name);
    }
    void describeDumpedSound(const PCMEffect& effect) override { calls.push_back("describe " + effect.name); }
    void beginEditingLoad(const PCMLibraryPreset& preset, std::function<void()>) override
    {
        calls.push_back("editing load " + preset.id() + " " + preset.name);
    }
    std::optional<PCMLibraryPreset> confirmedRegisterPreset() const override { return confirmed; }
    void noteStoredSound(const PCMEffect& effect) override { noted.push_back(effect); }
    void adoptStoredSound(const PCMEffect& effect) override { adopted.push_back(effect); }
    void adoptDumpSender(const PCMSysExHeader& header) override { senders.push_back(header); }

    std::vector<PCMLibraryPreset> factoryPresets() const override { return {{0, 0, "Factory Hall", "Hall"}}; }
    std::optional<PCMEffect> factoryEffect(uint8_t bank, uint8_t program) const override
    {
        return find(factory, id(bank, program));
    }
    bool storeTheSameSound(const PCMEffect& a, const PCMEffect& b) const override { return a == b; }

    void ensureOfflineRegisterBanks() override
    {
        if (!offlineRegisters || !offlineRegisters->banks().get().empty())
            return;
        std::map<uint8_t, PCM91SnapshotBank> banks;
        for (uint8_t bank : {uint8_t(9), uint8_t(10)})
            banks[bank] = PCM91SnapshotBank{bank, "R", {}, std::vector<PCMEffect>(50, PCMEffect::emptyRegister())};
        offlineRegisters->setBanks(std::move(banks));
    }

    std::filesystem::path backupFolder() const override { return "/backups"; }

    // ---- DeviceLink, where the Library's tests need more than the link's fake
    std::optional<uint8_t> wireBank(uint8_t bank, uint8_t, const std::string& label) override
    {
        if (!selectable)
            return std::nullopt;
        selectionLabel = label;
        return bank;
    }
    void selectProgram(uint8_t, uint8_t, std::function<void(const std::optional<std::string>& error)> done) override
    {
        selections.emplace_back(selectionLabel, [done = std::move(done)](const std::string& error) {
            done(error.empty() ? std::nullopt : std::optional(error));
        });
    }
    void suppressVerboseMode(const UUID& owner, const VerboseSuppressionRoute& route,
                             VerboseSuppressionCompletion done) override
    {
        switch (verboseAnswers) {
        case VerboseAnswers::atOnce: FakeDeviceLink::suppressVerboseMode(owner, route, std::move(done)); return;
        case VerboseAnswers::nextTurn:
            suppressed.push_back(route);
            queue_->async([this, route, done = std::move(done)] {
                done(verboseModeFailure ? verboseModeAnswer(std::nullopt, *verboseModeFailure)
                                        : verboseModeAnswer(route));
            });
            return;
        case VerboseAnswers::unexpected:
            ADD_FAILURE() << "register writes and bank reads switch the verbose mode off themselves";
            return;
        }
    }
    void releaseVerboseMode(const std::optional<UUID>& retired, const std::optional<UUID>& current) override
    {
        if (retired && retired != current)
            released.push_back(retired);
        FakeDeviceLink::releaseVerboseMode(retired, current);
    }
    DeviceRequestLane::Send requestSend() override
    {
        if (!queue_)
            return FakeDeviceLink::requestSend();
        return [this](std::vector<uint8_t> message, MIDISendCompletion completion) {
            requestsSent.push_back(std::move(message));
            if (confirmsSends)
                queue_->async([completion = std::move(completion)] { completion(MIDISendResult()); });
        };
    }
    bool holdForQuietMetadataReplies(const std::string&, const UUID&, std::function<bool()> wanted,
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

private:
    static std::optional<PCMEffect> find(const std::map<std::string, PCMEffect>& effects, const std::string& slotID)
    {
        const auto it = effects.find(slotID);
        return it == effects.end() ? std::nullopt : std::optional<PCMEffect>(it->second);
    }
    void selectRoute()
    {
        destination = std::string("out");
        stillSelected = [this](const VerboseSuppressionRoute& route) {
            return route.sourceID == source && route.destinationID == destination;
        };
    }

    ManualMainQueue* queue_ = nullptr;
};

} // namespace ostrel
