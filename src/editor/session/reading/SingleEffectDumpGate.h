#pragma once

#include "editor/session/core/DeviceLink.h"
#include "editor/session/core/PCMLibraryPreset.h"
#include "editor/session/core/SessionContext.h"
#include "protocol/PCM91Message.h"

#include <cstddef>
#include <optional>

namespace ostrel {

struct ReceivedSysExCorrelation;
class ReplyIntakeHost;
class CurrentEditBufferAdoption;
class CurrentEditBufferReads;
class PresetLoadGenerations;
class ProgramSelection;
class QuietReadOwners;
class ReadQuiescence;
class SysExIngress;

// Which Single Effect Dumps the session takes. A Library preset load takes only its own bank and
// program from its own route; a read takes only the Current Edit Buffer, and only from the route
// and the arrival window of its request. A Current Edit Buffer first extends a read's quiet wait,
// is dropped as the late reply of a retired start-up read, and during a Follow read counts only
// when it answers that read (an earlier one follows the device again). Unasked dumps are taken
// only once the window of the session's own traffic has closed, which each dropped buffer extends.
//
// No phases of its own. Called by the message dispatch for every Single Effect Dump; main thread
// only.
class SingleEffectDumpGate {
public:
    // The reading lanes a dump is judged by.
    struct Reading {
        const CurrentEditBufferReads& reads;
        ReadQuiescence& quiescence;
        const PresetLoadGenerations& generations;
        ProgramSelection& selection;
        QuietReadOwners& quietReadOwners;
        SysExIngress& ingress;
        // Takes a dump the gate let through.
        CurrentEditBufferAdoption& adoption;
    };

    // All outlive it (the session owns them).
    SingleEffectDumpGate(SessionContext& context, DeviceLink& link, ReplyIntakeHost& host, Reading reading);
    SingleEffectDumpGate(const SingleEffectDumpGate&) = delete;
    SingleEffectDumpGate& operator=(const SingleEffectDumpGate&) = delete;

    // `byteCount` is the dump's size on the wire; `correlation` the request state at its arrival.
    void arrived(const PCMSingleEffectDump& dump, size_t byteCount, const ReceivedSysExCorrelation& correlation);

private:
    // False when a Library load waits for another dump than this one.
    bool passesLibraryLoad(const PCMSingleEffectDump& dump, const ReceivedSysExCorrelation& correlation);
    // False when the Current Edit Buffer answers no read of the session's.
    bool passesCurrentEditBuffer(const PCMSingleEffectDump& dump, const ReceivedSysExCorrelation& correlation);
    // False when a Follow read waits and the buffer does not answer it.
    bool passesFollowRead(const PCMSingleEffectDump& dump, const ReceivedSysExCorrelation& correlation);
    // Unasked Single Effect Dumps are ignored for a drain interval from now.
    void extendUnsolicitedWindow();

    SessionContext& context_;
    DeviceLink& link_;
    ReplyIntakeHost& host_;
    Reading reading_;
};

} // namespace ostrel
