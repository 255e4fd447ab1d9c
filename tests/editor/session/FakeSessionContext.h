#pragma once

#include "editor/session/core/SessionContext.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

namespace ostrel {

// The session as a concern sees it: a virtual clock, delayed work (cancellable or not) run by
// advance(), the cards' parameter names, a device that settles when the test says so, the edited
// sound, the device map (none unless the test gives one), the Device ID, MIDI channel and request
// timings as the test sets them, an operation gate the test opens or closes, and the texts the user
// would read.
class FakeSessionContext : public SessionContext {
public:
    Seconds clock = 100;
    bool settled = true;
    bool operationsAllowed = true;
    std::vector<EditorParameterMetadata> metadata;
    std::optional<PCMEffect> sound;
    PCMProductID product = PCMProductID::pcm91;
    std::shared_ptr<const DeviceMap> map;
    int device = 0;
    int channel = 1;
    EditorSessionTimings sessionTimings;
    std::multimap<Seconds, std::function<void()>> pending;
    std::vector<std::string> statuses;
    std::optional<std::string> shownStatus;
    std::vector<std::string> errors;
    std::optional<std::string> alert; // the error shown now
    std::vector<std::string> logLines;
    // How often the concern said the edited sound changed.
    int editedSoundChanges = 0;
    int deviceBusyChanges = 0;
    uint64_t tokens = 0;

    Seconds now() const override { return clock; }
    TimePoint date() const override { return TimePoint{std::chrono::seconds(int64_t(clock))}; }
    void after(Seconds delay, std::function<void()> work) override { pending.emplace(clock + delay, std::move(work)); }
    WorkItem afterCancellable(Seconds delay, std::function<void()> work) override
    {
        return queue_.asyncAfter(delay, std::move(work));
    }
    const std::vector<EditorParameterMetadata>& parameterMetadata() const override { return metadata; }
    bool deviceHasSettled() const override { return settled; }
    const std::optional<PCMEffect>& effect() const override { return sound; }
    PCMProductID sourceProduct() const override { return product; }
    std::shared_ptr<const DeviceMap> deviceMap() const override { return map; }
    int deviceID() const override { return device; }
    int midiChannel() const override { return channel; }
    const EditorSessionTimings& timings() const override { return sessionTimings; }
    bool canStartOperation(const std::string&) override { return operationsAllowed; }
    UUID makeToken() override
    {
        std::array<uint8_t, 16> bytes{};
        const uint64_t n = ++tokens;
        for (int i = 0; i < 8; ++i)
            bytes[15 - i] = uint8_t(n >> (8 * i));
        return UUID{bytes};
    }
    void showStatus(const std::string& text) override
    {
        statuses.push_back(text);
        shownStatus = text;
    }
    const std::optional<std::string>& status() const override { return shownStatus; }
    void showError(const std::string& text) override
    {
        errors.push_back(text);
        alert = text;
    }
    void addError(const std::string& text) override
    {
        errors.push_back(text);
        alert = withFurtherError(alert, text);
    }
    void clearError() override { alert.reset(); }
    void log(const std::string& line) override { logLines.push_back(line); }
    void editedSoundChanged() override { ++editedSoundChanges; }
    void deviceBusyChanged() override { ++deviceBusyChanges; }
    bool logged(const std::string& line) const
    {
        return std::find(logLines.begin(), logLines.end(), line) != logLines.end();
    }

    void advance(Seconds seconds)
    {
        const Seconds end = clock + seconds;
        while (!pending.empty() && pending.begin()->first <= end) {
            auto due = pending.extract(pending.begin());
            clock = due.key();
            due.mapped()();
        }
        clock = end;
    }

private:
    // Hands out the cancellable items; what it schedules waits in `pending` with the rest.
    class Queue final : public MainQueue {
    public:
        explicit Queue(FakeSessionContext& owner) : owner_(owner) {}
        Seconds now() const override { return owner_.clock; }
        bool isMainThread() const override { return true; }

    protected:
        void schedule(Seconds deadline, std::function<void()> work) override
        {
            owner_.pending.emplace(deadline, std::move(work));
        }

    private:
        FakeSessionContext& owner_;
    };
    Queue queue_{*this};
};

} // namespace ostrel
