#pragma once

#include "../FakeDeviceLink.h"
#include "editor/session/reading/SysExIngress.h"

#include <deque>
#include <string>
#include <variant>

namespace ostrel {

// The session around the SysEx ingress: each arrival is stamped with its number, what reaches the
// dispatcher or the rejected path is recorded in order, and work handed back to the main queue
// waits until the test runs it.
class FakeSysExIngressEditor final : public SysExIngress::Editor, public FakeDeviceLink {
public:
    struct Delivered {
        std::string kind; // the message's kind, or "rejected"
        int arrival;      // the stamp the message got as it arrived
        size_t byteCount;
        friend bool operator==(const Delivered&, const Delivered&) = default;
    };

    int arrivals = 0;
    bool receiving = false;
    Seconds delay = 0;
    std::vector<Delivered> delivered;
    std::deque<std::function<void()>> mainQueue;
    std::optional<uint8_t> presetBank;
    std::vector<std::string> programChanges; // "bank:program" followed, "?:program" without a bank

    ReceivedSysExCorrelation correlationAtArrival(const std::vector<uint8_t>&) override
    {
        ReceivedSysExCorrelation correlation;
        correlation.productProofDeviceIDAtArrival = ++arrivals;
        return correlation;
    }
    void dispatch(const PCM91Message& message, size_t byteCount, const ReceivedSysExCorrelation& correlation) override
    {
        const char* kind = std::holds_alternative<PCMProgramChange>(message) ? "program change"
                           : std::holds_alternative<PCMFailure>(message)     ? "failure"
                                                                             : "other";
        delivered.push_back({kind, correlation.productProofDeviceIDAtArrival, byteCount});
    }
    void reject(const std::exception&, const std::vector<uint8_t>& bytes,
                const ReceivedSysExCorrelation& correlation) override
    {
        delivered.push_back({"rejected", correlation.productProofDeviceIDAtArrival, bytes.size()});
    }
    bool transportIsReceiving() const override { return receiving; }
    Seconds decodeDelay() const override { return delay; }
    std::function<void(std::function<void()>)> mainQueueHandBack() override
    {
        return [this](std::function<void()> work) { mainQueue.push_back(std::move(work)); };
    }

    int adjustFeedbackCC() const override { return 12; }
    bool followsDevice() const override { return true; }
    std::optional<uint8_t> devicePresetBank() const override { return presetBank; }
    bool consumeAdjustEcho(uint8_t) override { return false; }
    void adjustReceived(uint8_t) override {}
    void frontPanelProgramChange(uint8_t bank, uint8_t program, const std::string&) override
    {
        programChanges.push_back(std::to_string(bank) + ":" + std::to_string(program));
    }
    void programChangeWithoutBank(uint8_t program) override { programChanges.push_back("?:" + std::to_string(program)); }

    size_t runMainQueue()
    {
        size_t count = 0;
        for (; !mainQueue.empty(); ++count) {
            auto work = std::move(mainQueue.front());
            mainQueue.pop_front();
            work();
        }
        return count;
    }
};

} // namespace ostrel
