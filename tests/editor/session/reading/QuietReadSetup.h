#pragma once

#include "../metadata/QueueContext.h"
#include "FakeReadQuiescenceEditor.h"
#include "FakeReadingEditor.h"
#include "editor/session/reading/ReadQuiescence.h"

namespace ostrel {

// The Current Edit Buffer reads and their quiet wait on one virtual clock, against fakes of their
// Editors: what a test of a class built on the wait sets up around it.
struct QuietReadSetup {
    ManualMainQueue queue{100};
    QueueContext context{queue};
    FakeReadingEditor readingEditor;
    CurrentEditBufferReads reads{context, readingEditor, queue, readingEditor.send()};
    FakeReadQuiescenceEditor quiescenceEditor;
    ReadQuiescence quiescence{context, quiescenceEditor, reads};
};

} // namespace ostrel
