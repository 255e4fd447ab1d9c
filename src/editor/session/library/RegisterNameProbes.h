#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/DeviceRequestLane.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionContext.h"
#include "platform/MainQueue.h"
#include "protocol/PCMSysExHeader.h"

#include <functional>
#include <optional>
#include <string>

namespace ostrel {

class LibraryHost;
class LibraryScans;

// The name of an R0/R1 slot asked of the device before the slot is loaded, when the Library shows
// only a placeholder for it ("Empty register", "Register slot"): the load then goes on under the
// name the device holds.
//
// Phases: idle -> Effect Information asked (one attempt, 1.2 s from the send, whatever the output
// does meanwhile) -> answered (the name), refused (a Failure: the slot is empty), unanswered or
// not sent -> the load resumes, once, and the slot's next load is not probed. A probe of another
// slot abandons the one waiting; its load is not resumed.
//
// Called by the Library loads and Load in PCM (before their request), by the dispatcher (Effect
// Information and Failure replies); main thread only.
class RegisterNameProbes {
public:
    // `scans` holds the list whose entry the probe renames; all outlive the probes (the session owns them).
    RegisterNameProbes(SessionContext& context, DeviceLink& link, LibraryHost& host, MainQueue& queue,
                       LibraryScans& scans);
    RegisterNameProbes(const RegisterNameProbes&) = delete;
    RegisterNameProbes& operator=(const RegisterNameProbes&) = delete;

    // Asks the device for the name of `preset` and runs `load` with the slot as the list then holds
    // it. False, asking nothing, for a slot with a real name, the slot's next load after a probe,
    // or without a MIDI route.
    bool probe(const PCMLibraryPreset& preset, std::function<void(const PCMLibraryPreset&)> load);
    // A probe of slot `slotID` ("bank:program") waits for its answer.
    bool awaits(const std::string& slotID) const;
    // The probe of `slotID` ended as `detail` tells; its load goes on under the slot's listed name.
    void answered(const std::string& slotID, const std::string& detail);
    // A Failure from the device while a probe waits: its slot is empty. False when no probe waits
    // or the Failure is not from the probed device.
    bool failureArrived(const PCMSysExHeader& header);

private:
    struct Probe {
        std::string id; // the slot id "bank:program"
        std::function<void(const PCMLibraryPreset&)> load;
    };

    SessionContext& context_;
    DeviceLink& link_;
    LibraryHost& host_;
    LibraryScans& scans_;
    DeviceRequestLane lane_;
    std::optional<Probe> probe_;
    std::optional<std::string> bypassID_; // the slot whose next load skips the probe
};

} // namespace ostrel
