#pragma once

#include "../link/FakeLinkHost.h"
#include "../metadata/QueueContext.h"
#include "FakeReadingHost.h"
#include "editor/session/link/SysExIngress.h"
#include "editor/session/reading/CurrentEditBufferReads.h"
#include "editor/session/reading/PresetLoadGenerations.h"
#include "editor/session/reading/ReadQuiescence.h"

namespace ostrel {

// The Current Edit Buffer reads, the SysEx ingress, the reads' quiet wait and the load generations on
// one virtual clock, against fakes of their Editors: what a test of a class built on the wait sets up
// around it.
struct QuietReadSetup {
    ManualMainQueue queue{100};
    QueueContext context{queue};
    FakeReadingHost readingEditor{context};
    CurrentEditBufferReads reads{context,    readingEditor, readingEditor, queue, readingEditor.send(),
                                 quiescence, generations};
    FakeLinkHost ingressEditor;
    SysExIngress ingress{context, ingressEditor, ingressEditor};
    FakeReadingHost quiescenceEditor{context};
    ReadQuiescence quiescence{context, quiescenceEditor, quiescenceEditor, reads, ingress, generations};
    PresetLoadGenerations generations{quiescence};
};

} // namespace ostrel
