#pragma once

#include "FakeReadingHost.h"
#include "QuietReadSetup.h"
#include "editor/session/link/ProgramSelection.h"
#include "editor/session/link/SysExIngress.h"
#include "editor/session/reading/ReadingLanes.h"
#include "editor/session/reading/StartupRead.h"

namespace ostrel {

// The reading lanes a class above them builds on, on one virtual clock against fakes of their
// Editors: the reads and their quiet wait, the load generations, program selection, the start-up
// read and the SysEx ingress.
struct ReadingLanesSetup : QuietReadSetup {
    FakeLinkHost selectionEditor;
    ProgramSelection selection{context, selectionEditor, selectionEditor, ingress};
    FakeReadingHost startupEditor{context};
    StartupRead startup{context, startupEditor, startupEditor, reads, quiescence, ingress};
    ReadingLanes lanes{reads, quiescence, generations, selection, startup, ingress};
};

} // namespace ostrel
