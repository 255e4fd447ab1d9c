#pragma once

#include "editor/catalog/TempoPlainScalarMemory.h"
#include "platform/Published.h"

#include <memory>

namespace ostrel {

class MainQueue;

// What the observer reads of the editing session. The session provides it; the context is the
// one the library views derive from the session (algorithm and the presets it came from).
class TempoPlainScalarSessionSource {
public:
    virtual ~TempoPlainScalarSessionSource() = default;
    virtual TempoPlainScalarContext tempoPlainScalarContext() const = 0;
    virtual std::optional<PCMEffect> effect() const = 0;
    virtual bool isReadingCurrentBuffer() const = 0;
    virtual bool isCreativeRandomBusy() const = 0;
    // Announced before each change of the session.
    virtual Signal<>& objectWillChange() = 0;
};

// Keeps a TempoPlainScalarMemory in step with the session: once per main-queue turn after the
// session changed, it looks at the session and applies what changed.
class TempoPlainScalarSessionObserver : public std::enable_shared_from_this<TempoPlainScalarSessionObserver> {
public:
    static std::shared_ptr<TempoPlainScalarSessionObserver>
    create(MainQueue& queue, std::shared_ptr<TempoPlainScalarSessionSource> session,
           std::shared_ptr<TempoPlainScalarMemory> memory);

    void update();

    const std::optional<TempoPlainScalarObservation>& observation() const { return observation_; }
    bool isUpdateScheduled() const { return updateScheduled_; }

private:
    struct ConstructionKey {};

public:
    TempoPlainScalarSessionObserver(ConstructionKey, MainQueue& queue,
                                    std::shared_ptr<TempoPlainScalarSessionSource> session,
                                    std::shared_ptr<TempoPlainScalarMemory> memory);

private:
    void sessionWillChange();

    MainQueue& queue_;
    std::shared_ptr<TempoPlainScalarSessionSource> session_;
    std::shared_ptr<TempoPlainScalarMemory> memory_;
    std::optional<TempoPlainScalarObservation> observation_;
    bool updateScheduled_ = false;
    Subscription subscription_;
};

} // namespace ostrel
