#pragma once

#include "platform/MainQueue.h"
#include "platform/Published.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// A developer measurement of how often the session announces changes during its start-up read
// and the 20 s of quiet after it: per property, the values published and how many differed. One
// report per phase goes to standard error. Exists only under PCM91_PUBLISH_TRACE=1.
class EditorSessionPublishTrace : public std::enable_shared_from_this<EditorSessionPublishTrace> {
public:
    struct PropertyCounts {
        int64_t emissions = 0;
        int64_t changed = 0;
        int64_t unchanged = 0;
        friend bool operator==(const PropertyCounts&, const PropertyCounts&) = default;
    };
    using Output = std::function<void(std::string_view line)>; // one line, without its line feed

    static constexpr double startupSettleDelay = 0.75;
    static constexpr double idlePhaseLength = 20.0;

    // The process's setting, read once.
    static bool isEnabled();
    // Exactly the text "1" under PCM91_PUBLISH_TRACE.
    static bool isEnabled(const std::map<std::string, std::string>& developerEnvironment);

    // `output` empty: standard error.
    static std::shared_ptr<EditorSessionPublishTrace> create(MainQueue& queue, Output output = {});

    void record(const std::string& property, bool changed);
    void noteObjectWillChange();
    void observe(bool isReading, double metadataProgress);

    // The subscriptions that feed the trace; they end with it.
    std::vector<Subscription> cancellables;

    const std::optional<std::string>& phaseName() const { return phaseName_; }
    const std::map<std::string, PropertyCounts>& counts() const { return counts_; }
    int64_t objectWillChangeCount() const { return objectWillChangeCount_; }

private:
    struct ConstructionKey {};

public:
    EditorSessionPublishTrace(ConstructionKey, MainQueue& queue, Output output);
    ~EditorSessionPublishTrace();

private:
    void beginPhase(const std::string& name);
    void endPhase();
    void finishStartupPhase();
    void finishIdlePhase();
    void write(const std::string& line) const;
    void cancel(std::optional<WorkItem>& work);

    MainQueue& queue_;
    Output output_;
    std::optional<std::string> phaseName_;
    std::optional<Seconds> phaseStartedAt_;
    std::map<std::string, PropertyCounts> counts_;
    int64_t objectWillChangeCount_ = 0;
    bool latestIsReading_ = false;
    double latestMetadataProgress_ = 0.0;
    bool sawStartupRead_ = false;
    std::optional<WorkItem> startupCompletionWork_;
    std::optional<WorkItem> idleCompletionWork_;
};

} // namespace ostrel
